/*
 * Cuts a large answer's first table's rows out of the text simdjson parses, then reads them back
 * where they lie. Splice::cut records where the cut is; scanRows then scans those rows, sharing
 * them with a SecondHalf thread when one starts, and counts each scanned table per thread.
 */
#include "remote/scannedrows.h"

#include "platform/dataset/datasetloader.h"
#include "remote/rowreader.h"
#include "remote/rowscanner.h"
#include "remote/secondhalf.h"
#include "remote/wire.h"

#include <algorithm>
#include <memory>

namespace remote {

namespace {

thread_local int tScannedTables = 0;

} // namespace

bool Splice::cut(std::string_view body)
{
    const size_t open = body.substr(0, std::min(body.size(), maxHead)).find("\"rows\":[");
    if (open == std::string_view::npos)
        return false;
    // "rows": is seven characters long, so rowsAt is the index of the rows' opening bracket.
    const size_t rowsAt = open + 7;
    // The tail search starts past that bracket, so the "]]" it finds can never overlap it; for a
    // 10 MB body it covers only the last 64 KB.
    const size_t tailFrom = std::max(rowsAt + 1, body.size() - std::min(body.size(), maxTail));
    const size_t close = body.substr(tailFrom).rfind("]]");
    if (close == std::string_view::npos)
        return false;
    const size_t rowsEndAt = tailFrom + close + 2;
    text.reserve(rowsAt + 2 + (body.size() - rowsEndAt));
    text.append(body.substr(0, rowsAt)).append("[]").append(body.substr(rowsEndAt));
    // The head copied into text is rowsAt bytes long, so the "[]" standing for the rows starts at
    // rowsAt in text as well.
    offset = ptrdiff_t(rowsAt);
    rowsStart = body.data() + rowsAt;
    rowsEnd = body.data() + rowsEndAt;
    textEnd = body.data() + body.size();
    return true;
}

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
    // An empty rows array "[]" ends here at once, and no row is read.
    const char *end = p < at.textEnd && *p == ']' ? p + 1 : nullptr;
    bool handedOver = false;
    for (qint64 r = 0; !end; ++r) {
        // The rows are handed over only when a row starts exactly at the split; otherwise the half
        // is dropped, and the rest of the text, not yet checked, is validated here.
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
        // When no count was given, the first row's length sets how much room to reserve.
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

int scannedTables()
{
    return tScannedTables;
}

} // namespace remote
