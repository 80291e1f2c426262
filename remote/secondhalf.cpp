#include "remote/secondhalf.h"

#include "platform/dataset/datasetloader.h"
#include "remote/jsontext.h"
#include "remote/rowreader.h"
#include "remote/rowscanner.h"
#include "remote/wire.h"

#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <thread>

namespace remote {

namespace {

thread_local int tTwoThreadTables = 0;
std::atomic<bool> gTwoThreads{true};
// The share of the rows' text that the decoding thread loads itself. Tuned after every table split
// between two threads from how long each worked, so that they finish together even on a machine
// where one of them runs slower.
std::atomic<double> gFirstShare{0.5};

bool worthAThread(const char *rowsStart, const char *end)
{
    return gTwoThreads.load(std::memory_order_relaxed) && rowsStart && end
           && end - rowsStart >= SecondHalf::minBytes && *rowsStart == '['
           && std::thread::hardware_concurrency() >= 2;
}

// The first row that starts at or after from: after a row's closing bracket, a comma and an
// opening bracket. It may lie inside a text; the decoding thread checks that a row starts there.
const char *rowStartAfter(const char *from, const char *last)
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

// One thread kept for the whole run, so its parser's buffers are reused.
QThreadPool &pool()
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

thread_local std::unique_ptr<char[]> RowsCopy::tBuffer;
thread_local size_t RowsCopy::tCapacity = 0;

} // namespace

std::unique_ptr<SecondHalf> SecondHalf::start(const char *rowsStart, const QList<FieldDef> &defs,
                                              const QString &where)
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

std::unique_ptr<SecondHalf> SecondHalf::startScan(const char *rowsStart, const char *rowsEnd,
                                                  const char *textEnd, const QList<FieldDef> &defs,
                                                  const QString &where)
{
    if (!worthAThread(rowsStart, rowsEnd))
        return nullptr;
    return launchAt(rowsStart, rowsEnd, textEnd, defs, where);
}

SecondHalf::~SecondHalf()
{
    {
        std::lock_guard lock(m_mutex);
        m_cancel.store(true, std::memory_order_relaxed);
    }
    m_handed.notify_one();
    if (m_started)
        m_done.wait();
}

bool SecondHalf::handOver(DataSetLoader &load)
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

void SecondHalf::join(DataSetLoader &load)
{
    appendColumns(load);
    const Clock::time_point appended = Clock::now();
    m_started = false;
    m_done.get();
    load.endAppend(m_part);
    retune(appended);
}

SecondHalf::SecondHalf(const char *rowsStart, const char *split, const char *last, const char *scanEnd,
                       const QList<FieldDef> &defs, const QString &where)
    : m_rowsStart(rowsStart), m_split(split), m_last(last), m_scanEnd(scanEnd), m_defs(defs), m_where(where)
{
    m_part.setFields(defs);
    m_loadedSignal = m_loadedPromise.get_future();
}

// The second thread's rows start at the first row start past the decoding thread's share of
// the text from rowsStart to last. scanEnd: null for the parsed copy, else the text's end.
std::unique_ptr<SecondHalf> SecondHalf::launchAt(const char *rowsStart, const char *last, const char *scanEnd,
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

// Starts the second thread; false when it is busy with another answer's table.
bool SecondHalf::launch()
{
    auto task = std::make_shared<std::packaged_task<void()>>([this] { run(); });
    m_done = task->get_future();
    m_started = pool().tryStart([task] { (*task)(); });
    return m_started;
}

// Each thread's working time, waits left out, against the share it had: the next table's share
// is moved halfway towards the one that would have had them finish together.
void SecondHalf::retune(Clock::time_point appended) const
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

void SecondHalf::run()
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
void SecondHalf::appendColumns(DataSetLoader &load)
{
    const size_t n = m_defs.size();
    for (size_t f; (f = m_nextColumn.fetch_add(1, std::memory_order_relaxed)) < n;)
        load.appendColumn(m_part, f);
}

void SecondHalf::loadPart()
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
void SecondHalf::scanPart()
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

void setTwoThreadDecode(bool on)
{
    gTwoThreads.store(on, std::memory_order_relaxed);
}

int twoThreadTables()
{
    return tTwoThreadTables;
}

} // namespace remote
