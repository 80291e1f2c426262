/*
 * Wraps either a SQLite or a PostgreSQL connection, chosen by the location's scheme, behind one
 * API that forwards to the engine's ConnectionBackend and StatementBackend. Database keeps one
 * idle prepared statement per SQL text. A Statement takes it out when built and hands it back,
 * reset, when destroyed, so repeated queries skip preparing. BulkInsert either runs one prepared
 * INSERT per row or, on PostgreSQL, buffers rows in COPY text and sends them through copyIn on
 * flush(). Every Statement must be destroyed before its Database, because it returns its backend
 * through a raw pointer.
 */
#include "database.h"

#include "pgdb.h"
#include "sqlitedb.h"

#include <charconv>
#include <utility>

namespace telmora::server {

bool isPostgreSqlLocation(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://")) || location.startsWith(QLatin1String("postgres://"));
}

// m_dialect is read from m_conn, so this relies on m_conn being declared first in the class.
Database::Database(const QString &location, int busyTimeoutMs)
    : m_conn(isPostgreSqlLocation(location) ? openPostgreSql(location) : openSqlite(location, busyTimeoutMs)),
      m_dialect(m_conn->dialect())
{
}

Database::~Database()
{
    m_conn->closing();
    m_prepared.clear(); // the statements go before their connection
}

void Database::execScript(const char *sql)
{
    m_conn->execScript(sql);
}

qint64 Database::lastInsertId() const
{
    return m_conn->lastInsertId();
}

int Database::changes() const
{
    return m_conn->changes();
}

quint64 Database::roundTrips() const
{
    return m_conn->roundTrips();
}

// Moves the statement out but leaves its key mapped to null, for keepPrepared to refill later. A
// null result means the text was never kept or another live Statement holds it, and the caller
// prepares afresh.
std::unique_ptr<StatementBackend> Database::takePrepared(std::string_view sql)
{
    const auto it = m_prepared.find(sql);
    if (it == m_prepared.end())
        return nullptr;
    return std::move(it->second);
}

// Entries are never erased, so the cap counts distinct SQL texts ever kept, not idle statements.
// Past it, statements of new texts are just destroyed. A slot that is already filled, because two
// Statements with one text were alive at once, makes this one be dropped. If reset() throws, stmt
// dies unstored and its slot stays null.
void Database::keepPrepared(std::unique_ptr<StatementBackend> stmt)
{
    // Bounded: statements built from varying text (IN lists) would otherwise pile up.
    constexpr std::size_t maxKept = 256;
    auto it = m_prepared.find(std::string_view(stmt->sql()));
    if (it == m_prepared.end() && m_prepared.size() < maxKept)
        it = m_prepared.emplace(stmt->sql(), nullptr).first;
    if (it == m_prepared.end() || it->second)
        return;
    stmt->reset();
    it->second = std::move(stmt);
}

Statement::Statement(Database &db, const char *sql) : m_db(&db), m_impl(db.takePrepared(sql))
{
    if (!m_impl)
        m_impl = db.m_conn->prepare(sql);
}

Statement::~Statement()
{
    // A moved-from Statement has a null m_impl and hands nothing back. The catch-all keeps
    // exceptions out of the destructor.
    if (m_impl) {
        try {
            m_db->keepPrepared(std::move(m_impl));
        } catch (...) {
            // A statement that cannot be rewound is dropped, not kept.
        }
    }
}

Statement::Statement(Statement &&other) noexcept : m_db(other.m_db), m_impl(std::move(other.m_impl)) {}

Statement &Statement::bind(int index, const QString &value)
{
    const QByteArray u = value.toUtf8();
    m_impl->bindText(index, u.constData(), u.size());
    return *this;
}

Statement &Statement::bind(int index, const char *utf8)
{
    m_impl->bindText(index, utf8, qsizetype(std::char_traits<char>::length(utf8)));
    return *this;
}

Statement &Statement::bindText(int index, const QByteArray &utf8)
{
    m_impl->bindText(index, utf8.constData(), utf8.size());
    return *this;
}

void Statement::run()
{
    while (step()) {
    }
}

QString Statement::text(int col) const
{
    if (m_impl->isNull(col))
        return QString();
    const std::string_view v = m_impl->textUtf8(col);
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

Transaction::Transaction(Database &db) : m_db(db)
{
    m_db.m_conn->begin();
}

Transaction::~Transaction()
{
    // Runs whenever commit() never completed, including during unwinding. Only SqlError is
    // swallowed.
    if (m_open) {
        try {
            m_db.execScript("ROLLBACK");
        } catch (const SqlError &) {
            // Nothing left to undo: the engine may already have rolled back after an error.
        }
    }
}

void Transaction::commit()
{
    // m_open is cleared only after commit() returns, so a commit that throws still leaves the
    // destructor to roll back.
    m_db.m_conn->commit();
    m_open = false;
}

void ConnectionBackend::copyIn(const std::string &, const std::string &)
{
    throw SqlError("COPY is PostgreSQL's", 0);
}

BulkInsert::BulkInsert(Database &db, const char *table, std::initializer_list<const char *> columns) : m_db(db)
{
    // Builds the target both paths share. For example, table "t" with columns {"x", "y"} gives "t
    // (x, y)" and, on SQLite, "INSERT INTO t (x, y) VALUES (?, ?)".
    std::string list;
    for (const char *c : columns)
        list += std::string(list.empty() ? "" : ", ") + c;
    m_target = std::string(table) + " (" + list + ")";
    if (db.isPostgreSql()) {
        // Every column starts as NULL; m_insert stays null, which is how the other methods tell
        // the paths apart.
        m_fields.resize(columns.size());
        m_null.assign(columns.size(), 1);
    } else {
        std::string marks;
        for (std::size_t i = 0; i < columns.size(); ++i)
            marks += i ? ", ?" : "?";
        m_insert = std::make_unique<Statement>(db, "INSERT INTO " + m_target + " VALUES (" + marks + ")");
    }
}

std::string &BulkInsert::field(int index)
{
    // Indices start at 1, as with Statement. A bound field is marked non-NULL and loses the
    // previous row's text.
    if (index < 1 || index > int(m_fields.size()))
        throw SqlError("bulk insert: column " + std::to_string(index) + " out of range", 0);
    m_null[std::size_t(index - 1)] = 0;
    std::string &f = m_fields[std::size_t(index - 1)];
    f.clear();
    return f;
}

BulkInsert &BulkInsert::bind(int index, qint64 value)
{
    if (m_insert) {
        m_insert->bind(index, value);
        return *this;
    }
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    field(index).assign(buf, r.ptr);
    return *this;
}

BulkInsert &BulkInsert::bind(int index, double value)
{
    if (m_insert) {
        m_insert->bind(index, value);
        return *this;
    }
    char buf[32];
    // to_chars writes the shortest text that reads back to the same double. The special values are
    // then respelled the way PostgreSQL writes them.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    std::string &f = field(index);
    f.assign(buf, r.ptr);
    if (f == "inf")
        f = "Infinity";
    else if (f == "-inf")
        f = "-Infinity";
    else if (f == "nan" || f == "-nan")
        f = "NaN";
    return *this;
}

BulkInsert &BulkInsert::bind(int index, const char *utf8)
{
    return bindText(index, QByteArray::fromRawData(utf8, qsizetype(std::char_traits<char>::length(utf8))));
}

BulkInsert &BulkInsert::bindText(int index, const QByteArray &utf8)
{
    if (m_insert) {
        m_insert->bindText(index, utf8);
        return *this;
    }
    // COPY's text form: a backslash, tab, line feed or carriage return inside a value is escaped.
    std::string &f = field(index);
    // For example, "a<tab>b" becomes a, backslash, t, b.
    f.reserve(std::size_t(utf8.size()));
    for (const char c : utf8) {
        switch (c) {
        case '\\': f += "\\\\"; break;
        case '\t': f += "\\t"; break;
        case '\n': f += "\\n"; break;
        case '\r': f += "\\r"; break;
        default: f += c;
        }
    }
    return *this;
}

BulkInsert &BulkInsert::bindBlob(int index, const QByteArray &value)
{
    if (m_insert) {
        m_insert->bindBlob(index, value);
        return *this;
    }
    // bytea's hex form, its backslash escaped for COPY.
    field(index) = "\\\\x" + value.toHex().toStdString();
    return *this;
}

BulkInsert &BulkInsert::bindNull(int index)
{
    if (m_insert) {
        m_insert->bindNull(index);
        return *this;
    }
    field(index);
    m_null[std::size_t(index - 1)] = 1;
    return *this;
}

void BulkInsert::row()
{
    if (m_insert) {
        m_insert->run();
        m_insert->reset();
        return;
    }
    // Fields are joined by tabs and NULL is written as \N. Each flag is then reset, so a column
    // the next row leaves unbound goes as NULL rather than repeating this row's value.
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (i)
            m_rows += '\t';
        m_rows += m_null[i] ? "\\N" : m_fields[i];
        m_null[i] = 1;
    }
    m_rows += '\n';
    // 16 << 20 is 16 MiB; larger loads go out as several COPYs inside the caller's transaction.
    if (m_rows.size() > (std::size_t(16) << 20))
        flush();
}

void BulkInsert::flush()
{
    // The buffer is cleared only after copyIn returns, so a failed COPY keeps its rows.
    if (m_insert || m_rows.empty())
        return;
    m_db.m_conn->copyIn(m_target, m_rows);
    m_rows.clear();
}

qint64 queryInt(Database &db, const char *sql, qint64 fallback)
{
    Statement st(db, sql);
    // Only the first row is read; keepPrepared's reset rewinds the statement when st leaves scope.
    return st.step() ? st.int64(0) : fallback;
}

} // namespace telmora::server
