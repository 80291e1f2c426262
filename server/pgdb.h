#pragma once

#include "database.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace telmora::server {

// A PostgreSQL connection for Database, from a libpq URI (postgresql://user@host:port/dbname).
std::unique_ptr<ConnectionBackend> openPostgreSql(const QString &uri);

// SQL written for SQLite as PostgreSQL reads it: ? and ?N parameters become $1, $2, ... (outside
// quoted text and comments), numbered without gaps. `slots[n - 1]` receives the new number of
// SQLite's parameter n, or 0 when the text does not use it.
std::string postgreSqlParameters(std::string_view sql, std::vector<int> *slots = nullptr);

} // namespace telmora::server
