/*
 * Backs the decoding helpers: PaddedText lets simdjson read the text in place or from a padded
 * copy, ParserLease lends each thread one kept parser, and fail, jsonError and decodeBase64 report
 * failures as WireError.
 */
#include "remote/jsontext.h"

#include "remote/errors.h"

#include <unistd.h>

namespace remote {

constinit thread_local OpenDocument tOpen;

#if defined(__SANITIZE_ADDRESS__)
#define TELMORA_EXACT_BOUNDS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define TELMORA_EXACT_BOUNDS 1
#endif
#endif

PaddedText::PaddedText(std::string_view json)
{
#ifndef TELMORA_EXACT_BOUNDS
    static const auto pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto last = reinterpret_cast<uintptr_t>(json.data() + json.size() - 1);
    // Example with 4096-byte pages and 64 bytes of padding: a last byte at page offset 4000 reads
    // up to 4064, so the text is used in place; at 4050 the read would cross the page, so the text
    // is copied.
    if (!json.empty() && last % pageSize + simdjson::SIMDJSON_PADDING < pageSize) {
        m_view = simdjson::padded_string_view(json.data(), json.size(), json.size() + simdjson::SIMDJSON_PADDING);
        return;
    }
#endif
    m_copy = simdjson::padded_string(json);
    m_view = simdjson::padded_string_view(m_copy.data(), m_copy.size(), m_copy.size() + simdjson::SIMDJSON_PADDING);
}

thread_local std::unique_ptr<od::parser> ParserLease::tParser;

// The lease takes the thread's kept parser and leaves tParser empty, so a second lease on the same
// thread gets a new parser.
ParserLease::ParserLease() : m_parser(tParser ? std::move(tParser) : std::make_unique<od::parser>()) {}

ParserLease::~ParserLease()
{
    // A parser that grew past keptTextBytes is freed with the lease instead of being kept.
    if (m_parser->capacity() <= keptTextBytes)
        tParser = std::move(m_parser);
}

[[noreturn]] void fail(const QString &where, const QString &what)
{
    throw WireError(where + u": " + what);
}

QString jsonError(const simdjson::simdjson_error &e)
{
    return QStringLiteral("malformed JSON (") + QString::fromLatin1(simdjson::error_message(e.error())) + u')';
}

QByteArray decodeBase64(std::string_view s, const QString &where)
{
    // With AbortOnBase64DecodingErrors, any bad character fails the whole decode instead of being
    // skipped.
    auto r = QByteArray::fromBase64Encoding(QByteArray::fromRawData(s.data(), qsizetype(s.size())),
                                            QByteArray::AbortOnBase64DecodingErrors);
    if (r.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        fail(where, QStringLiteral("invalid base64 data"));
    return std::move(r.decoded);
}

} // namespace remote
