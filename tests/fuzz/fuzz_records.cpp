// Feeds arbitrary bytes to the record decoder. Anything that decodes must encode again, and the text
// form must decode back to the same record; a RecordFormatError is the only acceptable failure.

#include "remote/records.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    std::unique_ptr<TRecordBase> record;
    try {
        record = recordFromJsonText(input);
    } catch (const RecordFormatError &) {
        return 0;
    }
    if (!record)
        return 0;

    const QByteArray text = record->toJsonText();
    const std::unique_ptr<TRecordBase> again = recordFromJsonText(text);
    if (!again || again->typeName() != record->typeName() || again->toJsonText() != text)
        std::abort();
    if (record->toJson() != again->toJson())
        std::abort();
    return 0;
}
