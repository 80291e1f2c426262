#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace telmora::server {

// Any SQLite failure: the message carries SQLite's own text.
class SqlError : public std::runtime_error
{
public:
    SqlError(const std::string &what, int code) : std::runtime_error(what), m_code(code) {}
    int code() const { return m_code; }
    bool isBusy() const;

private:
    int m_code;
};

// One SQLite connection. Not thread-safe: a connection belongs to one thread (see Storage).
// Makes a database file and its -wal, -shm and -journal files readable by their owner only (0600),
// creating the file (and any missing folder, 0700) when absent; looser existing files are narrowed.
// Nothing for ":memory:" and URI names.
void restrictDatabaseFiles(const QString &path);

class Database
{
public:
    // Opens (creating when missing) a database file, or ":memory:". WAL journal, a busy timeout and
    // foreign keys are switched on for files. Files are made owner-only (restrictDatabaseFiles).
    explicit Database(const QString &path, int busyTimeoutMs = 10000);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    sqlite3 *handle() const { return m_db; }
    // Runs a script of statements without parameters (schema, pragmas).
    void execScript(const char *sql);
    qint64 lastInsertId() const;
    int changes() const;

private:
    friend class Statement;
    // Prepared statements kept for reuse, one idle statement per SQL text (see Statement).
    sqlite3_stmt *takePrepared(std::string_view sql);
    void keepPrepared(std::string_view sql, sqlite3_stmt *stmt);

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    sqlite3 *m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt *, TextHash, std::equal_to<>> m_prepared;
};

// A prepared statement. Parameters are bound by position from 1, as SQLite counts them; columns
// are read from 0. On destruction the statement is reset and kept by its connection for the next
// Statement with the same SQL text, so a call that runs the same queries again skips preparing.
class Statement
{
public:
    Statement(Database &db, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement(Statement &&other) noexcept;

    Statement &bind(int index, qint64 value);
    Statement &bind(int index, int value) { return bind(index, qint64(value)); }
    Statement &bind(int index, double value);
    Statement &bind(int index, const QString &value);
    Statement &bind(int index, const char *utf8);
    Statement &bindText(int index, const QByteArray &utf8); // text already in UTF-8
    Statement &bindBlob(int index, const QByteArray &value);
    Statement &bindNull(int index);

    // Binds the arguments to parameters 1, 2, ... in order.
    template <typename... Args>
    Statement &bindAll(const Args &...args)
    {
        int i = 0;
        (bind(++i, args), ...);
        return *this;
    }

    bool step();       // true while a row is available
    void run();        // steps to the end, ignoring rows
    void reset();      // rewinds and clears bindings for reuse

    int columnCount() const;
    QString columnName(int col) const;
    bool isNull(int col) const;
    qint64 int64(int col) const;
    int int32(int col) const { return int(int64(col)); }
    double real(int col) const;
    QString text(int col) const;
    std::string_view textUtf8(int col) const; // valid until the next step
    QByteArray blob(int col) const;

private:
    void check(int rc, const char *what) const;
    Database *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT; rolls back when left without commit(). IMMEDIATE takes the write lock
// at the start, so two writers never both read and then collide on their first write.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &m_db;
    bool m_open = true;
};

// Convenience: the first column of the first row as a number, or `fallback` without rows.
qint64 queryInt(Database &db, const char *sql, qint64 fallback = 0);

} // namespace telmora::server
