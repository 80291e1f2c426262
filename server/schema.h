#pragma once

namespace telmora::server {

class Database;

// Creates every table and index on an empty database; a no-op when they exist.
void createSchema(Database &db);

// Day numbers as on the wire: days since 30 December 1899, the fraction being the time of day.
double dayNumberNow();

} // namespace telmora::server
