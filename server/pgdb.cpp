#include "pgdb.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <unordered_map>
#include <vector>

namespace telmora::server {

namespace {

// Type numbers of the parameters this backend binds (pg_type.oid).
constexpr Oid kInt8 = 20;
constexpr Oid kFloat8 = 701;
constexpr Oid kBytea = 17;

// A libpq result, cleared when it goes.
struct PgClear {
    void operator()(PGresult *r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgClear>;

std::string quoteIdent(const std::string &name)
{
    return '"' + name + '"';
}

std::string lowered(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(uchar(c)));
    return s;
}

// libpq's messages end in a line break.
std::string withoutTrailingBlanks(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// An INSERT INTO of a statement or script: its table in lower case and its column list, if given.
struct InsertInto {
    std::string table;
    std::string columns;
};

std::vector<InsertInto> insertsIn(const std::string &sql)
{
    static const std::regex re(R"(\bINSERT\s+INTO\s+([A-Za-z_][A-Za-z0-9_]*)\s*(\(([^)]*)\))?)", std::regex::icase);
    std::vector<InsertInto> out;
    for (auto it = std::sregex_iterator(sql.begin(), sql.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back({lowered((*it)[1].str()), (*it)[3].str()});
    return out;
}

// Whether a column list names `column` (lower case).
bool namesColumn(const std::string &columns, const std::string &column)
{
    static const std::regex ident(R"([A-Za-z_][A-Za-z0-9_]*)");
    for (auto it = std::sregex_iterator(columns.begin(), columns.end(), ident); it != std::sregex_iterator(); ++it)
        if (lowered(it->str()) == column)
            return true;
    return false;
}

class PgConnection;

class PgStatement final : public StatementBackend
{
public:
    PgStatement(PgConnection &conn, std::string_view sql);
    ~PgStatement() override;

    const std::string &sql() const override { return m_sql; }
    void bindInt(int index, qint64 value) override
    {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, value);
        param(index, kInt8).assign(buf, r.ptr);
    }
    void bindDouble(int index, double value) override
    {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, value);
        std::string &p = param(index, kFloat8);
        p.assign(buf, r.ptr);
        if (p == "inf")
            p = "Infinity";
        else if (p == "-inf")
            p = "-Infinity";
        else if (p == "nan" || p == "-nan")
            p = "NaN";
    }
    void bindText(int index, const char *utf8, qsizetype size) override
    {
        param(index, 0).assign(utf8, std::size_t(size));
    }
    void bindBlob(int index, const QByteArray &value) override
    {
        param(index, kBytea).assign(value.constData(), std::size_t(value.size()));
        if (m_slots[std::size_t(index - 1)])
            m_binary[m_current] = 1;
    }
    void bindNull(int index) override
    {
        param(index, 0);
        if (m_slots[std::size_t(index - 1)])
            m_null[m_current] = 1;
    }
    bool step() override;
    void reset() override
    {
        clearResult();
        for (int i = 0; i < m_paramCount; ++i) {
            m_types[i] = 0;
            m_null[i] = 1;
            m_binary[i] = 0;
        }
    }
    int columnCount() override;
    QString columnName(int col) override;
    bool isNull(int col) const override { return !m_result || PQgetisnull(m_result.get(), m_row, col); }
    qint64 int64(int col) const override;
    double real(int col) const override;
    std::string_view textUtf8(int col) const override
    {
        if (isNull(col))
            return {};
        return std::string_view(PQgetvalue(m_result.get(), m_row, col),
                                std::size_t(PQgetlength(m_result.get(), m_row, col)));
    }
    QByteArray blob(int col) const override;

private:
    // The value of SQLite's parameter `index`; a number the text does not use takes the value
    // nowhere, as SQLite allows below its highest parameter.
    std::string &param(int index, Oid type)
    {
        if (index < 1 || index > int(m_slots.size()))
            throw SqlError("bind: parameter " + std::to_string(index) + " out of range", 0, false, "42P02");
        const int slot = m_slots[std::size_t(index - 1)];
        if (slot == 0) {
            m_unused.clear();
            return m_unused;
        }
        m_types[slot - 1] = type;
        m_null[slot - 1] = 0;
        m_binary[slot - 1] = 0;
        m_current = slot - 1;
        return m_values[slot - 1];
    }
    const std::string &preparedName();
    PgResult describe();   // the prepared statement's columns
    void clearResult()
    {
        m_result.reset();
        m_row = -1;
    }

    PgConnection &m_conn;
    std::string m_sql;      // as written (the key among kept statements)
    std::string m_pgSql;    // with $N parameters, and RETURNING for the key of an insert
    int m_paramCount = 0;
    std::vector<int> m_slots;    // SQLite's parameter number - 1 -> PostgreSQL's, 0 when unused
    int m_current = 0;
    std::string m_unused;
    std::vector<std::string> m_values;
    std::vector<Oid> m_types;
    std::vector<char> m_null, m_binary;
    std::string m_insertTable;   // INSERT INTO this table
    bool m_returnsKey = false;   // RETURNING its key was added
    bool m_explicitKey = false;  // the insert names the key column itself
    std::map<std::string, std::string> m_prepared; // parameter types -> prepared name
    quint64 m_generation = 0;    // of the connection the names belong to
    PgResult m_result;
    int m_row = -1;
};

class PgConnection final : public ConnectionBackend
{
public:
    explicit PgConnection(const QString &uri)
    {
        const QByteArray u = uri.toUtf8();
        m_conn = PQconnectdb(u.constData());
        if (PQstatus(m_conn) != CONNECTION_OK) {
            const std::string msg = withoutTrailingBlanks(std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(m_conn));
            PQfinish(m_conn);
            m_conn = nullptr;
            throw SqlError(msg, 0, false, "08001");
        }
        // Notices (an existing table skipped by CREATE ... IF NOT EXISTS) are not errors.
        PQsetNoticeProcessor(m_conn, [](void *, const char *) {}, nullptr);
        execScript("SET client_encoding = 'UTF8'; SET standard_conforming_strings = on; SET DateStyle = 'ISO'");
    }
    ~PgConnection() override { PQfinish(m_conn); }

    PGconn *handle() const { return m_conn; }
    void closing() override { m_closing = true; }
    bool isClosing() const { return m_closing; }
    quint64 generation() const { return m_generation; }
    std::string nextName() { return "tm" + std::to_string(++m_names); }

    SqlDialect dialect() const override { return SqlDialect::PostgreSql; }
    std::unique_ptr<StatementBackend> prepare(std::string_view sql) override
    {
        return std::make_unique<PgStatement>(*this, sql);
    }
    void execScript(const char *sql) override
    {
        check(exchange(PQexec(m_conn, sql)), "script");
        // A script's inserts may carry explicit keys: their tables' sequences are moved past them.
        for (const InsertInto &insert : insertsIn(sql))
            m_unsyncedKeys.insert(insert.table);
        if (!m_unsyncedKeys.empty() && PQtransactionStatus(m_conn) == PQTRANS_IDLE)
            syncKeys();
    }
    void copyIn(const std::string &target, const std::string &rows) override
    {
        const std::string sql = "COPY " + target + " FROM STDIN";
        PGresult *start = exchange(PQexec(m_conn, sql.c_str()));
        if (!start || PQresultStatus(start) != PGRES_COPY_IN) {
            check(start, "copy");
            throw SqlError("copy: the server did not take rows", 0, false, "08P01");
        }
        PQclear(start);
        // Sent in pieces below libpq's int sizes; blocking, so each piece is queued whole.
        constexpr std::size_t piece = std::size_t(1) << 20;
        bool sent = true;
        for (std::size_t at = 0; sent && at < rows.size(); at += piece)
            sent = PQputCopyData(m_conn, rows.data() + at, int(std::min(piece, rows.size() - at))) == 1;
        if (PQputCopyEnd(m_conn, sent ? nullptr : "not sent whole") != 1)
            sent = false;
        PGresult *end = PQgetResult(m_conn);
        while (PGresult *more = PQgetResult(m_conn))
            PQclear(more);
        check(end, "copy");
        if (!sent)
            throw SqlError("copy: " + withoutTrailingBlanks(PQerrorMessage(m_conn)), 0, false, "08006");
        // The rows carry their keys: the table's sequence moves past them before the commit.
        const std::string table = lowered(target.substr(0, target.find(' ')));
        m_unsyncedKeys.insert(table);
        if (PQtransactionStatus(m_conn) == PQTRANS_IDLE)
            syncKeys();
    }
    qint64 lastInsertId() override { return m_lastId; }
    int changes() const override { return m_changes; }
    // No lock of the database's own: each statement locks the rows it changes, and under READ
    // COMMITTED a statement that waited for a row sees (and changes) its newest version, so writers
    // of different customers go on side by side. What must see one consistent state is written as
    // one statement; a deadlock between two of them is retried by Storage.
    void begin() override { execScript("BEGIN ISOLATION LEVEL READ COMMITTED"); }
    void commit() override
    {
        syncKeys();
        execScript("COMMIT");
    }

    // Takes a result: rows are returned, a command's result is dropped (null), an error is thrown
    // (after which a lost connection is opened again, so the next call works).
    PgResult check(PGresult *raw, const char *what)
    {
        PgResult res(raw);
        const ExecStatusType s = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
        if (s == PGRES_TUPLES_OK)
            return res;
        if (s == PGRES_COMMAND_OK)
            return nullptr;
        const std::string msg = withoutTrailingBlanks(std::string(what) + ": "
                                                      + (res ? PQresultErrorMessage(res.get()) : PQerrorMessage(m_conn)));
        const char *state = res ? PQresultErrorField(res.get(), PG_DIAG_SQLSTATE) : nullptr;
        const std::string sqlState = state ? state : "08006";
        res.reset();
        if (PQstatus(m_conn) == CONNECTION_BAD) {
            PQreset(m_conn);
            ++m_generation; // prepared statements went with the old session
        }
        const bool retry = sqlState == "40001" || sqlState == "40P01";
        throw SqlError(msg, 0, retry, sqlState);
    }

    // An insert's RETURNING of its keys: the last one is lastInsertId(); explicit keys move the
    // sequence.
    void keysReturned(const PGresult *res, const std::string &table, bool explicitKey)
    {
        const int n = PQntuples(res);
        m_changes = n;
        if (n == 0)
            return;
        m_lastId = std::strtoll(PQgetvalue(res, n - 1, 0), nullptr, 10);
        if (explicitKey) {
            m_unsyncedKeys.insert(table);
            if (PQtransactionStatus(m_conn) == PQTRANS_IDLE)
                syncKeys();
        }
    }
    void setChanges(int n) { m_changes = n; }
    quint64 roundTrips() const override { return m_roundTrips; }
    // Counts one request answered by the server (the result passes through).
    PGresult *exchange(PGresult *r)
    {
        ++m_roundTrips;
        return r;
    }

    // The key column of a table when it is a single integer key the engine numbers, else empty.
    const std::string &keyColumn(const std::string &table)
    {
        auto it = m_keys.find(table);
        if (it != m_keys.end())
            return it->second;
        const char *params[1] = {table.c_str()};
        const PgResult res = check(exchange(PQexecParams(m_conn,
                                                "SELECT a.attname FROM pg_attribute a WHERE a.attrelid = to_regclass($1) "
                                                "AND a.attidentity <> '' AND a.attnum > 0",
                                                1, nullptr, params, nullptr, nullptr, 0)),
                                   "key column");
        const std::string key = res && PQntuples(res.get()) == 1 ? PQgetvalue(res.get(), 0, 0) : "";
        return m_keys.emplace(table, key).first->second;
    }

private:
    // Rows written with explicit keys move the key's sequence past them, so that the next row the
    // engine numbers does not collide.
    void syncKeys()
    {
        for (const std::string &table : m_unsyncedKeys) {
            const std::string &key = keyColumn(table);
            if (key.empty())
                continue;
            // An empty table starts again at 1, as SQLite's keys do.
            const std::string max = "(SELECT MAX(" + quoteIdent(key) + ") FROM " + quoteIdent(table) + ")";
            const std::string sql = "SELECT setval(pg_get_serial_sequence('" + table + "', '" + key + "'), "
                                    "COALESCE(" + max + ", 1), " + max + " IS NOT NULL)";
            check(exchange(PQexec(m_conn, sql.c_str())), "key sequence");
        }
        m_unsyncedKeys.clear();
    }

    PGconn *m_conn = nullptr;
    bool m_closing = false;
    quint64 m_generation = 1;
    quint64 m_names = 0;
    qint64 m_lastId = 0;
    int m_changes = 0;
    quint64 m_roundTrips = 0;
    std::unordered_map<std::string, std::string> m_keys;
    std::set<std::string> m_unsyncedKeys;
};

PgStatement::PgStatement(PgConnection &conn, std::string_view sql) : m_conn(conn), m_sql(sql)
{
    m_pgSql = postgreSqlParameters(sql, &m_slots);
    for (int slot : m_slots)
        m_paramCount = std::max(m_paramCount, slot);
    m_values.resize(std::size_t(m_paramCount));
    m_types.assign(std::size_t(m_paramCount), 0);
    m_null.assign(std::size_t(m_paramCount), 1);
    m_binary.assign(std::size_t(m_paramCount), 0);

    // An insert reports its row's key as SQLite's last_insert_rowid() would.
    const std::vector<InsertInto> inserts = insertsIn(m_sql);
    static const std::regex returningRe(R"(\bRETURNING\b)", std::regex::icase);
    if (inserts.size() == 1 && !std::regex_search(m_sql, returningRe)) {
        m_insertTable = inserts.front().table;
        const std::string &key = m_conn.keyColumn(m_insertTable);
        if (!key.empty()) {
            m_pgSql += " RETURNING " + quoteIdent(key);
            m_returnsKey = true;
            m_explicitKey = namesColumn(inserts.front().columns, key);
        }
    }
}

PgStatement::~PgStatement()
{
    clearResult();
    // A statement its connection does not keep (a text seen once, a second live copy) frees its
    // server-side plans, or a long-lived connection would gather them without end. Errors (an
    // aborted transaction) are let be: the session's end frees them anyway.
    if (m_generation == m_conn.generation() && !m_conn.isClosing()) {
        for (const auto &[types, name] : m_prepared)
            PQclear(m_conn.exchange(PQexec(m_conn.handle(), ("DEALLOCATE " + name).c_str())));
    }
}

const std::string &PgStatement::preparedName()
{
    if (m_generation != m_conn.generation()) {
        m_prepared.clear();
        m_generation = m_conn.generation();
    }
    const std::string signature(reinterpret_cast<const char *>(m_types.data()), m_types.size() * sizeof(Oid));
    auto it = m_prepared.find(signature);
    if (it != m_prepared.end())
        return it->second;
    std::string name = m_conn.nextName();
    m_conn.check(m_conn.exchange(PQprepare(m_conn.handle(), name.c_str(), m_pgSql.c_str(), m_paramCount, m_types.data())),
                 "prepare");
    return m_prepared.emplace(signature, std::move(name)).first->second;
}

bool PgStatement::step()
{
    if (!m_result && m_row < 0) {
        // Commands report their row count through the connection (changes()).
        const std::string &name = preparedName();
        const auto count = static_cast<std::size_t>(m_paramCount);
        std::vector<const char *> values(count);
        std::vector<int> lengths(count), formats(count);
        for (int i = 0; i < m_paramCount; ++i) {
            values[i] = m_null[i] ? nullptr : m_values[i].c_str();
            lengths[i] = int(m_values[i].size());
            formats[i] = m_binary[i];
        }
        PGresult *raw = m_conn.exchange(PQexecPrepared(m_conn.handle(), name.c_str(), m_paramCount, values.data(),
                                                       lengths.data(), formats.data(), 0));
        if (raw && PQresultStatus(raw) == PGRES_COMMAND_OK)
            m_conn.setChanges(std::atoi(PQcmdTuples(raw)));
        PgResult res = m_conn.check(raw, "step");
        if (!res || m_returnsKey) {
            if (res)
                m_conn.keysReturned(res.get(), m_insertTable, m_explicitKey);
            m_row = 0;
            return false;
        }
        m_result = std::move(res);
        m_row = -1;
    }
    if (!m_result)
        return false;
    return ++m_row < PQntuples(m_result.get());
}

PgResult PgStatement::describe()
{
    const std::string &name = preparedName();
    PGresult *raw = m_conn.exchange(PQdescribePrepared(m_conn.handle(), name.c_str()));
    // A description comes as a command's result: kept, not dropped as check() drops those.
    if (raw && PQresultStatus(raw) == PGRES_COMMAND_OK)
        return PgResult(raw);
    return m_conn.check(raw, "describe");
}

int PgStatement::columnCount()
{
    if (m_result)
        return PQnfields(m_result.get());
    const PgResult d = describe();
    return d ? PQnfields(d.get()) : 0;
}

QString PgStatement::columnName(int col)
{
    if (m_result)
        return QString::fromUtf8(PQfname(m_result.get(), col));
    const PgResult d = describe();
    return d ? QString::fromUtf8(PQfname(d.get(), col)) : QString();
}

qint64 PgStatement::int64(int col) const
{
    const std::string_view v = textUtf8(col);
    if (v.empty())
        return 0;
    qint64 out = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    if (r.ec == std::errc() && r.ptr == v.data() + v.size())
        return out;
    if (v == "t")
        return 1;
    if (v == "f")
        return 0;
    // A decimal (numeric sums, floats): truncated as SQLite's integer reading does.
    const double d = real(col);
    if (!std::isfinite(d))
        return 0;
    constexpr double limit = 9.2e18;   // within qint64, whose cast would overflow beyond
    return qint64(std::clamp(d, -limit, limit));
}

double PgStatement::real(int col) const
{
    const std::string_view v = textUtf8(col);
    if (v.empty())
        return 0;
    double out = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    if (r.ec == std::errc())
        return out;
    if (v == "t")
        return 1;
    if (v == "Infinity")
        return HUGE_VAL;
    if (v == "-Infinity")
        return -HUGE_VAL;
    return 0;
}

QByteArray PgStatement::blob(int col) const
{
    const std::string_view v = textUtf8(col);
    if (isNull(col))
        return QByteArray();
    if (v.size() >= 2 && v[0] == '\\' && v[1] == 'x')
        return QByteArray::fromHex(QByteArray::fromRawData(v.data() + 2, qsizetype(v.size() - 2)));
    return QByteArray(v.data(), qsizetype(v.size()));
}

} // namespace

std::string postgreSqlParameters(std::string_view sql, std::vector<int> *slots)
{
    // Walks the text outside quotes and comments; `emit(n)` is called for each parameter with
    // SQLite's number for it (a bare ? is one more than the highest so far).
    auto walk = [&sql](std::string *out, auto &&emit) {
        int highest = 0;
        for (std::size_t i = 0; i < sql.size(); ++i) {
            const char c = sql[i];
            std::size_t stop = i + 1;
            if (c == '\'' || c == '"') {
                const std::size_t end = sql.find(c, i + 1);
                stop = end == std::string_view::npos ? sql.size() : end + 1;
            } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
                const std::size_t end = sql.find('\n', i);
                stop = end == std::string_view::npos ? sql.size() : end;
            } else if (c == '?') {
                std::size_t j = i + 1;
                int n = 0;
                while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9' && n < 100000)
                    n = n * 10 + (sql[j++] - '0');
                if (j == i + 1)
                    n = highest + 1;
                highest = std::max(highest, n);
                emit(n);
                i = j - 1;
                continue;
            }
            if (out)
                out->append(sql.substr(i, stop - i));
            i = stop - 1;
        }
        return highest;
    };
    // PostgreSQL wants every number from $1 up to be used, so the numbers SQLite allows to skip
    // (?11 with no ?1) are closed up.
    std::vector<int> used;
    const int highest = walk(nullptr, [&used](int n) {
        if (used.size() < std::size_t(n))
            used.resize(std::size_t(n), 0);
        used[std::size_t(n - 1)] = 1;
    });
    int dense = 0;
    for (int &u : used)
        u = u ? ++dense : 0;
    std::string out;
    out.reserve(sql.size() + 16);
    walk(&out, [&out, &used](int n) {
        out += '$';
        out += std::to_string(used[std::size_t(n - 1)]);
    });
    used.resize(std::size_t(highest));
    if (slots)
        *slots = std::move(used);
    return out;
}

std::unique_ptr<ConnectionBackend> openPostgreSql(const QString &uri)
{
    return std::make_unique<PgConnection>(uri);
}

} // namespace telmora::server
