/*
 * Turns values into JSON text appended to a QByteArray. The free functions in remote::json write
 * strings, integers, doubles and base64 blobs, and TableWriter uses them to stream one table
 * object. The constructor writes the column header and a blank run of spaces where the row count
 * goes. Each add* call checks the cell against the current column through beginCell, writes a
 * separator and the value, then advances m_col and closes the row after the last column. finish
 * closes the arrays and copies the row count's digits over the blank run; cells must come in
 * column order, one row at a time, and never after finish.
 */
#include "remote/wirewriter.h"

#include "remote/errors.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace remote::json {

namespace {

const char hexDigits[] = "0123456789abcdef";

void appendEscape(QByteArray &out, unsigned char c)
{
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    default:
        char buf[6] = {'\\', 'u', '0', '0', hexDigits[c >> 4], hexDigits[c & 15]};
        out.append(buf, 6);
    }
}

// Bytes 0x00–0x1F, the double quote and the backslash are all that JSON requires escaped; bytes of
// 0x80 and above pass untouched, so UTF-8 sequences stay whole.
inline bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

} // namespace

void appendString(QByteArray &out, QStringView s)
{
    // One byte per code unit plus two quotes; non-ASCII text outgrows this and the buffer grows as
    // usual.
    out.reserve(out.size() + s.size() + 2);
    out += '"';
    const char16_t *p = s.utf16();
    const char16_t *end = p + s.size();
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80) {
            if (needsEscape(static_cast<unsigned char>(c)))
                appendEscape(out, static_cast<unsigned char>(c));
            else
                out += char(c);
        } else if (c < 0x800) {
            // Two-byte form for U+0080–U+07FF: é (U+00E9) gives 0xC3 0xA9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as four bytes.
            const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            // A lone surrogate has no UTF-8 form: U+FFFD stands in for it.
            const char32_t cp = (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c;
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    out += '"';
}

// Copies valid UTF-8 in runs, appending only the bytes between escapes, so text without escapes
// goes out in one append.
void appendUtf8String(QByteArray &out, std::string_view utf8)
{
    // Invalid input is decoded by QString::fromUtf8 and re-encoded by appendString instead of
    // being copied byte for byte.
    if (!QUtf8StringView(utf8).isValidUtf8()) {
        appendString(out, QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
        return;
    }
    out.reserve(out.size() + qsizetype(utf8.size()) + 2);
    out += '"';
    const char *run = utf8.data();
    const char *end = run + utf8.size();
    // run marks the first byte not yet copied; each escape flushes run..p and restarts after the
    // escaped byte.
    for (const char *p = run; p < end; ++p) {
        if (needsEscape(static_cast<unsigned char>(*p))) {
            out.append(run, p - run);
            appendEscape(out, static_cast<unsigned char>(*p));
            run = p + 1;
        }
    }
    out.append(run, end - run);
    out += '"';
}

void appendInt(QByteArray &out, qint64 v)
{
    // 24 bytes hold any qint64 in decimal, which takes at most 20 characters with the sign.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr - buf);
}

void appendDouble(QByteArray &out, double v)
{
    // Checked first, so nothing is appended for NaN or infinity.
    if (!std::isfinite(v))
        throw WireError(QStringLiteral("a number is not finite (JSON has no NaN or infinity)"));
    char buf[32];
    // std::to_chars with no format gives the shortest text that reads back to the same double.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr - buf);
}

void appendBase64String(QByteArray &out, QByteArrayView bytes)
{
    // Base64 output needs no escaping, so it goes between plain quotes.
    out += '"';
    out += bytes.toByteArray().toBase64();
    out += '"';
}

} // namespace remote::json

namespace remote {

namespace {

// Groups of column types that decide which cell kinds each add* call accepts.
bool isIntColumn(FieldType t) { return t == FieldType::Int32 || t == FieldType::Int64; }
bool isNumberColumn(FieldType t)
{
    return t == FieldType::Float || t == FieldType::Currency || t == FieldType::Date || t == FieldType::DateTime;
}
bool isTextColumn(FieldType t) { return t == FieldType::Text || t == FieldType::Memo; }

} // namespace

// Writes everything up to the opening of "rows" at once; m_columns is kept so each later cell can
// be checked against its column.
TableWriter::TableWriter(const QList<FieldDef> &columns, qsizetype reserveBytes) : m_columns(columns)
{
    // Every cell indexes m_columns[m_col], so a table without columns could take no cell.
    if (columns.isEmpty())
        throw std::logic_error("TableWriter: a table needs at least one column");
    if (reserveBytes > 0)
        m_out.reserve(reserveBytes);
    m_out += "{\"columns\":[";
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i)
            m_out += ',';
        m_out += "{\"name\":";
        json::appendString(m_out, columns[i].name);
        m_out += ",\"type\":\"";
        m_out += fieldTypeName(columns[i].type).toLatin1();
        m_out += "\",\"size\":";
        json::appendInt(m_out, columns[i].size);
        m_out += '}';
    }
    // Room for the row count, filled in by finish(): a reader can size its columns before the rows.
    m_out += "],\"count\":";
    // Byte offset of the blank run; it stays valid because later writes only append.
    m_countAt = m_out.size();
    // sizeof countRoom - 1 drops the terminating NUL, leaving ten spaces; any non-negative int
    // fits in ten digits and the spaces left over are legal JSON whitespace.
    m_out += QByteArrayView(countRoom, sizeof countRoom - 1);
    m_out += ",\"rows\":[";
}

// Rejects a cell after finish or one whose kind does not fit the current column, then writes the
// row opener, with a comma before every row but the first, or the comma between cells.
void TableWriter::beginCell(const char *what, bool ok)
{
    if (m_finished)
        throw std::logic_error("TableWriter: cell after finish()");
    if (!ok)
        throw std::logic_error(std::string("TableWriter: ") + what + " cell in column "
                               + m_columns[m_col].name.toStdString() + " of type "
                               + fieldTypeName(m_columns[m_col].type).toStdString());
    if (m_col == 0)
        m_out += m_rows ? ",[" : "[";
    else
        m_out += ',';
}

// Called after each cell's text: closes the row after its last column.
#define TM_END_CELL()                                                                                    \
    if (++m_col == m_columns.size()) {                                                                   \
        m_out += ']';                                                                                    \
        m_col = 0;                                                                                       \
        ++m_rows;                                                                                        \
    }

void TableWriter::addNull()
{
    beginCell("null", true);
    m_out += "null";
    TM_END_CELL()
}

void TableWriter::addInt(qint64 v)
{
    const FieldType t = m_columns[m_col].type;
    // Float-type columns accept integers too, since a JSON number carries no type.
    beginCell("integer", isIntColumn(t) || isNumberColumn(t));
    // Int32 columns refuse values that need more than 32 bits, e.g. 3000000000.
    if (t == FieldType::Int32 && (v < INT32_MIN || v > INT32_MAX))
        throw std::logic_error("TableWriter: value out of int32 range");
    json::appendInt(m_out, v);
    TM_END_CELL()
}

void TableWriter::addDouble(double v)
{
    beginCell("number", isNumberColumn(m_columns[m_col].type));
    json::appendDouble(m_out, v);
    TM_END_CELL()
}

void TableWriter::addText(QStringView v)
{
    beginCell("text", isTextColumn(m_columns[m_col].type));
    json::appendString(m_out, v);
    TM_END_CELL()
}

void TableWriter::addTextUtf8(std::string_view utf8)
{
    beginCell("text", isTextColumn(m_columns[m_col].type));
    json::appendUtf8String(m_out, utf8);
    TM_END_CELL()
}

void TableWriter::addBool(bool v)
{
    beginCell("bool", m_columns[m_col].type == FieldType::Bool);
    m_out += v ? "true" : "false";
    TM_END_CELL()
}

void TableWriter::addBlob(QByteArrayView bytes)
{
    beginCell("blob", m_columns[m_col].type == FieldType::Blob);
    json::appendBase64String(m_out, bytes);
    TM_END_CELL()
}

#undef TM_END_CELL

// Routes each field to the add* call for its column type; a null goes to addNull whatever the
// type.
void TableWriter::addRow(const ClientDataSet &ds, int row)
{
    if (ds.fieldCount() != m_columns.size())
        throw std::logic_error("TableWriter: dataset columns differ from the writer's");
    for (int f = 0; f < m_columns.size(); ++f) {
        if (ds.isNull(row, f)) {
            addNull();
            continue;
        }
        switch (m_columns[f].type) {
        case FieldType::Int32:
        case FieldType::Int64: addInt(ds.value(row, f).toLongLong()); break;
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::Date:
        case FieldType::DateTime: addDouble(ds.doubleValue(row, f)); break;
        case FieldType::Text:
        // Text is taken as UTF-8 bytes and goes through addTextUtf8, with no trip through QString.
        case FieldType::Memo: addTextUtf8(ds.textUtf8(row, f)); break;
        case FieldType::Bool: addBool(ds.value(row, f).toBool()); break;
        case FieldType::Blob: addBlob(ds.value(row, f).toByteArray()); break;
        }
    }
}

QByteArray TableWriter::finish()
{
    // A half-written row would leave the row arrays unbalanced.
    if (m_col != 0)
        throw std::logic_error("TableWriter: finish() in the middle of a row");
    // Later calls skip this block and return the same bytes.
    if (!m_finished) {
        m_out += "]}";
        const QByteArray digits = QByteArray::number(m_rows);
        // Overwrites the start of the blank run: 42 rows leave "42" followed by eight spaces.
        std::memcpy(m_out.data() + m_countAt, digits.constData(), size_t(digits.size()));
        m_finished = true;
    }
    return m_out;
}

} // namespace remote
