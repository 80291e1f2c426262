// Server answers as the client decodes them. The first byte picks the method (its catalogue index
// modulo the method count), the rest is the answer body. WireError and ServerError are the only
// acceptable failures. Whatever decodes must show every cell in the user's locale, and a table must
// encode again and decode back to the same text.

#include "platform/dataset/clientdataset.h"
#include "remote/catalogue.h"
#include "remote/wire.h"

#include <QLocale>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "wire property broken: %s\n", what);
        std::abort();
    }
}

void showEveryCell(const ClientDataSet &ds)
{
    for (int r = 0; r < ds.rowCount(); ++r)
        for (int c = 0; c < ds.fieldCount(); ++c) {
            (void)ds.displayText(r, c);
            (void)ds.value(r, c);
        }
}

void roundTrip(const ClientDataSet &ds)
{
    const QByteArray text = remote::encodeDataSet(ds);
    ClientDataSet again;
    remote::decodeDataSet(std::string_view(text.constData(), std::size_t(text.size())), again);
    check(again.rowCount() == ds.rowCount(), "row count survives a round trip");
    check(remote::encodeDataSet(again) == text, "a table encodes to the same text twice");
}

void inspect(remote::Value &v)
{
    if (auto *ds = std::get_if<remote::DataSetPtr>(&v)) {
        check(*ds != nullptr, "a decoded table is never null");
        showEveryCell(**ds);
        roundTrip(**ds);
    } else if (auto *r = std::get_if<remote::RecordPtr>(&v); r && *r) {
        (void)(*r)->toJsonText();
    } else if (auto *s = std::get_if<QByteArray>(&v)) {
        check(s->size() <= remote::maxStreamSize, "a stream stays within its limit");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool once = [] {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        return true;
    }();
    (void)once;
    if (size == 0)
        return 0;
    const auto methods = remote::serverMethods();
    const remote::MethodInfo &m = methods[data[0] % methods.size()];
    const std::string_view body(reinterpret_cast<const char *>(data + 1), size - 1);
    remote::Answer answer;
    try {
        answer = remote::decodeAnswer(m, body);
    } catch (const WireError &) {
        return 0;
    } catch (const ServerError &) {
        return 0;
    }
    check(answer.values.size() == m.params.size() + 1, "one value per ordinal");
    for (remote::Value &v : answer.values)
        inspect(v);
    return 0;
}
