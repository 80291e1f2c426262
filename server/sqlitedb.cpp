/*
 * Opens SQLite connections behind the ConnectionBackend and StatementBackend interfaces. Before
 * opening, restrictDatabaseFiles creates missing folders and the file with owner-only modes and
 * narrows looser existing files. Each connection turns on extended result codes and a busy
 * timeout, WAL and a memory map for files, and foreign keys. Every error becomes a SqlError
 * carrying the result code and whether it was a busy or locked failure. Statements share their
 * connection's counter through a pointer, so roundTrips counts each statement execution and each
 * script once.
 */
#include "sqlitedb.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telmora::server {

namespace {

// Takes the group and other bits away from an existing file.
void ownerOnly(const QByteArray &path)
{
    struct stat st{};
    // Nothing is done when the file does not exist or already has no group or other bits: 0644
    // becomes 0600, while 0600 or 0700 is left alone.
    if (::stat(path.constData(), &st) != 0 || (st.st_mode & 077) == 0)
        return;
    if (::chmod(path.constData(), st.st_mode & 0700) != 0)
        throw SqlError("cannot make " + path.toStdString() + " owner-only: " + std::strerror(errno), SQLITE_PERM);
}

bool isBusyCode(int rc)
{
    // Extended result codes are switched on for every connection; their low byte is the primary
    // code, so codes such as SQLITE_BUSY_SNAPSHOT or SQLITE_LOCKED_SHAREDCACHE still count as
    // busy.
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

[[noreturn]] void fail(sqlite3 *db, int rc, const char *what)
{
    std::string msg = what;
    msg += ": ";
    // The connection's message names the actual problem; without a connection only the generic
    // text for the code is available.
    msg += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw SqlError(msg, rc, isBusyCode(rc));
}
} // namespace


void restrictDatabaseFiles(const QString &path)
{
    // In-memory databases and URI filenames have no plain path whose folders and files could be
    // restricted.
    if (path.isEmpty() || path == QLatin1String(":memory:") || path.startsWith(QLatin1String("file:")))
        return;
    const QFileInfo info(path);
    // Folders made here are the database's own; an existing folder is the operator's choice.
    QStringList missing;
    // Walks up from the parent folder to the first one that exists, prepending each missing one so
    // creation below runs outermost first: for /a/b/c/db with only /a present, missing is /a/b
    // then /a/b/c.
    for (QString f = info.absolutePath(); !QFileInfo::exists(f); f = QFileInfo(f).path())
        missing.prepend(f);
    for (const QString &f : missing) {
        // EEXIST is accepted so a folder made by another process in between is not an error.
        if (::mkdir(f.toUtf8().constData(), 0700) != 0 && errno != EEXIST)
            throw SqlError("cannot create " + f.toStdString() + ": " + std::strerror(errno), SQLITE_CANTOPEN);
    }
    const QByteArray p = path.toUtf8();
    // SQLite gives its -wal, -shm and -journal files the database file's mode, so a database made
    // owner-only here keeps them so too. An existing file is never opened here: closing any
    // descriptor of it would drop the POSIX locks this process's SQLite connections hold on it.
    struct stat st{};
    if (::stat(p.constData(), &st) != 0 && errno == ENOENT) {
        // O_EXCL creates the file only if it is still absent, so one made meanwhile is never
        // opened here; a failed create is ignored and left for sqlite3_open_v2 to report.
        const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        ownerOnly(p + suffix);
}

namespace {

class SqliteStatement final : public StatementBackend
{
public:
    SqliteStatement(sqlite3 *db, std::string_view sql, quint64 *runs) : m_db(db), m_sql(sql), m_runs(runs)
    {
        const int rc = sqlite3_prepare_v2(db, m_sql.c_str(), int(m_sql.size()), &m_stmt, nullptr);
        if (rc != SQLITE_OK)
            fail(db, rc, "prepare");
    }
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }

    const std::string &sql() const override { return m_sql; }
    void bindInt(int index, qint64 value) override { check(sqlite3_bind_int64(m_stmt, index, value)); }
    void bindDouble(int index, double value) override { check(sqlite3_bind_double(m_stmt, index, value)); }
    void bindText(int index, const char *utf8, qsizetype size) override
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may be freed right
        // after binding.
        check(sqlite3_bind_text(m_stmt, index, utf8, int(size), SQLITE_TRANSIENT));
    }
    void bindBlob(int index, const QByteArray &value) override
    {
        // A zero-length blob must still be a blob, not NULL.
        check(sqlite3_bind_blob(m_stmt, index, value.isEmpty() ? "" : value.constData(), int(value.size()),
                                SQLITE_TRANSIENT));
    }
    void bindNull(int index) override { check(sqlite3_bind_null(m_stmt, index)); }
    bool step() override
    {
        // The shared counter goes up once per execution, on its first step, not once per row;
        // reset starts the next execution.
        if (!m_started) {
            m_started = true;
            ++*m_runs;
        }
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail(m_db, rc, "step");
    }
    void reset() override
    {
        m_started = false;
        // Bindings are cleared too, so every parameter must be bound again after a reset.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    int columnCount() override { return sqlite3_column_count(m_stmt); }
    QString columnName(int col) override { return QString::fromUtf8(sqlite3_column_name(m_stmt, col)); }
    bool isNull(int col) const override { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
    qint64 int64(int col) const override { return sqlite3_column_int64(m_stmt, col); }
    double real(int col) const override { return sqlite3_column_double(m_stmt, col); }
    std::string_view textUtf8(int col) const override
    {
        // The view points into SQLite's own buffer and is valid only until the next step, reset or
        // finalize of this statement; NULL gives an empty view.
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
        return p ? std::string_view(p, std::size_t(sqlite3_column_bytes(m_stmt, col))) : std::string_view();
    }
    QByteArray blob(int col) const override
    {
        const void *p = sqlite3_column_blob(m_stmt, col);
        return p ? QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(m_stmt, col)) : QByteArray();
    }

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            fail(m_db, rc, "bind");
    }
    sqlite3 *m_db;
    std::string m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    quint64 *m_runs;
    bool m_started = false;
};

class SqliteConnection final : public ConnectionBackend
{
public:
    SqliteConnection(const QString &path, int busyTimeoutMs)
    {
        restrictDatabaseFiles(path);
        const QByteArray p = path.toUtf8();
        // NOMUTEX drops SQLite's per-connection locking, so each connection must be used by one
        // thread at a time.
        const int rc = sqlite3_open_v2(p.constData(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = "cannot open database " + p.toStdString() + ": " +
                              (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
            // SQLite can hand back a handle even when opening fails; it is closed here before the
            // throw.
            sqlite3_close(m_db);
            m_db = nullptr;
            throw SqlError(msg, rc);
        }
        sqlite3_extended_result_codes(m_db, 1);
        // Waits up to busyTimeoutMs for another connection's lock before SQLITE_BUSY comes back to
        // fail.
        sqlite3_busy_timeout(m_db, busyTimeoutMs);
        if (path != QLatin1String(":memory:")) {
            // WAL journal, NORMAL sync and the memory map apply to a file only; ":memory:" skips
            // them.
            execScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
            // Reads through a memory map: a search touching thousands of pages costs no read() call
            // for each, and the connections of all workers share the mapped pages.
            execScript("PRAGMA mmap_size=4294967296;");
        }
        // SQLite enforces foreign keys per connection, so every connection sets it when opened.
        execScript("PRAGMA foreign_keys=ON;");
    }
    // close_v2 lets the handle close once any statements still alive are finalized, instead of
    // failing while they exist.
    ~SqliteConnection() override { sqlite3_close_v2(m_db); }

    SqlDialect dialect() const override { return SqlDialect::Sqlite; }
    std::unique_ptr<StatementBackend> prepare(std::string_view sql) override
    {
        return std::make_unique<SqliteStatement>(m_db, sql, &m_runs);
    }
    void execScript(const char *sql) override
    {
        ++m_runs;
        char *err = nullptr;
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            std::string msg = std::string("script failed: ") + (err ? err : sqlite3_errstr(rc));
            sqlite3_free(err);
            throw SqlError(msg, rc, isBusyCode(rc));
        }
    }
    qint64 lastInsertId() override { return sqlite3_last_insert_rowid(m_db); }
    // Rows changed by the last INSERT, UPDATE or DELETE on this connection; Sessions::close uses
    // it to tell whether a token was live.
    int changes() const override { return sqlite3_changes(m_db); }
    // IMMEDIATE takes the write lock when the transaction starts, so a busy database is reported
    // at begin and not at a later write inside it.
    void begin() override { execScript("BEGIN IMMEDIATE"); }
    void commit() override { execScript("COMMIT"); }
    quint64 roundTrips() const override { return m_runs; }

private:
    sqlite3 *m_db = nullptr;
    quint64 m_runs = 0;
};

} // namespace

std::unique_ptr<ConnectionBackend> openSqlite(const QString &path, int busyTimeoutMs)
{
    return std::make_unique<SqliteConnection>(path, busyTimeoutMs);
}

} // namespace telmora::server
