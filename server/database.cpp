#include "database.h"

#include "pgdb.h"
#include "sqlitedb.h"

#include <utility>

namespace telmora::server {

bool isPostgreSqlLocation(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://")) || location.startsWith(QLatin1String("postgres://"));
}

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

std::unique_ptr<StatementBackend> Database::takePrepared(std::string_view sql)
{
    const auto it = m_prepared.find(sql);
    if (it == m_prepared.end())
        return nullptr;
    return std::move(it->second);
}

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
    m_db.m_conn->commit();
    m_open = false;
}

qint64 queryInt(Database &db, const char *sql, qint64 fallback)
{
    Statement st(db, sql);
    return st.step() ? st.int64(0) : fallback;
}

} // namespace telmora::server
