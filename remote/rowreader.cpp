/*
 * Reads a table's rows from simdjson's on-demand walk into a DataSetLoader, one RowReader::read
 * per row between beginRow and endRow. Each cell is checked against its column's kind, and a
 * mismatch goes to fail with the row and column where it lies. The free functions reserve the
 * loader's room before the rows are read, from a stated count or from the first row's length, both
 * capped by rowsTheTextCanHold.
 */
#include "remote/rowreader.h"

#include "platform/dataset/datasetloader.h"
#include "remote/wire.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace remote {

void RowReader::read(od::value &rowValue, DataSetLoader &load, int r)
{
    const int n = int(m_types.size());
    m_c = 0;
    // Row indexes stop at INT32_MAX / 2, the same cap that rowsTheTextCanHold puts on
    // reservations.
    if (r == INT32_MAX / 2)
        fail(m_where, QStringLiteral("more than %1 rows").arg(r));
    od::array row;
    // A value that is not an array is a format error naming its row; any other simdjson error is
    // rethrown as it is.
    if (const auto err = rowValue.get_array().get(row); err == simdjson::INCORRECT_TYPE)
        fail(m_where + QStringLiteral("[%1]").arg(r), QStringLiteral("a row must be an array"));
    else if (err)
        throw simdjson::simdjson_error(err);
    load.beginRow();
    // c aliases m_c so that cellWhere, called for fail's message, names the current column.
    int &c = m_c;
    for (od::value cell : row) {
        // Checked before the cell is read, so an extra cell fails instead of indexing past
        // m_types.
        if (c >= n)
            fail(m_where + QStringLiteral("[%1]").arg(r), QStringLiteral("more than %1 cells").arg(n));
        // Null fits any kind; it takes its own increment because continue skips the one after the
        // switch.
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
    // Fewer cells than columns, e.g. 3 cells for 4 columns, fails here once the row's array ends.
    if (c != n)
        fail(m_where + QStringLiteral("[%1]").arg(r), QStringLiteral("%1 cells for %2 columns").arg(c).arg(n));
    load.endRow();
}

bool RowReader::hasBackslash(std::string_view s)
{
    // XOR with a word of backslashes turns each backslash byte into zero, and (w - ones) & ~w &
    // highs is nonzero only when some byte is zero: 0x5C ^ 0x5C = 0, and 0 - 1 borrows to 0xFF,
    // whose high bit is set.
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

std::string_view RowReader::textOf(od::value &cell, int r)
{
    const std::string_view token = cell.raw_json_token();
    if (token.size() >= 2 && token.front() == '"') {
        // The raw token may run on over whitespace up to the next token, so the closing quote is
        // looked for from the end: for "abc" followed by two spaces (7 bytes), end stops at 4 and
        // inner is abc.
        size_t end = token.size() - 1;
        while (end > 0 && token[end] != '"')
            --end; // spaces before the next token
        const std::string_view inner = token.substr(1, end - 1);
        // end reaching 0 means no closing quote was found; that case and any escape fall back to
        // get_string.
        if (end > 0 && !hasBackslash(inner))
            return inner;
    }
    std::string_view s;
    if (cell.get_string().get(s) != simdjson::SUCCESS)
        fail(cellWhere(r), QStringLiteral("expected a string"));
    return s;
}

qint64 rowsTheTextCanHold(qint64 rows, const char *from, const char *end, int columns)
{
    // Each cell takes at least two bytes, so 1000 bytes and 10 columns bound the figure at 1000 /
    // 20 + 1 = 51 rows.
    const qint64 bound = (end - from) / (2 * qint64(columns)) + 1;
    return std::min({rows, bound, qint64(INT32_MAX / 2)});
}

void reserveFromFirstRow(DataSetLoader &load, const char *rowsStart, const char *afterFirst, const char *end,
                         int columns)
{
    if (!rowsStart || !afterFirst || afterFirst <= rowsStart || afterFirst > end)
        return;
    const qint64 remaining = end - afterFirst;
    const qint64 firstRowBytes = afterFirst - rowsStart;
    // Remaining rows at the first row's length, plus an eighth, plus 16: 20000 bytes left after a
    // 200-byte first row give 100 + 12 + 16 = 128.
    const qint64 estimate = remaining / firstRowBytes + remaining / firstRowBytes / 8 + 16;
    // The + 1 counts the first row, which estimate leaves out.
    load.reserve(size_t(rowsTheTextCanHold(estimate, afterFirst, end, columns)) + 1);
}
void reserveFromFirstRow(DataSetLoader &load, const char *rowsStart, int columns)
{
    reserveFromFirstRow(load, rowsStart, textPosition(), tOpen.end, columns);
}

void reserveForCount(DataSetLoader &load, qint64 count, const char *rowsStart, int columns)
{
    // A count of zero or less, or no text after the rows' start, reserves nothing.
    if (count <= 0 || !rowsStart || !tOpen.end || tOpen.end <= rowsStart)
        return;
    load.reserve(size_t(rowsTheTextCanHold(count, rowsStart, tOpen.end, columns)));
}

} // namespace remote
