#pragma once

// A large table loaded by two threads: the decoding thread and one thread kept for it.

#include "platform/dataset/clientdataset.h"

#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

class DataSetLoader;

namespace remote {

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
    static std::unique_ptr<SecondHalf> start(const char *rowsStart, const QList<FieldDef> &defs, const QString &where);

    // For rows that RowScanner reads from rowsStart (their '[') to rowsEnd (past their ']'), in a text
    // that ends at textEnd.
    static std::unique_ptr<SecondHalf> startScan(const char *rowsStart, const char *rowsEnd, const char *textEnd,
                                                 const QList<FieldDef> &defs, const QString &where);

    ~SecondHalf();

    // Where the second thread's rows start, if a row starts there at all.
    const char *split() const { return m_split; }
    // Scanned rows: just past the rows' closing bracket, once handOver() has said yes.
    const char *rowsEnd() const { return m_rowsEnd; }

    // At the row that starts at split(): once the second thread has loaded the rows from there, it
    // appends them to load while the caller goes on without touching load until join(). False when
    // the rows are left to the decoding thread.
    bool handOver(DataSetLoader &load);

    // Appends the columns the second thread has not taken yet, waits for the rest and ends the
    // append; rethrows what the appending threw (memory running out).
    void join(DataSetLoader &load);

private:
    using Clock = std::chrono::steady_clock;

    SecondHalf(const char *rowsStart, const char *split, const char *last, const char *scanEnd,
               const QList<FieldDef> &defs, const QString &where);

    static std::unique_ptr<SecondHalf> launchAt(const char *rowsStart, const char *last, const char *scanEnd,
                                                const QList<FieldDef> &defs, const QString &where);
    bool launch();
    void retune(Clock::time_point appended) const;
    void run();
    void appendColumns(DataSetLoader &load);
    void loadPart();
    void scanPart();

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

} // namespace remote
