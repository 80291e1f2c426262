/*
 * Encodes requests, answers, failures and datasets into the JSON wire text by appending to a byte
 * array, and recognises failure bodies. encodeRequest and encodeAnswer walk the method's catalogue
 * entry parameter by parameter and hand each value to appendValue. appendValue checks the Value
 * alternative against the declared kind and throws WireError naming the parameter through context.
 * Records are written by their own JSON writer and tables by TableWriter. decodeError and
 * isErrorAnswer share one parse of the body with Qt's JSON reader.
 */
#include "remote/wire.h"

#include "platform/dataset/clientdataset.h"
#include "remote/record.h"
#include "remote/wirewriter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace remote {

namespace {

// Ordinals past the last parameter name the return value: for a method M with two parameters,
// ordinal 2 gives "M result".
QString context(const MethodInfo &m, int ordinal)
{
    if (ordinal < int(m.params.size()))
        return QString::fromLatin1(m.name) + u'.' + QString::fromLatin1(m.params[ordinal].name);
    return QString::fromLatin1(m.name) + u" result";
}

[[noreturn]] void wrongValue(const QString &where, Kind k)
{
    throw WireError(where + u": the value does not fit the declared kind " + QString::fromLatin1(kindName(k)));
}

void appendRecord(QByteArray &out, const RecordPtr &r, Kind k, const char *recordClass, const QString &where)
{
    if (!r) {
        out += "null";
        return;
    }
    // The record's type name must end with "." plus the declared class; only the Record kind is
    // checked, so an Object accepts any record.
    if (k == Kind::Record && recordClass && !r->typeName().endsWith(u'.' + QString::fromLatin1(recordClass)))
        throw WireError(where + u": a " + r->typeName() + u" where a " + QString::fromLatin1(recordClass)
                        + u" is declared");
    // Each record gets a fresh counter starting at 1, passed by reference to its JSON writer.
    int id = 1;
    r->appendJsonText(out, id);
}

void appendValue(QByteArray &out, const Value &v, Kind k, const char *recordClass, const QString &where)
{
    switch (k) {
    case Kind::None:
        out += "null";
        return;
    case Kind::Text:
        if (const auto *s = std::get_if<QString>(&v))
            return json::appendString(out, *s);
        break;
    case Kind::Int32:
    case Kind::Int64:
        // Both integer kinds travel as qint64; an Int32 value is range-checked here, so 2147483648
        // throws instead of being sent.
        if (const auto *i = std::get_if<qint64>(&v)) {
            if (k == Kind::Int32 && (*i < INT32_MIN || *i > INT32_MAX))
                throw WireError(where + u": " + QString::number(*i) + u" is out of the int32 range");
            return json::appendInt(out, *i);
        }
        break;
    case Kind::Double:
        if (const auto *d = std::get_if<double>(&v))
            return json::appendDouble(out, *d);
        // A Double parameter also accepts an integer alternative, written as its double.
        if (const auto *i = std::get_if<qint64>(&v))
            return json::appendDouble(out, double(*i));
        break;
    case Kind::Bool:
        if (const auto *b = std::get_if<bool>(&v)) {
            out += *b ? "true" : "false";
            return;
        }
        break;
    case Kind::Record:
    case Kind::Object:
        if (std::holds_alternative<std::monostate>(v)) {
            out += "null";
            return;
        }
        if (const auto *r = std::get_if<RecordPtr>(&v))
            return appendRecord(out, *r, k, recordClass, where);
        break;
    case Kind::Callback:
        if (std::holds_alternative<std::monostate>(v)) {
            out += "null";
            return;
        }
        // Only presence travels: a set callback or true writes true, while an empty function or
        // false writes null.
        if (const auto *cb = std::get_if<ServerCallback>(&v)) {
            out += *cb ? "true" : "null";
            return;
        }
        if (const auto *b = std::get_if<bool>(&v)) {
            out += *b ? "true" : "null";
            return;
        }
        break;
    case Kind::Table:
    case Kind::DataPacket:
        // A null DataSetPtr does not match here and falls through to the kind error instead of
        // being written as null.
        if (const auto *ds = std::get_if<DataSetPtr>(&v); ds && *ds) {
            out += encodeDataSet(**ds);
            return;
        }
        // RawJson text is spliced in unchanged, so it must already hold a valid table.
        if (const auto *raw = std::get_if<RawJson>(&v)) {
            out += raw->text;
            return;
        }
        break;
    case Kind::Stream:
        if (const auto *bytes = std::get_if<QByteArray>(&v)) {
            // The content goes out as its byte count plus its base64 text; the decoder rejects
            // data whose decoded size differs from the count.
            out += "{\"size\":";
            json::appendInt(out, bytes->size());
            out += ",\"data\":";
            json::appendBase64String(out, *bytes);
            out += '}';
            return;
        }
        break;
    case Kind::JsonArray:
        if (const auto *a = std::get_if<QJsonArray>(&v)) {
            out += QJsonDocument(*a).toJson(QJsonDocument::Compact);
            return;
        }
        break;
    }
    // Every case whose alternative did not match breaks out of the switch to here.
    wrongValue(where, k);
}

} // namespace

QByteArray encodeRequest(const MethodInfo &m, const std::vector<Value> &args)
{
    // The argument count must match the catalogue exactly: two arguments for a three-parameter
    // method throw before anything is encoded.
    if (args.size() != m.params.size())
        throw WireError(QString::fromLatin1(m.name) + u": " + QString::number(args.size()) + u" arguments for "
                        + QString::number(m.params.size()) + u" parameters");
    QByteArray out;
    out += "{\"_parameters\":[";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i)
            out += ',';
        const ParamInfo &p = m.params[i];
        // Out parameters are written as null whatever the caller put in their slot.
        if (p.out)
            out += "null";
        else
            appendValue(out, args[i], p.kind, "TSonucBilgisi", context(m, int(i)));
    }
    out += "]}";
    return out;
}

QByteArray encodeAnswer(const MethodInfo &m, const std::vector<Value> &values)
{
    return encodeAnswer(m, values, {});
}

QByteArray encodeAnswer(const MethodInfo &m, const std::vector<Value> &values, const QJsonArray &callbacks)
{
    const std::size_t n = m.params.size();
    // Fewer values than ordinals are allowed; the missing slots are read as the static empty
    // Value, that is null.
    if (values.size() > n + 1)
        throw WireError(QString::fromLatin1(m.name) + u": more answer values than ordinals");
    static const Value none;
    QByteArray out;
    out += "{\"result\":[";
    for (std::size_t i = 0; i <= n; ++i) {
        if (i)
            out += ',';
        const Value &v = i < values.size() ? values[i] : none;
        if (i < n) {
            const ParamInfo &p = m.params[i];
            // Only out parameters carry values in an answer; in-parameter slots are written as
            // null whatever values holds there.
            if (p.out)
                appendValue(out, v, p.kind, nullptr, context(m, int(i)));
            else
                out += "null";
        } else if (m.result == Kind::None || std::holds_alternative<std::monostate>(v)) {
            // A missing result is accepted only for methods without a result or with a Record
            // result, where null means an absent record; any other kind throws.
            if (m.result != Kind::None && m.result != Kind::Record)
                wrongValue(context(m, int(i)), m.result);
            out += "null";
        } else {
            appendValue(out, v, m.result, m.recordClass, context(m, int(i)));
        }
    }
    out += ']';
    // The callbacks member is written only when it has at least one value, so the two-argument
    // overload never writes it.
    if (!callbacks.isEmpty()) {
        out += ",\"callbacks\":";
        out += QJsonDocument(callbacks).toJson(QJsonDocument::Compact);
    }
    out += '}';
    return out;
}

QByteArray encodeError(const QString &text)
{
    // The text is escaped as a JSON string, giving {"error":"..."}.
    QByteArray out = "{\"error\":";
    json::appendString(out, text);
    out += '}';
    return out;
}

namespace {

// The "error" member of a {"error": ...} body; none for any other body.
std::optional<QJsonValue> errorMember(std::string_view body)
{
    QJsonParseError pe{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(body.data(), qsizetype(body.size())), &pe);
    // A body that is not JSON, not an object, or has no "error" member gives nothing; an "error"
    // member of any JSON type counts.
    if (pe.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().contains(QLatin1String("error")))
        return std::nullopt;
    return doc.object().value(QLatin1String("error"));
}

} // namespace

bool isErrorAnswer(std::string_view body)
{
    return errorMember(body).has_value();
}

QString decodeError(std::string_view body, int httpStatus)
{
    if (const std::optional<QJsonValue> error = errorMember(body)) {
        // A non-string error member gives an empty text here and so falls through to the text
        // naming the status.
        const QString text = error->toString().trimmed();
        // A message box cannot show a book: a longer text is cut.
        constexpr qsizetype maxLength = 2000;
        if (text.size() > maxLength) {
            // When the 2000th character is the first half of a surrogate pair, the cut moves back
            // one, so no half pair is left before the ellipsis.
            const qsizetype cut = text.at(maxLength - 1).isHighSurrogate() ? maxLength - 1 : maxLength;
            return text.left(cut) + QChar(0x2026);
        }
        if (!text.isEmpty())
            return text;
    }
    return QStringLiteral("Sunucu hatası (HTTP %1)").arg(httpStatus);
}

QByteArray encodeDataSet(const ClientDataSet &ds)
{
    const QList<FieldDef> defs = ds.fields();
    // A dataset without columns is refused, just as the decoder requires at least one column.
    if (defs.isEmpty())
        throw WireError(QStringLiteral("a dataset without columns cannot be sent as a table"));
    TableWriter w(defs);
    const int rows = ds.rowCount();
    for (int r = 0; r < rows; ++r)
        w.addRow(ds, r);
    return w.finish();
}

} // namespace remote
