#include "remote/rowscanner.h"

#include "platform/dataset/datasetloader.h"
#include "remote/wire.h"

#include <fast_float/fast_float.h>
#include <simdjson.h>

#include <bit>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace remote {

namespace {

constexpr quint64 ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;

// A byte of w that is zero / below n (n <= 128); may also flag bytes above a flagged one.
constexpr quint64 zeroByte(quint64 w)
{
    return (w - ones) & ~w & highs;
}
constexpr quint64 byteBelow(quint64 w, unsigned n)
{
    return (w - ones * n) & ~w & highs;
}

bool digit(char c)
{
    return unsigned(c - '0') < 10;
}

quint64 load8(const char *p)
{
    quint64 w;
    std::memcpy(&w, p, 8);
    return w;
}

// How many of the 8 bytes of w (in text order) are digits before the first that is not.
int leadingDigits(quint64 w)
{
    const quint64 notDigit = ((w + 0x4646464646464646ULL) | (w - 0x3030303030303030ULL)) & highs;
    return notDigit ? std::countr_zero(notDigit) / 8 : 8;
}

// The value of the first n (1 to 8) digits of w.
quint64 digitsValue(quint64 w, int n)
{
    quint64 v = (w - 0x3030303030303030ULL) << (8 * (8 - n));
    v = v * 10 + (v >> 8);
    constexpr quint64 mask = 0x000000FF000000FFULL, mul1 = 100 + (1000000ULL << 32), mul2 = 1 + (10000ULL << 32);
    return (((v & mask) * mul1) + (((v >> 16) & mask) * mul2)) >> 32;
}

constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Room past a number for reading its digits eight at a time without looking at the end.
constexpr ptrdiff_t numberSlack = 32;

// One to seven digits at q, read eight bytes at a time: how many, and their value in value. 0 for
// none, for eight or more, and near the end of the text.
Q_ALWAYS_INLINE int shortDigits(const char *q, const char *end, quint64 &value)
{
    if (end - q < numberSlack)
        return 0;
    const quint64 w = load8(q);
    const int n = leadingDigits(w);
    if (n == 0 || n == 8)
        return 0;
    value = digitsValue(w, n);
    return n;
}

} // namespace

RowScanner::RowScanner(const QList<FieldDef> &defs, const char *end) : m_end(end)
{
    m_types.reserve(size_t(defs.size()));
    for (const FieldDef &d : defs)
        m_types.push_back(d.type);
}

bool RowScanner::word(const char *&p, const char *w, size_t n) const
{
    if (size_t(m_end - p) < n || std::memcmp(p, w, n) != 0)
        return false;
    p += n;
    return true;
}

// -?(0|[1-9][0-9]*) of at most 18 digits, so that it fits without checking.
Q_ALWAYS_INLINE bool RowScanner::integer(const char *&p, qint64 &v) const
{
    const char *q = p;
    const bool negative = q < m_end && *q == '-';
    q += negative;
    if (quint64 u = 0; const int n = shortDigits(q, m_end, u)) {
        if ((n > 1 && *q == '0') || q[n] == '.' || q[n] == 'e' || q[n] == 'E')
            return false;
        v = negative ? -qint64(u) : qint64(u);
        p = q + n;
        return true;
    }
    if (q >= m_end || !digit(*q))
        return false;
    quint64 u = quint64(*q++ - '0');
    if (u != 0) {
        const char *limit = q + std::min<ptrdiff_t>(17, m_end - q);
        while (q < limit && digit(*q))
            u = u * 10 + quint64(*q++ - '0');
        if (q < m_end && digit(*q))
            return false;
    }
    if (q < m_end && (*q == '.' || *q == 'e' || *q == 'E'))
        return false;
    v = negative ? -qint64(u) : qint64(u);
    p = q;
    return true;
}

// A number in JSON's form, converted with correct rounding as simdjson converts it: exactly in
// double arithmetic when its digits fit 53 bits and its power of ten is at most 22 (Clinger's fast
// path, which simdjson takes too), by fast_float otherwise.
Q_ALWAYS_INLINE bool RowScanner::number(const char *&p, double &d) const
{
    const char *q = p;
    const bool negative = q < m_end && *q == '-';
    q += negative;
    // Up to seven digits, a point and up to seven more: the common case, eight digits at a time.
    quint64 mantissa = 0;
    if (const int n = shortDigits(q, m_end, mantissa); n && !(n > 1 && *q == '0')) {
        const char *r = q + n;
        quint64 digits = 0;
        const int fraction = *r == '.' ? shortDigits(r + 1, m_end, digits) : 0;
        if (fraction) {
            mantissa = mantissa * quint64(powers[fraction]) + digits;
            r += 1 + fraction;
        }
        if (*r != '.' && *r != 'e' && *r != 'E') {
            d = fraction ? double(mantissa) / powers[fraction] : double(mantissa);
            d = negative ? -d : d;
            p = r;
            return true;
        }
    }
    if (q >= m_end || !digit(*q))
        return false;
    const char *digits = q;
    mantissa = 0;
    if (*q == '0')
        ++q;
    else
        while (q < m_end && digit(*q))
            mantissa = mantissa * 10 + quint64(*q++ - '0');
    int fraction = 0;
    if (q < m_end && *q == '.') {
        ++q;
        if (q >= m_end || !digit(*q))
            return false;
        const char *from = q;
        while (q < m_end && digit(*q))
            mantissa = mantissa * 10 + quint64(*q++ - '0');
        fraction = int(q - from);
    }
    if (q - digits - (fraction > 0) <= 15 && (q >= m_end || (*q != 'e' && *q != 'E')) && fraction <= 22) {
        // At most 15 digits: below 2^53, and no overflow above.
        d = fraction ? double(mantissa) / powers[fraction] : double(mantissa);
        d = negative ? -d : d;
        p = q;
        return true;
    }
    if (q < m_end && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q < m_end && (*q == '+' || *q == '-'))
            ++q;
        if (q >= m_end || !digit(*q))
            return false;
        while (q < m_end && digit(*q))
            ++q;
    }
    const fast_float::from_chars_result r = fast_float::from_chars(p, q, d);
    if (r.ec != std::errc() || r.ptr != q || !std::isfinite(d))
        return false;
    p = q;
    return true;
}

// A quoted text. Without escapes it is read where it lies; with them it is unescaped into a buffer
// (\u escapes by simdjson, which knows their surrogate pairs).
Q_ALWAYS_INLINE bool RowScanner::text(const char *&p, std::string_view &s)
{
    if (p >= m_end || *p != '"')
        return false;
    const char *begin = p + 1, *q = begin;
    bool escaped = false;
    for (;;) {
#ifdef __SSE2__
        // Sixteen bytes at a time up to the first quote, backslash or control character.
        if (m_end - q >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
            const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
            const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                                              _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
                                                 control);
            const unsigned mask = unsigned(_mm_movemask_epi8(special));
            if (!mask) {
                q += 16;
                continue;
            }
            q += std::countr_zero(mask);
        }
#else
        if (m_end - q >= 8) {
            const quint64 w = load8(q);
            if (!(zeroByte(w ^ (ones * '"')) | zeroByte(w ^ (ones * '\\')) | byteBelow(w, 0x20))) {
                q += 8;
                continue;
            }
        }
#endif
        if (q >= m_end)
            return false;
        const unsigned char c = static_cast<unsigned char>(*q);
        if (c == '"')
            break;
        if (c < 0x20)
            return false;
        if (c == '\\') {
            escaped = true;
            q += 2;
            if (q > m_end)
                return false;
            continue;
        }
        ++q;
    }
    const char *close = q;
    p = close + 1;
    if (!escaped) {
        s = std::string_view(begin, size_t(close - begin));
        return true;
    }
    return unescape(begin, close, s);
}

// The text between begin and close (its quotes), with escapes: the plain ones here, a text with \u
// through simdjson.
bool RowScanner::unescape(const char *begin, const char *close, std::string_view &s)
{
    m_unescaped.clear();
    for (const char *r = begin; r < close; ++r) {
        const unsigned char c = static_cast<unsigned char>(*r);
        if (c != '\\') {
            m_unescaped += char(c);
            continue;
        }
        switch (*++r) {
        case '"': m_unescaped += '"'; break;
        case '\\': m_unescaped += '\\'; break;
        case '/': m_unescaped += '/'; break;
        case 'b': m_unescaped += '\b'; break;
        case 'f': m_unescaped += '\f'; break;
        case 'n': m_unescaped += '\n'; break;
        case 'r': m_unescaped += '\r'; break;
        case 't': m_unescaped += '\t'; break;
        case 'u': {
            const simdjson::padded_string token(begin - 1, size_t(close + 1 - (begin - 1)));
            simdjson::ondemand::parser parser;
            std::string_view out;
            simdjson::ondemand::document doc;
            if (parser.iterate(token).get(doc) != simdjson::SUCCESS || doc.get_string().get(out) != simdjson::SUCCESS)
                return false;
            m_unescaped.assign(out);
            s = m_unescaped;
            return true;
        }
        default: return false;
        }
    }
    s = m_unescaped;
    return true;
}

RowScanner::Next RowScanner::next(const char *&p) const
{
    if (p >= m_end)
        return Next::Bad;
    const char c = *p++;
    return c == ',' ? Next::Row : c == ']' ? Next::End : Next::Bad;
}

bool RowScanner::validUtf8(const char *begin, const char *end)
{
    return end >= begin && simdjson::validate_utf8(begin, size_t(end - begin));
}

bool RowScanner::row(const char *&p, DataSetLoader &load)
{
    const int n = int(m_types.size());
    const char *q = p;
    if (q >= m_end || *q != '[')
        return false;
    ++q;
    load.beginRow();
    for (int c = 0; c < n; ++c) {
        if (c > 0) {
            if (q >= m_end || *q != ',')
                return false;
            ++q;
        }
        if (q < m_end && *q == 'n') {
            if (!word(q, "null", 4))
                return false;
            load.putNull(c);
            continue;
        }
        switch (m_types[size_t(c)]) {
        case FieldType::Int32:
        case FieldType::Int64: {
            qint64 i;
            if (!integer(q, i) || !fitsColumn(m_types[size_t(c)], i))
                return false;
            load.putInt(c, i);
            break;
        }
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::Date:
        case FieldType::DateTime: {
            double d;
            if (!number(q, d) || !fitsColumn(m_types[size_t(c)], d))
                return false;
            load.putDouble(c, d);
            break;
        }
        case FieldType::Text:
        case FieldType::Memo: {
            std::string_view s;
            if (!text(q, s))
                return false;
            load.putText(c, s);
            break;
        }
        case FieldType::Bool:
            if (word(q, "true", 4))
                load.putInt(c, 1);
            else if (word(q, "false", 5))
                load.putInt(c, 0);
            else
                return false;
            break;
        case FieldType::Blob: {
            std::string_view s;
            if (!text(q, s))
                return false;
            auto r = QByteArray::fromBase64Encoding(QByteArray::fromRawData(s.data(), qsizetype(s.size())),
                                                    QByteArray::AbortOnBase64DecodingErrors);
            if (r.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
                return false;
            load.putBlob(c, std::move(r.decoded));
            break;
        }
        }
    }
    if (q >= m_end || *q != ']')
        return false;
    load.endRow();
    p = q + 1;
    return true;
}

} // namespace remote
