/*
 * Decodes hexadecimal text into bytes in one pass over the UTF-16 units, writing into a buffer
 * sized up front.
 */
#include "core/hexcoz.h"

namespace {

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

} // namespace

std::optional<QByteArray> HexCoz(QStringView text)
{
    const qsizetype n = text.size();
    // The buffer holds (n + 1) / 2 bytes: 4 digits give 2 bytes, and 3 digits also give 2, the
    // lone last digit filling the second.
    QByteArray out((n + 1) / 2, Qt::Uninitialized);
    char *dst = out.data();
    const char16_t *src = text.utf16();
    qsizetype i = 0;
    for (; i + 1 < n; i += 2) {
        const int hi = hexValue(src[i]);
        const int lo = hexValue(src[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        *dst++ = char(hi << 4 | lo);
    }
    // With an odd length the loop stops one digit short: "ABC" leaves i at 2, and C becomes 0x0C.
    if (i < n) {
        const int v = hexValue(src[i]);
        if (v < 0)
            return std::nullopt;
        *dst = char(v);
    }
    return out;
}
