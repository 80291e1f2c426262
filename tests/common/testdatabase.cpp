/*
 * Chooses a test's database. This is the given SQLite file, or, when TELMORA_TEST_PG names a file
 * holding a PostgreSQL URI, a freshly created database in that cluster, whose URI is returned
 * instead. The URI is read once per process. Each call then creates a database through libpq and
 * ends in qFatal if it cannot.
 */
#include "testdatabase.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>

#include <libpq-fe.h>

#include <stdexcept>

namespace {

// An unset variable means SQLite. A set variable whose file cannot be read is fatal rather than
// quietly falling back to SQLite.
QString clusterUri()
{
    const QByteArray file = qgetenv("TELMORA_TEST_PG");
    if (file.isEmpty())
        return QString();
    QFile f(QString::fromLocal8Bit(file));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("TELMORA_TEST_PG: cannot read %s", file.constData());
    return QString::fromUtf8(f.readAll()).trimmed();
}

} // namespace

bool testingPostgreSql()
{
    return !qgetenv("TELMORA_TEST_PG").isEmpty();
}

QString testDatabase(const QString &sqliteFile)
{
    static const QString base = clusterUri();
    if (base.isEmpty())
        return sqliteFile;
    static QAtomicInteger<int> counter;
    // The name combines the process id, a per-process counter and a random number, for example
    // t4711_3_1234, so concurrent test processes do not collide.
    const QString name = QStringLiteral("t%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(++counter)
                             .arg(quint32(std::rand()) % 100000);
    PGconn *conn = PQconnectdb(base.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK)
        qFatal("test cluster: %s", PQerrorMessage(conn));
    PGresult *res = PQexec(conn, QString(QStringLiteral("CREATE DATABASE ") + name).toUtf8().constData());
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
    const QByteArray err = PQresultErrorMessage(res);
    PQclear(res);
    PQfinish(conn);
    if (!ok)
        qFatal("test cluster: %s", err.constData());
    // The cluster's address with the new database's name; its options stay.
    const qsizetype query = base.indexOf(u'?');
    const QString path = query < 0 ? base : base.left(query);
    const QString options = query < 0 ? QString() : base.mid(query);
    return path.left(path.lastIndexOf(u'/') + 1) + name + options;
}
