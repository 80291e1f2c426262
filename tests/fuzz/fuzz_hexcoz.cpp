// HexCoz on arbitrary text: never crashes, and its answer is consistent with the input.
#include "core/hexcoz.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Aborts with the broken property on stderr so the fuzzer keeps the input as a crashing case.
void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "HexCoz property broken: %s\n", what);
        std::abort();
    }
}

// Empty text passes, so HexCoz must accept it and return an empty array.
bool allHex(const QString &s)
{
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return false;
    }
    return true;
}

void probe(const QString &text)
{
    const std::optional<QByteArray> bytes = HexCoz(text);
    check(bytes.has_value() == allHex(text), "accepted exactly the all-hex texts");
    if (!bytes)
        return;
    // For example, "abc" has three digits and gives two bytes.
    check(bytes->size() == (text.size() + 1) / 2, "one byte per pair, one for a last digit");
    const qsizetype pairs = text.size() / 2;
    // toHex writes lowercase, so the whole pairs are compared back without case.
    const QByteArray hex = bytes->left(pairs).toHex();
    check(QString::fromLatin1(hex).compare(text.left(pairs * 2), Qt::CaseInsensitive) == 0,
          "pairs decode to their bytes");
    // An odd length leaves a last digit alone, for example the "c" of "abc", whose byte must be
    // below 16.
    if (text.size() % 2)
        check(uint8_t(bytes->back()) < 16, "a last single digit is one small byte");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto *chars = reinterpret_cast<const char *>(data);
    probe(QString::fromLatin1(chars, qsizetype(size)));
    // The same bytes read as UTF-8 can give non-Latin characters, which must be refused.
    probe(QString::fromUtf8(chars, qsizetype(size)));
    return 0;
}
