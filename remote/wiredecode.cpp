// Decoding of requests and answers. simdjson's on-demand parser walks the text once; tables go
// straight into the dataset through its typed setters.

#include "remote/wire.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasetloader.h"
#include "remote/records.h"
#include "remote/rowscanner.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace od = simdjson::ondemand;

namespace remote {

namespace {

QString fromUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QString jsonError(const simdjson::simdjson_error &e)
{
    return QStringLiteral("malformed JSON (") + QString::fromLatin1(simdjson::error_message(e.error())) + u')';
}

// The document being decoded on this thread: lets the row loader see how far into the text it is.
struct OpenDocument {
    od::document *doc = nullptr;
    const char *begin = nullptr;
    const char *end = nullptr;
};
thread_local OpenDocument tOpen;

struct OpenDocumentScope {
    OpenDocumentScope(od::document &doc, std::string_view text) { tOpen = {&doc, text.data(), text.data() + text.size()}; }
    ~OpenDocumentScope() { tOpen = {}; }
};

const char *textPosition()
{
    const char *loc = nullptr;
    if (!tOpen.doc || tOpen.doc->current_location().get(loc) != simdjson::SUCCESS)
        return nullptr;
    return loc;
}

[[noreturn]] void fail(const QString &where, const QString &what)
{
    throw WireError(where + u": " + what);
}

const char *typeWord(od::json_type t)
{
    switch (t) {
    case od::json_type::array: return "an array";
    case od::json_type::object: return "an object";
    case od::json_type::number: return "a number";
    case od::json_type::string: return "a string";
    case od::json_type::boolean: return "a boolean";
    case od::json_type::null: return "null";
    }
    return "?";
}

void expectType(od::value &v, od::json_type want, const QString &where, const char *wanted)
{
    const od::json_type t = v.type();
    if (t != want)
        fail(where, QStringLiteral("expected %1, got %2").arg(QLatin1String(wanted), QLatin1String(typeWord(t))));
}

qint64 readInteger(od::value &v, Kind k, const QString &where)
{
    expectType(v, od::json_type::number, where, "an integer");
    int64_t i = 0;
    if (v.get_int64().get(i) != simdjson::SUCCESS)
        fail(where, QStringLiteral("expected an integer"));
    if (k == Kind::Int32 && (i < INT32_MIN || i > INT32_MAX))
        fail(where, QString::number(i) + u" is out of the int32 range");
    return i;
}

QByteArray decodeBase64(std::string_view s, const QString &where)
{
    auto r = QByteArray::fromBase64Encoding(QByteArray::fromRawData(s.data(), qsizetype(s.size())),
                                            QByteArray::AbortOnBase64DecodingErrors);
    if (r.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        fail(where, QStringLiteral("invalid base64 data"));
    return std::move(r.decoded);
}

QJsonDocument parseSlice(std::string_view raw, const QString &where)
{
    QJsonParseError pe{};
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray(raw.data(), qsizetype(raw.size())), &pe);
    if (pe.error != QJsonParseError::NoError)
        fail(where, pe.errorString());
    return doc;
}

RecordPtr readRecord(od::value &v, Kind k, const char *recordClass, const QString &where)
{
    if (v.is_null())
        return nullptr;
    expectType(v, od::json_type::object, where, "a record object or null");
    std::string_view raw = simdjson::to_json_string(v);
    const QJsonDocument doc = parseSlice(raw, where);
    RecordPtr r;
    try {
        r = recordFromJson(doc.object());
    } catch (const RecordFormatError &e) {
        fail(where, e.message());
    }
    if (k == Kind::Record && recordClass && r
        && !r->typeName().endsWith(u'.' + QString::fromLatin1(recordClass)))
        fail(where, u"a " + r->typeName() + u" where a " + QString::fromLatin1(recordClass) + u" is declared");
    return r;
}

QByteArray readStream(od::value &v, const QString &where)
{
    expectType(v, od::json_type::object, where, "a stream object");
    od::object obj = v.get_object();
    qint64 size = -1;
    bool haveData = false;
    QByteArray data;
    for (od::field field : obj) {
        const std::string_view key = field.unescaped_key();
        od::value fv = field.value();
        if (key == "size") {
            size = readInteger(fv, Kind::Int64, where + u".size");
            if (size < 0 || size > maxStreamSize)
                fail(where, QStringLiteral("stream size %1 out of range").arg(size));
        } else if (key == "data") {
            expectType(fv, od::json_type::string, where + u".data", "a base64 string");
            data = decodeBase64(std::string_view(fv.get_string()), where + u".data");
            haveData = true;
        }
    }
    if (size < 0 || !haveData)
        fail(where, QStringLiteral("a stream needs \"size\" and \"data\""));
    if (data.size() != size)
        fail(where, QStringLiteral("stream data of %1 bytes, %2 announced").arg(data.size()).arg(size));
    return data;
}

QJsonArray readJsonArray(od::value &v, const QString &where)
{
    expectType(v, od::json_type::array, where, "an array");
    std::string_view raw = simdjson::to_json_string(v);
    return parseSlice(raw, where).array();
}

QList<FieldDef> readColumns(od::value &v, const QString &where)
{
    expectType(v, od::json_type::array, where, "an array of columns");
    QList<FieldDef> defs;
    int index = 0;
    for (od::value col : v.get_array()) {
        const QString cw = where + u'[' + QString::number(index++) + u']';
        if (defs.size() >= maxColumns)
            fail(where, QStringLiteral("more than %1 columns").arg(maxColumns));
        expectType(col, od::json_type::object, cw, "a column object");
        FieldDef def;
        bool haveName = false, haveType = false;
        for (od::field field : col.get_object()) {
            const std::string_view key = field.unescaped_key();
            od::value fv = field.value();
            if (key == "name") {
                expectType(fv, od::json_type::string, cw + u".name", "a string");
                def.name = fromUtf8(fv.get_string());
                haveName = true;
            } else if (key == "type") {
                expectType(fv, od::json_type::string, cw + u".type", "a string");
                const QString t = fromUtf8(fv.get_string());
                if (!fieldTypeFromName(t, &def.type))
                    fail(cw, u"unknown column type \"" + t + u'"');
                haveType = true;
            } else if (key == "size") {
                const qint64 s = readInteger(fv, Kind::Int64, cw + u".size");
                if (s < 0 || s > maxColumnSize)
                    fail(cw, QStringLiteral("column size %1 out of range").arg(s));
                def.size = int(s);
            }
        }
        if (!haveName || def.name.isEmpty() || !haveType)
            fail(cw, QStringLiteral("a column needs a non-empty \"name\" and a \"type\""));
        for (const FieldDef &d : std::as_const(defs))
            if (d.name.compare(def.name, Qt::CaseInsensitive) == 0)
                fail(cw, u"duplicate column \"" + def.name + u'"');
        defs.append(def);
    }
    if (defs.isEmpty())
        fail(where, QStringLiteral("a table needs at least one column"));
    return defs;
}

// Rows to reserve room for, of those the text from `from` to `end` is said to hold: every cell takes
// at least two bytes, which bounds the figure whatever the text claims, so a wrong one costs room,
// never more.
qint64 rowsTheTextCanHold(qint64 rows, const char *from, const char *end, int columns)
{
    const qint64 bound = (end - from) / (2 * qint64(columns)) + 1;
    return std::min({rows, bound, qint64(INT32_MAX / 2)});
}

// Growing 40 columns one row at a time costs more than the parse; the first row's length in the text
// (from rowsStart to afterFirst) gives an estimate of the row count.
void reserveFromFirstRow(DataSetLoader &load, const char *rowsStart, const char *afterFirst, const char *end,
                         int columns)
{
    if (!rowsStart || !afterFirst || afterFirst <= rowsStart || afterFirst > end)
        return;
    const qint64 remaining = end - afterFirst;
    const qint64 firstRowBytes = afterFirst - rowsStart;
    const qint64 estimate = remaining / firstRowBytes + remaining / firstRowBytes / 8 + 16;
    load.reserve(size_t(rowsTheTextCanHold(estimate, afterFirst, end, columns)) + 1);
}
void reserveFromFirstRow(DataSetLoader &load, const char *rowsStart, int columns)
{
    reserveFromFirstRow(load, rowsStart, textPosition(), tOpen.end, columns);
}

#if defined(__SANITIZE_ADDRESS__)
#define TELMORA_EXACT_BOUNDS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define TELMORA_EXACT_BOUNDS 1
#endif
#endif

// The text as simdjson reads it: it may read SIMDJSON_PADDING bytes past the end. When those bytes
// lie on the same memory page the text is read where it is; otherwise (and under the address
// sanitizer, which would see the read past the end) it is copied into a padded buffer.
class PaddedText
{
public:
    explicit PaddedText(std::string_view json)
    {
#ifndef TELMORA_EXACT_BOUNDS
        static const auto pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
        const auto last = reinterpret_cast<uintptr_t>(json.data() + json.size() - 1);
        if (!json.empty() && last % pageSize + simdjson::SIMDJSON_PADDING < pageSize) {
            m_view = simdjson::padded_string_view(json.data(), json.size(), json.size() + simdjson::SIMDJSON_PADDING);
            return;
        }
#endif
        m_copy = simdjson::padded_string(json);
        m_view = simdjson::padded_string_view(m_copy.data(), m_copy.size(), m_copy.size() + simdjson::SIMDJSON_PADDING);
    }
    const simdjson::padded_string_view &view() const { return m_view; }

private:
    simdjson::padded_string m_copy;
    simdjson::padded_string_view m_view;
};

// Buffers a thread keeps between answers serve texts up to this size; larger ones are given back.
constexpr size_t keptTextBytes = size_t(64) << 20;

// A parser per thread, reused: its buffers (about five bytes per byte of text) would otherwise be
// allocated and faulted in again for every answer.
class ParserLease
{
public:
    ParserLease() : m_parser(tParser ? std::move(tParser) : std::make_unique<od::parser>()) {}
    ~ParserLease()
    {
        if (m_parser->capacity() <= keptTextBytes)
            tParser = std::move(m_parser);
    }
    od::parser &operator*() { return *m_parser; }

private:
    static thread_local std::unique_ptr<od::parser> tParser;
    std::unique_ptr<od::parser> m_parser;
};
thread_local std::unique_ptr<od::parser> ParserLease::tParser;

// The cells of one row, checked against the columns' kinds, into a loader.
class RowReader
{
public:
    RowReader(const QList<FieldDef> &defs, const QString &where) : m_defs(defs), m_where(where)
    {
        m_types.reserve(size_t(defs.size()));
        for (const FieldDef &d : defs)
            m_types.push_back(d.type);
    }

    // Where the cell being read lies, for messages.
    QString cellWhere(int r) const
    {
        const int n = int(m_types.size());
        return m_where + QStringLiteral("[%1], column %2").arg(r).arg(m_c < n ? m_defs[m_c].name : QString::number(m_c));
    }

    void read(od::value &rowValue, DataSetLoader &load, int r)
    {
        const int n = int(m_types.size());
        m_c = 0;
        if (r == INT32_MAX / 2)
            fail(m_where, QStringLiteral("more than %1 rows").arg(r));
        od::array row;
        if (const auto err = rowValue.get_array().get(row); err == simdjson::INCORRECT_TYPE)
            fail(m_where + QStringLiteral("[%1]").arg(r), QStringLiteral("a row must be an array"));
        else if (err)
            throw simdjson::simdjson_error(err);
        load.beginRow();
        int &c = m_c;
        for (od::value cell : row) {
            if (c >= n)
                fail(m_where + QStringLiteral("[%1]").arg(r), QStringLiteral("more than %1 cells").arg(n));
            if (cell.is_null()) {
                load.putNull(c++);
                continue;
            }
            switch (m_types[size_t(c)]) {
            case FieldType::Int32:
            case FieldType::Int64: {
                int64_t i = 0;
                if (cell.get_int64().get(i) != simdjson::SUCCESS)
                    fail(cellWhere(r), QStringLiteral("expected an integer"));
                if (!fitsColumn(m_types[size_t(c)], qint64(i)))
                    fail(cellWhere(r), QString::number(i) + u" is out of the int32 range");
                load.putInt(c, i);
                break;
            }
            case FieldType::Float:
            case FieldType::Currency:
            case FieldType::Date:
            case FieldType::DateTime: {
                double d = 0;
                if (cell.get_double().get(d) != simdjson::SUCCESS)
                    fail(cellWhere(r), QStringLiteral("expected a number"));
                if (!std::isfinite(d))
                    fail(cellWhere(r), QStringLiteral("%1 is not a finite number").arg(d));
                if (!fitsColumn(m_types[size_t(c)], d))
                    fail(cellWhere(r), QStringLiteral("day number %1 is outside the years 1 to 9999").arg(d));
                load.putDouble(c, d);
                break;
            }
            case FieldType::Text:
            case FieldType::Memo:
                load.putText(c, textOf(cell, r));
                break;
            case FieldType::Bool: {
                bool b = false;
                if (cell.get_bool().get(b) != simdjson::SUCCESS)
                    fail(cellWhere(r), QStringLiteral("expected true or false"));
                load.putInt(c, b);
                break;
            }
            case FieldType::Blob: {
                std::string_view s;
                if (cell.get_string().get(s) != simdjson::SUCCESS)
                    fail(cellWhere(r), QStringLiteral("expected a base64 string"));
                load.putBlob(c, decodeBase64(s, cellWhere(r)));
                break;
            }
            }
            ++c;
        }
        if (c != n)
            fail(m_where + QStringLiteral("[%1]").arg(r), QStringLiteral("%1 cells for %2 columns").arg(c).arg(n));
        load.endRow();
    }

private:
    static bool hasBackslash(std::string_view s)
    {
        constexpr quint64 ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
        size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            quint64 w;
            std::memcpy(&w, s.data() + i, 8);
            w ^= ones * '\\';
            if ((w - ones) & ~w & highs)
                return true;
        }
        for (; i < s.size(); ++i)
            if (s[i] == '\\')
                return true;
        return false;
    }

    // A string cell's text. Without escapes it is read where it lies (stage one has checked its
    // UTF-8); otherwise simdjson unescapes it into its buffer.
    std::string_view textOf(od::value &cell, int r)
    {
        const std::string_view token = cell.raw_json_token();
        if (token.size() >= 2 && token.front() == '"') {
            size_t end = token.size() - 1;
            while (end > 0 && token[end] != '"')
                --end; // spaces before the next token
            const std::string_view inner = token.substr(1, end - 1);
            if (end > 0 && !hasBackslash(inner))
                return inner;
        }
        std::string_view s;
        if (cell.get_string().get(s) != simdjson::SUCCESS)
            fail(cellWhere(r), QStringLiteral("expected a string"));
        return s;
    }

    const QList<FieldDef> &m_defs;
    const QString &m_where;
    std::vector<FieldType> m_types;
    int m_c = 0;
};

thread_local int tTwoThreadTables = 0;
std::atomic<bool> gTwoThreads{true};
// The share of the rows' text that the decoding thread loads itself. Tuned after every table split
// between two threads from how long each worked, so that they finish together even on a machine
// where one of them runs slower.
std::atomic<double> gFirstShare{0.5};

// Reserves the columns for a table whose answer gives its row count, within what the text can hold.
void reserveForCount(DataSetLoader &load, qint64 count, const char *rowsStart, int columns)
{
    if (count <= 0 || !rowsStart || !tOpen.end || tOpen.end <= rowsStart)
        return;
    load.reserve(size_t(rowsTheTextCanHold(count, rowsStart, tOpen.end, columns)));
}

// A large table is loaded by two threads. The rows from the split on are copied for a second thread,
// which parses and loads them into a dataset of its own; the decoding thread loads the rows before
// the split, hands its loader over and passes over the rest while the second thread appends its
// rows there, column by column, then takes whatever columns are left to append. The split is the
// first row start found past the decoding thread's share of the text (half of it at first, then
// tuned to how fast each thread worked); the decoding thread hands over only when one of its rows
// starts exactly there. Whatever goes wrong on the second thread - malformed text, a bad cell, a
// split inside a text - its rows are left to the decoding thread, so every answer decodes, and
// every error reads, as it would with one thread.
//
// Rows read by RowScanner (scanRows) are split the same way, except that the second thread scans
// its rows where they lie, up to the rows' closing bracket.
class SecondHalf
{
public:
    static constexpr qint64 minBytes = qint64(2) << 20;

    // Null when the rows are too few to be worth a thread, when the text after them does not end in
    // a closing bracket that the second thread's parse can stop at, or when no row start follows
    // the decoding thread's share.
    static std::unique_ptr<SecondHalf> start(const char *rowsStart, const QList<FieldDef> &defs, const QString &where)
    {
        if (!worthAThread(rowsStart, tOpen.end))
            return nullptr;
        // The answer ends in the closing brackets of the table and its enclosing values; the second
        // thread's text ends at the last of them (its parse stops where the rows array closes).
        const char *last = tOpen.end;
        const char *limit = tOpen.end - std::min<qint64>(tOpen.end - rowsStart, 4096);
        while (last > limit && last[-1] != ']')
            --last;
        if (last == limit)
            return nullptr;
        return launchAt(rowsStart, last, nullptr, defs, where);
    }

    // For rows that RowScanner reads from rowsStart (their '[') to rowsEnd (past their ']'), in a text
    // that ends at textEnd.
    static std::unique_ptr<SecondHalf> startScan(const char *rowsStart, const char *rowsEnd, const char *textEnd,
                                                 const QList<FieldDef> &defs, const QString &where)
    {
        if (!worthAThread(rowsStart, rowsEnd))
            return nullptr;
        return launchAt(rowsStart, rowsEnd, textEnd, defs, where);
    }

    ~SecondHalf()
    {
        {
            std::lock_guard lock(m_mutex);
            m_cancel.store(true, std::memory_order_relaxed);
        }
        m_handed.notify_one();
        if (m_started)
            m_done.wait();
    }

    // Where the second thread's rows start, if a row starts there at all.
    const char *split() const { return m_split; }
    // Scanned rows: just past the rows' closing bracket, once handOver() has said yes.
    const char *rowsEnd() const { return m_rowsEnd; }

    // At the row that starts at split(): once the second thread has loaded the rows from there, it
    // appends them to load while the caller goes on without touching load until join(). False when
    // the rows are left to the decoding thread.
    bool handOver(DataSetLoader &load)
    {
        m_splitAt = Clock::now();
        m_loadedSignal.wait();
        if (!m_loaded)
            return false;
        try {
            load.checkAppend(m_part);
        } catch (const std::invalid_argument &) {
            return false;
        }
        {
            std::lock_guard lock(m_mutex);
            m_target = &load;
        }
        m_handedAt = Clock::now();
        m_handed.notify_one();
        ++tTwoThreadTables;
        return true;
    }

    // Appends the columns the second thread has not taken yet, waits for the rest and ends the
    // append; rethrows what the appending threw (memory running out).
    void join(DataSetLoader &load)
    {
        appendColumns(load);
        const Clock::time_point appended = Clock::now();
        m_started = false;
        m_done.get();
        load.endAppend(m_part);
        retune(appended);
    }

private:
    using Clock = std::chrono::steady_clock;

    SecondHalf(const char *rowsStart, const char *split, const char *last, const char *scanEnd,
               const QList<FieldDef> &defs, const QString &where)
        : m_rowsStart(rowsStart), m_split(split), m_last(last), m_scanEnd(scanEnd), m_defs(defs), m_where(where)
    {
        m_part.setFields(defs);
        m_loadedSignal = m_loadedPromise.get_future();
    }

    static bool worthAThread(const char *rowsStart, const char *end)
    {
        return gTwoThreads.load(std::memory_order_relaxed) && rowsStart && end && end - rowsStart >= minBytes
               && *rowsStart == '[' && std::thread::hardware_concurrency() >= 2;
    }

    // The second thread's rows start at the first row start past the decoding thread's share of
    // the text from rowsStart to last. scanEnd: null for the parsed copy, else the text's end.
    static std::unique_ptr<SecondHalf> launchAt(const char *rowsStart, const char *last, const char *scanEnd,
                                                const QList<FieldDef> &defs, const QString &where)
    {
        const char *split = rowStartAfter(rowsStart + qint64(double(last - rowsStart) * gFirstShare.load()), last);
        if (!split)
            return nullptr;
        std::unique_ptr<SecondHalf> half(new SecondHalf(rowsStart, split, last, scanEnd, defs, where));
        if (!half->launch())
            return nullptr;
        return half;
    }

    // The first row that starts at or after from: after a row's closing bracket, a comma and an
    // opening bracket. It may lie inside a text; the decoding thread checks that a row starts there.
    static const char *rowStartAfter(const char *from, const char *last)
    {
        const char *end = std::min(last, from + (qint64(1) << 20));
        auto space = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
        for (const char *p = from; p < end; ++p) {
            p = static_cast<const char *>(std::memchr(p, ']', size_t(end - p)));
            if (!p)
                return nullptr;
            const char *q = p + 1;
            while (q < end && space(*q))
                ++q;
            if (q >= end || *q != ',')
                continue;
            ++q;
            while (q < end && space(*q))
                ++q;
            if (q < end && *q == '[')
                return q;
        }
        return nullptr;
    }

    // Starts the second thread; false when it is busy with another answer's table.
    bool launch()
    {
        auto task = std::make_shared<std::packaged_task<void()>>([this] { run(); });
        m_done = task->get_future();
        m_started = pool().tryStart([task] { (*task)(); });
        return m_started;
    }

    // One thread kept for the whole run, so its parser's buffers are reused.
    static QThreadPool &pool()
    {
        struct KeptThread : QThreadPool {
            KeptThread()
            {
                setMaxThreadCount(1);
                setExpiryTimeout(-1);
            }
        };
        static KeptThread p;
        return p;
    }

    // Each thread's working time, waits left out, against the share it had: the next table's share
    // is moved halfway towards the one that would have had them finish together.
    void retune(Clock::time_point appended) const
    {
        using ms = std::chrono::duration<double, std::milli>;
        const double first = ms(m_splitAt - m_startedAt).count() + ms(appended - m_handedAt).count();
        const double second = ms(m_loadedAt - m_startedAt).count()
                              + ms(m_appendedAt - std::max(m_loadedAt, m_handedAt)).count();
        if (first <= 0 || second <= 0)
            return;
        const double share = double(m_split - m_rowsStart) / double(m_last - m_rowsStart);
        const double firstRate = share / first, secondRate = (1 - share) / second;
        const double balanced = firstRate / (firstRate + secondRate);
        gFirstShare.store(std::clamp(0.5 * share + 0.5 * balanced, 0.3, 0.7), std::memory_order_relaxed);
    }

    void run()
    {
        if (m_scanEnd)
            scanPart();
        else
            loadPart();
        m_loadedAt = Clock::now();
        m_loadedPromise.set_value();
        if (!m_loaded)
            return;
        DataSetLoader *target = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_handed.wait(lock, [this] { return m_target || m_cancel.load(std::memory_order_relaxed); });
            target = m_target;
        }
        if (!target)
            return;
        appendColumns(*target);
        m_appendedAt = Clock::now();
    }

    // Both threads take columns to append in turn until none is left.
    void appendColumns(DataSetLoader &load)
    {
        const size_t n = m_defs.size();
        for (size_t f; (f = m_nextColumn.fetch_add(1, std::memory_order_relaxed)) < n;)
            load.appendColumn(m_part, f);
    }

    // The rows from the split on, copied behind an opening bracket so that they parse as one array
    // (its closing bracket is the rows' own), into a buffer the thread keeps for texts up to 64 MB,
    // with room for wholeRows bytes of rows, so that the split may move.
    class RowsCopy
    {
    public:
        RowsCopy(const char *split, const char *last, size_t wholeRows)
        {
            const size_t length = 1 + size_t(last - split);
            const size_t need = length + simdjson::SIMDJSON_PADDING;
            if (tCapacity < need) {
                tBuffer.reset();
                tCapacity = 0;
                const size_t capacity = std::max(need, wholeRows + simdjson::SIMDJSON_PADDING);
                tBuffer.reset(new char[capacity]);
                tCapacity = capacity;
            }
            tBuffer[0] = '[';
            std::memcpy(tBuffer.get() + 1, split, length - 1);
            std::memset(tBuffer.get() + length, 0, simdjson::SIMDJSON_PADDING);
            m_view = simdjson::padded_string_view(tBuffer.get(), length, tCapacity);
        }
        ~RowsCopy()
        {
            if (tCapacity > keptTextBytes) {
                tBuffer.reset();
                tCapacity = 0;
            }
        }
        const simdjson::padded_string_view &view() const { return m_view; }

    private:
        static thread_local std::unique_ptr<char[]> tBuffer;
        static thread_local size_t tCapacity;
        simdjson::padded_string_view m_view;
    };

    void loadPart()
    {
        try {
            // The copy and the parser are sized for all the rows, so that the split moving does not
            // grow them.
            const size_t wholeRows = size_t(m_last - m_rowsStart) + 1;
            const RowsCopy copy(m_split, m_last, wholeRows);
            const simdjson::padded_string_view &rows = copy.view();
            ParserLease parser;
            if ((*parser).capacity() < wholeRows && (*parser).allocate(wholeRows) != simdjson::SUCCESS)
                return; // out of memory: the decoding thread loads the rows
            od::document doc = (*parser).iterate(rows);
            OpenDocumentScope scope(doc, std::string_view(rows.data(), rows.length()));
            DataSetLoader load(m_part);
            RowReader reader(m_defs, m_where);
            int r = -1;
            for (od::value rowValue : doc.get_array()) {
                ++r;
                if (m_cancel.load(std::memory_order_relaxed))
                    return;
                reader.read(rowValue, load, r);
                if (r == 0)
                    reserveFromFirstRow(load, rows.data(), int(m_defs.size()));
            }
            load.finishKeepingRoom();
            m_loaded = r >= 0;
        } catch (...) {
            m_loaded = false;
        }
    }

    // The rows from the split on, read where they lie up to the rows' closing bracket.
    void scanPart()
    {
        try {
            if (!RowScanner::validUtf8(m_split, m_last))
                return;
            DataSetLoader load(m_part);
            RowScanner scanner(m_defs, m_scanEnd);
            const char *p = m_split;
            for (qint64 r = 0;; ++r) {
                if (m_cancel.load(std::memory_order_relaxed) || r == INT32_MAX / 2)
                    return;
                const char *rowStart = p;
                if (!scanner.row(p, load))
                    return;
                if (r == 0)
                    reserveFromFirstRow(load, rowStart, p, m_last, int(m_defs.size()));
                const RowScanner::Next next = scanner.next(p);
                if (next == RowScanner::Next::End) {
                    m_rowsEnd = p;
                    break;
                }
                if (next != RowScanner::Next::Row)
                    return;
            }
            load.finishKeepingRoom();
            m_loaded = true;
        } catch (...) {
            m_loaded = false;
        }
    }

    const char *m_rowsStart;
    const char *m_split;
    const char *m_last;
    const char *m_scanEnd;
    const char *m_rowsEnd = nullptr;
    const QList<FieldDef> &m_defs;
    const QString &m_where;
    const Clock::time_point m_startedAt = Clock::now();
    Clock::time_point m_splitAt, m_handedAt, m_loadedAt, m_appendedAt;
    ClientDataSet m_part;
    std::atomic<bool> m_cancel{false};
    std::atomic<size_t> m_nextColumn{0};
    bool m_loaded = false;
    bool m_started = false;
    std::promise<void> m_loadedPromise;
    std::future<void> m_loadedSignal;
    std::mutex m_mutex;
    std::condition_variable m_handed;
    DataSetLoader *m_target = nullptr;
    std::future<void> m_done;
};

thread_local std::unique_ptr<char[]> SecondHalf::RowsCopy::tBuffer;
thread_local size_t SecondHalf::RowsCopy::tCapacity = 0;

thread_local int tScannedTables = 0;
std::atomic<bool> gScanRows{true};

// A large answer whose first table's rows are left out of the text that simdjson parses: that text
// is the answer up to the rows' opening bracket, "[]", and the answer from the rows' closing bracket
// on, so it reads as the answer would with no rows. When the walk over it comes to that empty array,
// as the rows of a table, RowScanner reads the rows from the answer itself. See decodeAnswer.
struct Splice {
    static constexpr size_t maxHead = size_t(1) << 20, maxTail = size_t(64) << 10;

    // Where the answer is cut; false when it holds no rows to leave out. The rows are taken to
    // start at the first "rows":[ and to end at the last ]] (the last row's bracket and theirs);
    // the walk checks both.
    bool cut(std::string_view body)
    {
        const size_t open = body.substr(0, std::min(body.size(), maxHead)).find("\"rows\":[");
        if (open == std::string_view::npos)
            return false;
        const size_t rowsAt = open + 7;
        const size_t tailFrom = std::max(rowsAt + 1, body.size() - std::min(body.size(), maxTail));
        const size_t close = body.substr(tailFrom).rfind("]]");
        if (close == std::string_view::npos)
            return false;
        const size_t rowsEndAt = tailFrom + close + 2;
        text.reserve(rowsAt + 2 + (body.size() - rowsEndAt));
        text.append(body.substr(0, rowsAt)).append("[]").append(body.substr(rowsEndAt));
        offset = ptrdiff_t(rowsAt);
        rowsStart = body.data() + rowsAt;
        rowsEnd = body.data() + rowsEndAt;
        textEnd = body.data() + body.size();
        return true;
    }

    std::string text;            // what simdjson parses
    ptrdiff_t offset = -1;       // of the empty array standing for the rows, in text
    const char *rowsStart = nullptr, *rowsEnd = nullptr, *textEnd = nullptr; // in the answer
    bool used = false;
};
thread_local Splice *tSplice = nullptr;

// The scanner gave up on the rows: the answer is decoded again the whole way.
struct ScanRefused {};

// The rows of the spliced table, read from rowsStart (their '[') to rowsEnd (just past their ']') by
// RowScanner, on two threads for a large table. False when the scanner gives up, or when the rows
// do not end where the splice said.
bool scanRows(const QList<FieldDef> &defs, ClientDataSet &ds, const QString &where, qint64 count, const Splice &at)
{
    const int n = int(defs.size());
    DataSetLoader load(ds);
    if (count > 0)
        load.reserve(size_t(rowsTheTextCanHold(count, at.rowsStart, at.textEnd, n)));
    RowScanner scanner(defs, at.textEnd);
    std::unique_ptr<SecondHalf> half = SecondHalf::startScan(at.rowsStart, at.rowsEnd, at.textEnd, defs, where);
    // The scanner reads texts as they lie: their UTF-8 is checked first, for each thread's share.
    const char *checked = half ? half->split() : at.rowsEnd;
    if (!RowScanner::validUtf8(at.rowsStart, checked))
        return false;
    const char *p = at.rowsStart + 1;
    const char *end = p < at.textEnd && *p == ']' ? p + 1 : nullptr;
    bool handedOver = false;
    for (qint64 r = 0; !end; ++r) {
        if (half && p >= half->split()) {
            handedOver = p == half->split() && half->handOver(load);
            if (handedOver) {
                end = half->rowsEnd();
                break;
            }
            half.reset();
            if (!RowScanner::validUtf8(checked, at.rowsEnd))
                return false;
        }
        const char *rowStart = p;
        if (r == INT32_MAX / 2 || !scanner.row(p, load))
            return false;
        if (r == 0 && count < 0)
            reserveFromFirstRow(load, rowStart, p, at.rowsEnd, n);
        const RowScanner::Next next = scanner.next(p);
        if (next == RowScanner::Next::End)
            end = p;
        else if (next != RowScanner::Next::Row)
            return false;
    }
    if (handedOver)
        half->join(load);
    half.reset();
    if (end != at.rowsEnd)
        return false;
    load.finish();
    ++tScannedTables;
    return true;
}

// count: the rows the answer announces, or -1.
void readRows(od::value &v, const QList<FieldDef> &defs, ClientDataSet &ds, const QString &where, qint64 count)
{
    expectType(v, od::json_type::array, where, "an array of rows");
    const int n = int(defs.size());
    const char *rowsStart = textPosition();
    if (Splice *splice = tSplice; splice && !splice->used && rowsStart && rowsStart - tOpen.begin == splice->offset) {
        splice->used = true;
        for (od::value row : v.get_array())
            (void)row; // the empty array standing for the rows
        if (!scanRows(defs, ds, where, count, *splice))
            throw ScanRefused{};
        return;
    }
    RowReader reader(defs, where);
    DataSetLoader load(ds);
    int r = -1;
    if (count >= 0)
        reserveForCount(load, count, rowsStart, n);
    std::unique_ptr<SecondHalf> half = SecondHalf::start(rowsStart, defs, where);
    bool handedOver = false;
    try {
        for (od::value rowValue : v.get_array()) {
            ++r;
            if (handedOver)
                continue; // loaded by the second thread; the walk only passes over them
            if (const char *at = half ? textPosition() : nullptr; at && at >= half->split()) {
                handedOver = at == half->split() && half->handOver(load);
                if (handedOver)
                    continue;
                half.reset();
            }
            reader.read(rowValue, load, r);
            if (r == 0 && count < 0)
                reserveFromFirstRow(load, rowsStart, n);
        }
    } catch (const simdjson::simdjson_error &e) {
        fail(r < 0 ? where : reader.cellWhere(r), jsonError(e));
    }
    if (handedOver)
        half->join(load);
    half.reset(); // a split past these rows: the second thread's rows are not this table's
    load.finish();
}

DataSetPtr readTable(od::value &v, const QString &where, ClientDataSet *into = nullptr)
{
    expectType(v, od::json_type::object, where, "a table object");
    DataSetPtr owned;
    ClientDataSet *ds = into;
    if (!ds) {
        owned = std::make_unique<ClientDataSet>();
        ds = owned.get();
    }
    QList<FieldDef> defs;
    bool haveRows = false;
    qint64 count = -1;
    for (od::field field : v.get_object()) {
        const std::string_view key = field.unescaped_key();
        od::value fv = field.value();
        if (key == "columns") {
            if (!defs.isEmpty())
                fail(where, QStringLiteral("\"columns\" given twice"));
            defs = readColumns(fv, where + u".columns");
            ds->setFields(defs);
        } else if (key == "rows") {
            if (defs.isEmpty())
                fail(where, QStringLiteral("\"columns\" must come before \"rows\""));
            if (haveRows)
                fail(where, QStringLiteral("\"rows\" given twice"));
            readRows(fv, defs, *ds, where + u".rows", count);
            haveRows = true;
        } else if (key == "count") {
            if (haveRows || count >= 0)
                fail(where, QStringLiteral("\"count\" must come once, before \"rows\""));
            count = readInteger(fv, Kind::Int64, where + u".count");
            if (count < 0)
                fail(where + u".count", QStringLiteral("a row count cannot be negative"));
        }
    }
    if (defs.isEmpty() || !haveRows)
        fail(where, QStringLiteral("a table needs \"columns\" and \"rows\""));
    if (count >= 0 && count != ds->rowCount())
        fail(where, QStringLiteral("\"count\" gives %1 rows, the table has %2").arg(count).arg(ds->rowCount()));
    return owned;
}

Value readValue(od::value &v, Kind k, const char *recordClass, const QString &where)
{
    switch (k) {
    case Kind::None:
        return std::monostate{};
    case Kind::Text: {
        expectType(v, od::json_type::string, where, "a string");
        return fromUtf8(v.get_string());
    }
    case Kind::Int32:
    case Kind::Int64:
        return readInteger(v, k, where);
    case Kind::Double:
        expectType(v, od::json_type::number, where, "a number");
        return double(v.get_double());
    case Kind::Bool:
        expectType(v, od::json_type::boolean, where, "true or false");
        return bool(v.get_bool());
    case Kind::Record:
    case Kind::Object:
        return readRecord(v, k, recordClass, where);
    case Kind::Callback:
        // Only the presence of a callback travels: true, or null for none.
        if (v.is_null())
            return std::monostate{};
        expectType(v, od::json_type::boolean, where, "true or null");
        return bool(v.get_bool());
    case Kind::Table:
    case Kind::DataPacket:
        return readTable(v, where);
    case Kind::Stream:
        return readStream(v, where);
    case Kind::JsonArray:
        return readJsonArray(v, where);
    }
    return std::monostate{};
}

QString ordinalWhere(const MethodInfo &m, std::size_t i)
{
    if (i < m.params.size())
        return QString::fromLatin1(m.name) + u'.' + QString::fromLatin1(m.params[i].name);
    return QString::fromLatin1(m.name) + u" result";
}

bool atEnd(od::document &doc)
{
    const char *loc = nullptr;
    return doc.current_location().get(loc) == simdjson::OUT_OF_BOUNDS;
}

// Runs body over the top-level object of json; malformed JSON becomes a WireError.
template <class F> void walkDocument(std::string_view json, const QString &where, F &&body)
{
    const PaddedText padded(json);
    ParserLease parser;
    try {
        od::document doc = (*parser).iterate(padded.view());
        OpenDocumentScope scope(doc, padded.view());
        const od::json_type top = doc.type();
        if (top != od::json_type::object)
            fail(where, QStringLiteral("expected a JSON object"));
        od::object obj = doc.get_object();
        body(obj);
        if (!atEnd(doc))
            fail(where, QStringLiteral("trailing content after the JSON object"));
    } catch (const simdjson::simdjson_error &e) {
        fail(where, jsonError(e));
    }
}

} // namespace

void setTwoThreadDecode(bool on)
{
    gTwoThreads.store(on, std::memory_order_relaxed);
}

int twoThreadTables()
{
    return tTwoThreadTables;
}

void setScannedRows(bool on)
{
    gScanRows.store(on, std::memory_order_relaxed);
}

int scannedTables()
{
    return tScannedTables;
}

namespace {

Answer decodeWholeAnswer(const MethodInfo &m, std::string_view body)
{
    Answer answer;
    const std::size_t n = m.params.size();
    bool haveResult = false;
    bool haveError = false;
    walkDocument(body, QString::fromLatin1(m.name) + u" answer", [&](od::object &obj) {
        for (od::field field : obj) {
            const std::string_view key = field.unescaped_key();
            od::value v = field.value();
            if (key == "result") {
                expectType(v, od::json_type::array, QString::fromLatin1(m.name) + u" answer", "a result array");
                answer.values.clear();
                answer.values.reserve(n + 1);
                std::size_t i = 0;
                for (od::value item : v.get_array()) {
                    if (i > n)
                        fail(QString::fromLatin1(m.name) + u" answer",
                             QStringLiteral("more than %1 result values").arg(n + 1));
                    if (i < n && !m.params[i].out) {
                        // Skipped values are not parsed; a null is what the protocol sends.
                        if (!item.is_null())
                            fail(ordinalWhere(m, i), QStringLiteral("an in parameter's slot must be null"));
                        answer.values.emplace_back(std::monostate{});
                    } else if (i < n) {
                        answer.values.push_back(readValue(item, m.params[i].kind, nullptr, ordinalWhere(m, i)));
                    } else {
                        answer.values.push_back(readValue(item, m.result, m.recordClass, ordinalWhere(m, i)));
                    }
                    ++i;
                }
                if (i != n + 1)
                    fail(QString::fromLatin1(m.name) + u" answer",
                         QStringLiteral("%1 result values, %2 expected").arg(i).arg(n + 1));
                haveResult = true;
            } else if (key == "callbacks") {
                const QJsonArray a = readJsonArray(v, QString::fromLatin1(m.name) + u" callbacks");
                for (const QJsonValue &cv : a)
                    answer.callbacks.push_back(cv);
            } else if (key == "error") {
                expectType(v, od::json_type::string, QString::fromLatin1(m.name) + u" answer", "an error text");
                haveError = true;
            }
        }
    });
    if (haveError && !haveResult)
        throw ServerError(decodeError(body, 200));
    if (!haveResult)
        throw WireError(QString::fromLatin1(m.name) + u" answer: no \"result\" member");
    return answer;
}

} // namespace

// A large answer is first decoded spliced, its first table's rows read by RowScanner, which is about
// twice as fast as simdjson's walk and needs no first stage over them. Whenever that does not
// come out (the scanner gives up on a row, the cut was not where the rows are, any error at all),
// the answer is decoded again the whole way, which gives every result and message.
Answer decodeAnswer(const MethodInfo &m, std::string_view body)
{
    if (gScanRows.load(std::memory_order_relaxed) && body.size() >= size_t(SecondHalf::minBytes)) {
        Splice splice;
        if (splice.cut(body)) {
            struct Scope {
                explicit Scope(Splice &s) { tSplice = &s; }
                ~Scope() { tSplice = nullptr; }
            } scope(splice);
            try {
                Answer answer = decodeWholeAnswer(m, splice.text);
                if (splice.used)
                    return answer;
            } catch (...) {
            }
        }
    }
    return decodeWholeAnswer(m, body);
}

std::vector<Value> decodeRequest(const MethodInfo &m, std::string_view body)
{
    std::vector<Value> args;
    const std::size_t n = m.params.size();
    bool haveParams = false;
    walkDocument(body, QString::fromLatin1(m.name) + u" request", [&](od::object &obj) {
        for (od::field field : obj) {
            const std::string_view key = field.unescaped_key();
            od::value v = field.value();
            if (key != "_parameters")
                continue;
            expectType(v, od::json_type::array, QString::fromLatin1(m.name) + u" request", "a parameter array");
            args.clear();
            args.reserve(n);
            std::size_t i = 0;
            for (od::value item : v.get_array()) {
                if (i >= n)
                    fail(QString::fromLatin1(m.name),
                         QStringLiteral("more than %1 parameters").arg(n));
                if (m.params[i].out) {
                    // Skipped values are not parsed; a null is what the protocol sends.
                    if (!item.is_null())
                        fail(ordinalWhere(m, i), QStringLiteral("an out parameter is sent as null"));
                    args.emplace_back(std::monostate{});
                }
                else
                    args.push_back(readValue(item, m.params[i].kind, "TSonucBilgisi", ordinalWhere(m, i)));
                ++i;
            }
            if (i != n)
                fail(QString::fromLatin1(m.name), QStringLiteral("%1 parameters, %2 expected").arg(i).arg(n));
            haveParams = true;
        }
    });
    if (!haveParams)
        throw WireError(QString::fromLatin1(m.name) + u" request: no \"_parameters\" member");
    return args;
}

void decodeDataSet(std::string_view json, ClientDataSet &ds)
{
    const PaddedText padded(json);
    ParserLease parser;
    const QString where = QStringLiteral("table");
    try {
        od::document doc = (*parser).iterate(padded.view());
        OpenDocumentScope scope(doc, padded.view());
        od::value v = doc.get_value();
        readTable(v, where, &ds);
        if (!atEnd(doc))
            fail(where, QStringLiteral("trailing content after the table"));
    } catch (const simdjson::simdjson_error &e) {
        fail(where, jsonError(e));
    }
}

} // namespace remote
