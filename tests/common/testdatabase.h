#pragma once

#include <QString>

// Where a test keeps a server database. Normally the given SQLite file; when TELMORA_TEST_PG names
// a file holding a PostgreSQL URI (the throw-away cluster of tools/pgtest.sh), a new empty
// database made in that cluster, so the same test runs against PostgreSQL.
QString testDatabase(const QString &sqliteFile);

// True when tests run against PostgreSQL (for checks that only mean something for a SQLite file).
bool testingPostgreSql();
