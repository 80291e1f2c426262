#pragma once

// The JSON text a thread decodes with simdjson's on-demand parser: the text padded as simdjson reads
// it, the thread's kept parser, where the walk over it is, and its failures as WireError.

#include <QByteArray>
#include <QString>

#include <simdjson.h>

#include <memory>
#include <string_view>

namespace remote {

namespace od = simdjson::ondemand;

// The document being decoded on this thread: lets the row loader see how far into the text it is.
struct OpenDocument {
    od::document *doc = nullptr;
    const char *begin = nullptr;
    const char *end = nullptr;
};
extern constinit thread_local OpenDocument tOpen;

struct OpenDocumentScope {
    OpenDocumentScope(od::document &doc, std::string_view text) { tOpen = {&doc, text.data(), text.data() + text.size()}; }
    ~OpenDocumentScope() { tOpen = {}; }
};

// Where the walk over this thread's document is; null when no document is open.
inline const char *textPosition()
{
    const char *loc = nullptr;
    if (!tOpen.doc || tOpen.doc->current_location().get(loc) != simdjson::SUCCESS)
        return nullptr;
    return loc;
}

// The text as simdjson reads it: it may read SIMDJSON_PADDING bytes past the end. When those bytes
// lie on the same memory page the text is read where it is; otherwise (and under the address
// sanitizer, which would see the read past the end) it is copied into a padded buffer.
class PaddedText
{
public:
    explicit PaddedText(std::string_view json);
    const simdjson::padded_string_view &view() const { return m_view; }

private:
    simdjson::padded_string m_copy;
    simdjson::padded_string_view m_view;
};

// Buffers a thread keeps between answers serve texts up to this size; larger ones are given back.
constexpr size_t keptTextBytes = size_t(64) << 20;

// A parser per thread, reused: its buffers (about five bytes per byte of text) would otherwise be
// allocated and faulted in again for every answer.
class ParserLease
{
public:
    ParserLease();
    ~ParserLease();
    od::parser &operator*() { return *m_parser; }

private:
    static thread_local std::unique_ptr<od::parser> tParser;
    std::unique_ptr<od::parser> m_parser;
};

[[noreturn]] void fail(const QString &where, const QString &what);
QString jsonError(const simdjson::simdjson_error &e);
QByteArray decodeBase64(std::string_view s, const QString &where);

} // namespace remote
