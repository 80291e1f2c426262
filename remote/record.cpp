/*
 * Writes records as JSON text by hand and reads them back through QJsonDocument. Writing opens
 * with beginRecord, puts appendMemberName before each member with first true only once, writes
 * values with appendString or appendDouble, and closes with endRecord. toJsonText starts this with
 * id 1. Reading parses with parseObject, checks the type and gets the fields object with fieldsOf,
 * then takes members through the read functions, which throw RecordFormatError naming the member.
 * The convert overloads report failure by returning false instead.
 */
#include "remote/record.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <limits>

RecordFormatError::RecordFormatError(const QString &message) : std::runtime_error(message.toStdString()) {}

QByteArray TRecordBase::toJsonText() const
{
    QByteArray out;
    // The outermost record gets id 1. The counter goes by reference, so records written inside it
    // can take the following numbers, as the list example's items at id 2 show.
    int id = 1;
    appendJsonText(out, id);
    return out;
}

void TRecordBase::assignFromJsonText(const QByteArray &text)
{
    assignFromJson(recordjson::parseObject(text));
}

namespace recordjson {

namespace {

// Wrong-kind messages name the member and what arrived, never the (possibly huge) value itself.
QString kindName(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    // A member missing from the object comes back from QJsonObject::value as Undefined and is
    // reported as "nothing".
    return QStringLiteral("nothing");
}

[[noreturn]] void wrongKind(const char *member, const char *expected, const QJsonValue &v)
{
    // Example message: member "FStokNo": expected an integer, got a string.
    throw RecordFormatError(QStringLiteral("member \"%1\": expected %2, got %3")
                                .arg(QLatin1String(member), QLatin1String(expected), kindName(v)));
}

} // namespace

void appendString(QByteArray &out, QStringView s)
{
    // Escaping works on UTF-8 bytes. Bytes from 0x80 up are copied unchanged, so non-ASCII text
    // stays raw UTF-8.
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = s.toUtf8();
    // Reserves room for the unescaped length plus the two quotes. Escapes can only make the text
    // longer.
    out.reserve(out.size() + utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (u) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void checkFinite(double d, const char *member)
{
    if (!std::isfinite(d))
        throw RecordFormatError(
            QStringLiteral("member \"%1\": %2 cannot be sent as JSON")
                .arg(QLatin1String(member), std::isnan(d) ? QStringLiteral("NaN") : QStringLiteral("infinity")));
}

void appendDouble(QByteArray &out, double d, const char *member)
{
    checkFinite(d, member);
    // Writes the shortest form that reads back as the same double: 0.1 stays "0.1" and 20.0
    // becomes "20".
    out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
}

void beginRecord(QByteArray &out, QStringView typeName, int id)
{
    // Produces {"type":"<name>","id":<n>,"fields":{ and leaves the fields object open. endRecord
    // closes both braces.
    out += "{\"type\":";
    appendString(out, typeName);
    out += ",\"id\":";
    out += QByteArray::number(id);
    out += ",\"fields\":{";
}

void endRecord(QByteArray &out)
{
    out += "}}";
}

void appendMemberName(QByteArray &out, const char *name, bool first)
{
    // Because only the first member has first true, commas go between members and never before the
    // first one.
    if (!first)
        out += ',';
    out += '"';
    out += name; // field names are plain identifiers, nothing to escape
    out += "\":";
}

QJsonObject fieldsOf(const QJsonObject &obj, QStringView expectedType)
{
    const QJsonValue type = obj.value(QLatin1String("type"));
    if (!type.isString())
        throw RecordFormatError(QStringLiteral("record without a \"type\" text member, expected \"%1\"")
                                    .arg(expectedType));
    if (type.toString() != expectedType)
        throw RecordFormatError(QStringLiteral("record of type \"%1\" where \"%2\" was expected")
                                    .arg(type.toString().left(200), expectedType));
    const QJsonValue fields = obj.value(QLatin1String("fields"));
    if (!fields.isObject())
        throw RecordFormatError(QStringLiteral("record \"%1\" without a \"fields\" object").arg(expectedType));
    return fields.toObject();
}

QJsonObject parseObject(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // The offset counts bytes into text where parsing stopped.
    if (error.error != QJsonParseError::NoError)
        throw RecordFormatError(
            QStringLiteral("malformed record JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    // Well-formed JSON whose top level is an array is rejected here.
    if (!doc.isObject())
        throw RecordFormatError(QStringLiteral("expected a record object"));
    return doc.object();
}

QString readText(const QJsonValue &v, const char *member)
{
    if (!v.isString())
        wrongKind(member, "a string", v);
    return v.toString();
}

qint32 readInt32(const QJsonValue &v, const char *member)
{
    if (!v.isDouble())
        wrongKind(member, "an integer", v);
    const double d = v.toDouble();
    // A whole number stored as a double passes: 3.0 gives 3, while 2.5 is rejected.
    if (d != std::trunc(d))
        throw RecordFormatError(QStringLiteral("member \"%1\": expected an integer, got a fractional number")
                                    .arg(QLatin1String(member)));
    // The bounds are inclusive: -2147483648 and 2147483647 pass and 2147483648 fails, so the cast
    // below cannot overflow.
    if (d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<qint32>::max())
        throw RecordFormatError(
            QStringLiteral("member \"%1\": %2 is out of the 32-bit integer range").arg(QLatin1String(member)).arg(d));
    return static_cast<qint32>(d);
}

double readDouble(const QJsonValue &v, const char *member)
{
    if (!v.isDouble())
        wrongKind(member, "a number", v);
    const double d = v.toDouble();
    if (!std::isfinite(d)) // only reachable from a QJsonValue built in code; parsed JSON has none
        throw RecordFormatError(QStringLiteral("member \"%1\": not a finite number").arg(QLatin1String(member)));
    return d;
}

bool readBool(const QJsonValue &v, const char *member)
{
    if (!v.isBool())
        wrongKind(member, "true or false", v);
    return v.toBool();
}

bool convert(const QVariant &v, QString &out)
{
    // Every convert overload leaves out unchanged when it returns false.
    if (!v.canConvert<QString>())
        return false;
    out = v.toString();
    return true;
}

bool convert(const QVariant &v, qint32 &out)
{
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    // A value such as 3000000000 returns false instead of wrapping, and so does a variant that
    // toLongLong cannot read.
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return false;
    out = static_cast<qint32>(n);
    return true;
}

bool convert(const QVariant &v, double &out)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return false;
    out = d;
    return true;
}

bool convert(const QVariant &v, bool &out)
{
    if (!v.canConvert<bool>())
        return false;
    out = v.toBool();
    return true;
}

} // namespace recordjson
