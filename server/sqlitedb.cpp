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
    if (::stat(path.constData(), &st) != 0 || (st.st_mode & 077) == 0)
        return;
    if (::chmod(path.constData(), st.st_mode & 0700) != 0)
        throw SqlError("cannot make " + path.toStdString() + " owner-only: " + std::strerror(errno), SQLITE_PERM);
}

[[noreturn]] void fail(sqlite3 *db, int rc, const char *what)
{
    std::string msg = what;
    msg += ": ";
    msg += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw SqlError(msg, rc);
}
} // namespace

bool SqlError::isBusy() const
{
    const int primary = m_code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

void restrictDatabaseFiles(const QString &path)
{
    if (path.isEmpty() || path == QLatin1String(":memory:") || path.startsWith(QLatin1String("file:")))
        return;
    const QFileInfo info(path);
    // Folders made here are the database's own; an existing folder is the operator's choice.
    QStringList missing;
    for (QString f = info.absolutePath(); !QFileInfo::exists(f); f = QFileInfo(f).path())
        missing.prepend(f);
    for (const QString &f : missing) {
        if (::mkdir(f.toUtf8().constData(), 0700) != 0 && errno != EEXIST)
            throw SqlError("cannot create " + f.toStdString() + ": " + std::strerror(errno), SQLITE_CANTOPEN);
    }
    const QByteArray p = path.toUtf8();
    // SQLite gives its -wal, -shm and -journal files the database file's mode, so a database made
    // owner-only here keeps them so too. An existing file is never opened here: closing any
    // descriptor of it would drop the POSIX locks this process's SQLite connections hold on it.
    struct stat st{};
    if (::stat(p.constData(), &st) != 0 && errno == ENOENT) {
        const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        ownerOnly(p + suffix);
}

Database::Database(const QString &path, int busyTimeoutMs)
{
    restrictDatabaseFiles(path);
    const QByteArray p = path.toUtf8();
    const int rc = sqlite3_open_v2(p.constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = "cannot open database " + p.toStdString() + ": " +
                          (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw SqlError(msg, rc);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    if (path != QLatin1String(":memory:")) {
        execScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
        // Reads through a memory map: a search touching thousands of pages costs no read() call for
        // each, and the connections of all workers share the mapped pages.
        execScript("PRAGMA mmap_size=4294967296;");
    }
    execScript("PRAGMA foreign_keys=ON;");
}

Database::~Database()
{
    for (auto &[sql, stmt] : m_prepared)
        sqlite3_finalize(stmt);
    sqlite3_close_v2(m_db);
}

sqlite3_stmt *Database::takePrepared(std::string_view sql)
{
    const auto it = m_prepared.find(sql);
    if (it == m_prepared.end() || !it->second)
        return nullptr;
    return std::exchange(it->second, nullptr);
}

void Database::keepPrepared(std::string_view sql, sqlite3_stmt *stmt)
{
    // Bounded: statements built from varying text (IN lists) would otherwise pile up.
    constexpr std::size_t maxKept = 256;
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end() && m_prepared.size() < maxKept)
        it = m_prepared.emplace(std::string(sql), nullptr).first;
    if (it == m_prepared.end() || it->second) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    it->second = stmt;
}

void Database::execScript(const char *sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = std::string("script failed: ") + (err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
        throw SqlError(msg, rc);
    }
}

qint64 Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Database::changes() const
{
    return sqlite3_changes(m_db);
}

Statement::Statement(Database &db, const char *sql) : m_db(&db), m_stmt(db.takePrepared(sql))
{
    if (m_stmt)
        return;
    const int rc = sqlite3_prepare_v2(db.handle(), sql, -1, &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(db.handle(), rc, "prepare");
}

Statement::~Statement()
{
    // Kept under SQLite's copy of the text: the caller's may be gone by now.
    if (m_stmt)
        m_db->keepPrepared(sqlite3_sql(m_stmt), m_stmt);
}

Statement::Statement(Statement &&other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    other.m_stmt = nullptr;
}

void Statement::check(int rc, const char *what) const
{
    if (rc != SQLITE_OK)
        fail(m_db->handle(), rc, what);
}

Statement &Statement::bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value), "bind");
    return *this;
}

Statement &Statement::bind(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value), "bind");
    return *this;
}

Statement &Statement::bind(int index, const QString &value)
{
    const QByteArray u = value.toUtf8();
    check(sqlite3_bind_text(m_stmt, index, u.constData(), int(u.size()), SQLITE_TRANSIENT), "bind");
    return *this;
}

Statement &Statement::bind(int index, const char *utf8)
{
    check(sqlite3_bind_text(m_stmt, index, utf8, -1, SQLITE_TRANSIENT), "bind");
    return *this;
}

Statement &Statement::bindText(int index, const QByteArray &utf8)
{
    check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT), "bind");
    return *this;
}

Statement &Statement::bindBlob(int index, const QByteArray &value)
{
    // A zero-length blob must still be a blob, not NULL.
    check(sqlite3_bind_blob(m_stmt, index, value.isEmpty() ? "" : value.constData(), int(value.size()),
                            SQLITE_TRANSIENT),
          "bind");
    return *this;
}

Statement &Statement::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index), "bind");
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(m_db->handle(), rc, "step");
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int col) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, col));
}

bool Statement::isNull(int col) const
{
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

qint64 Statement::int64(int col) const
{
    return sqlite3_column_int64(m_stmt, col);
}

double Statement::real(int col) const
{
    return sqlite3_column_double(m_stmt, col);
}

QString Statement::text(int col) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col)) : QString();
}

std::string_view Statement::textUtf8(int col) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    return p ? std::string_view(p, std::size_t(sqlite3_column_bytes(m_stmt, col))) : std::string_view();
}

QByteArray Statement::blob(int col) const
{
    const void *p = sqlite3_column_blob(m_stmt, col);
    return p ? QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(m_stmt, col)) : QByteArray();
}

Transaction::Transaction(Database &db) : m_db(db)
{
    m_db.execScript("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            m_db.execScript("ROLLBACK");
        } catch (const SqlError &) {
            // Nothing left to undo: SQLite may already have rolled back after an error.
        }
    }
}

void Transaction::commit()
{
    m_db.execScript("COMMIT");
    m_open = false;
}

qint64 queryInt(Database &db, const char *sql, qint64 fallback)
{
    Statement st(db, sql);
    return st.step() ? st.int64(0) : fallback;
}

} // namespace telmora::server
