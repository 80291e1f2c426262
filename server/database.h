#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <initializer_list>

namespace telmora::server {

// Any database failure: the message carries the engine's own text. `code` is SQLite's extended
// result code, or 0 for PostgreSQL, whose five-character SQLSTATE is in `sqlState`.
class SqlError : public std::runtime_error
{
public:
    SqlError(const std::string &what, int code, bool retryable = false, std::string sqlState = {})
        : std::runtime_error(what), m_code(code), m_retryable(retryable), m_sqlState(std::move(sqlState))
    {
    }
    int code() const { return m_code; }
    const std::string &sqlState() const { return m_sqlState; }
    // Another writer was in the way (SQLite busy or locked; PostgreSQL serialization failure or
    // deadlock): the whole transaction may be run again.
    bool isBusy() const { return m_retryable; }

private:
    int m_code;
    bool m_retryable;
    std::string m_sqlState;
};

enum class SqlDialect { Sqlite, PostgreSql };

// A database location names PostgreSQL when it is a libpq URI (postgresql://... or postgres://...);
// anything else is a SQLite file (or ":memory:").
bool isPostgreSqlLocation(const QString &location);

// One prepared statement of one engine (see Statement).
class StatementBackend
{
public:
    virtual ~StatementBackend() = default;
    virtual const std::string &sql() const = 0;
    virtual void bindInt(int index, qint64 value) = 0;
    virtual void bindDouble(int index, double value) = 0;
    virtual void bindText(int index, const char *utf8, qsizetype size) = 0;
    virtual void bindBlob(int index, const QByteArray &value) = 0;
    virtual void bindNull(int index) = 0;
    virtual bool step() = 0;
    virtual void reset() = 0;
    virtual int columnCount() = 0;
    virtual QString columnName(int col) = 0;
    virtual bool isNull(int col) const = 0;
    virtual qint64 int64(int col) const = 0;
    virtual double real(int col) const = 0;
    virtual std::string_view textUtf8(int col) const = 0; // empty view for NULL
    virtual QByteArray blob(int col) const = 0;
};

// One connection of one engine (see Database).
class ConnectionBackend
{
public:
    virtual ~ConnectionBackend() = default;
    virtual SqlDialect dialect() const = 0;
    virtual std::unique_ptr<StatementBackend> prepare(std::string_view sql) = 0;
    virtual void execScript(const char *sql) = 0;
    virtual qint64 lastInsertId() = 0;
    virtual int changes() const = 0;
    virtual void begin() = 0;   // a write transaction (see Transaction)
    virtual void commit() = 0;
    virtual void closing() {}   // the connection is about to go, its statements first
    // Rows in COPY's text form for `target` ("table (col, ...)"); PostgreSQL only.
    virtual void copyIn(const std::string &target, const std::string &rows);
    // Exchanges with the database server so far (PostgreSQL: each request answered over the
    // network; SQLite: each statement run, the nearest thing it has).
    virtual quint64 roundTrips() const = 0;
};

// One connection to the server's database: a SQLite file or a PostgreSQL database, by location.
// Not thread-safe: a connection belongs to one thread (see Storage). SQL is written once for both
// engines: parameters as ? or ?N, types and functions both understand.
class Database
{
public:
    // Opens (creating when missing) a SQLite file or ":memory:" (WAL journal, busy timeout and
    // foreign keys on; files owner-only), or connects to a PostgreSQL database.
    explicit Database(const QString &location, int busyTimeoutMs = 10000);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    SqlDialect dialect() const { return m_dialect; }
    bool isPostgreSql() const { return m_dialect == SqlDialect::PostgreSql; }
    // Runs a script of statements without parameters (schema, settings).
    void execScript(const char *sql);
    qint64 lastInsertId() const;
    int changes() const;
    quint64 roundTrips() const;

private:
    friend class Statement;
    friend class Transaction;
    friend class BulkInsert;
    // Prepared statements kept for reuse, one idle statement per SQL text (see Statement).
    std::unique_ptr<StatementBackend> takePrepared(std::string_view sql);
    void keepPrepared(std::unique_ptr<StatementBackend> stmt);

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unique_ptr<ConnectionBackend> m_conn;
    SqlDialect m_dialect;
    std::unordered_map<std::string, std::unique_ptr<StatementBackend>, TextHash, std::equal_to<>> m_prepared;
};

// A prepared statement. Parameters are bound by position from 1; columns are read from 0. On
// destruction the statement is reset and kept by its connection for the next Statement with the
// same SQL text, so a call that runs the same queries again skips preparing.
class Statement
{
public:
    Statement(Database &db, const char *sql);
    Statement(Database &db, const std::string &sql) : Statement(db, sql.c_str()) {}
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement(Statement &&other) noexcept;

    Statement &bind(int index, qint64 value) { m_impl->bindInt(index, value); return *this; }
    Statement &bind(int index, int value) { return bind(index, qint64(value)); }
    Statement &bind(int index, double value) { m_impl->bindDouble(index, value); return *this; }
    Statement &bind(int index, const QString &value);
    Statement &bind(int index, const char *utf8);
    Statement &bindText(int index, const QByteArray &utf8); // text already in UTF-8
    Statement &bindBlob(int index, const QByteArray &value) { m_impl->bindBlob(index, value); return *this; }
    Statement &bindNull(int index) { m_impl->bindNull(index); return *this; }

    // Binds the arguments to parameters 1, 2, ... in order.
    template <typename... Args>
    Statement &bindAll(const Args &...args)
    {
        int i = 0;
        (bind(++i, args), ...);
        return *this;
    }

    bool step() { return m_impl->step(); } // true while a row is available
    void run();                            // steps to the end, ignoring rows
    void reset() { m_impl->reset(); }      // rewinds and clears bindings for reuse

    int columnCount() const { return m_impl->columnCount(); }
    QString columnName(int col) const { return m_impl->columnName(col); }
    bool isNull(int col) const { return m_impl->isNull(col); }
    qint64 int64(int col) const { return m_impl->int64(col); }
    int int32(int col) const { return int(int64(col)); }
    double real(int col) const { return m_impl->real(col); }
    QString text(int col) const;
    std::string_view textUtf8(int col) const { return m_impl->textUtf8(col); } // valid until the next step
    QByteArray blob(int col) const { return m_impl->blob(col); }

private:
    Database *m_db;
    std::unique_ptr<StatementBackend> m_impl;
};

// A write transaction; rolled back when left without commit(). SQLite: BEGIN IMMEDIATE, the one
// writer's lock, so two writers never both read and then collide on their writes. PostgreSQL: READ
// COMMITTED with no lock of its own: each statement locks the rows it changes, so writers of
// different customers never wait for each other; the writes are written so that every change that
// must see a consistent state is one statement (see docs/server.md, "Storage").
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

// Rows for one table written in bulk: on PostgreSQL gathered in COPY's text form and sent as one
// COPY per flush() (one request for thousands of rows instead of one each), on SQLite a prepared
// INSERT per row. Values are bound by column from 1 as with Statement; row() ends a row. Rows
// not flushed when it goes are dropped: call flush() (inside the caller's transaction).
class BulkInsert
{
public:
    BulkInsert(Database &db, const char *table, std::initializer_list<const char *> columns);

    BulkInsert &bind(int index, qint64 value);
    BulkInsert &bind(int index, int value) { return bind(index, qint64(value)); }
    BulkInsert &bind(int index, double value);
    BulkInsert &bind(int index, const char *utf8);
    BulkInsert &bind(int index, const QString &value) { return bindText(index, value.toUtf8()); }
    BulkInsert &bindText(int index, const QByteArray &utf8);
    BulkInsert &bindBlob(int index, const QByteArray &value);
    BulkInsert &bindNull(int index);
    void row();
    void flush();
    std::size_t pendingBytes() const { return m_rows.size(); }

private:
    std::string &field(int index);

    Database &m_db;
    std::string m_target;
    std::unique_ptr<Statement> m_insert;   // SQLite
    std::vector<std::string> m_fields;     // PostgreSQL: the row's fields, escaped
    std::vector<char> m_null;
    std::string m_rows;
};

// Convenience: the first column of the first row as a number, or `fallback` without rows.
qint64 queryInt(Database &db, const char *sql, qint64 fallback = 0);

} // namespace telmora::server
