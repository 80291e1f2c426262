#pragma once

#include "database.h"

#include <QString>

#include <memory>

namespace telmora::server {

// Makes a database file and its -wal, -shm and -journal files readable by their owner only (0600),
// creating the file (and any missing folder, 0700) when absent; looser existing files are narrowed.
// Nothing for ":memory:" and URI names.
void restrictDatabaseFiles(const QString &path);

// A SQLite connection for Database: a file (WAL journal, busy timeout) or ":memory:".
std::unique_ptr<ConnectionBackend> openSqlite(const QString &path, int busyTimeoutMs);

} // namespace telmora::server
