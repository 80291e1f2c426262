/*
 * Keeps one table pairing each record class's type name with a function that makes a new record
 * with its start values, built once on first use as a function-local static. createRecord and
 * knownRecordTypes scan the table in order. recordFromJson uses it to pick the class that a JSON
 * object's "type" member names and then rebuilds the record from that object.
 */
#include "remote/records.h"

#include <QJsonDocument>

namespace {

struct RecordType {
    QString name;
    std::unique_ptr<TRecordBase> (*create)();
};

template <class T> RecordType entry()
{
    // The lambda captures nothing, so it converts to the plain function pointer that create holds.
    return {T::staticTypeName(), [] { return std::unique_ptr<TRecordBase>(std::make_unique<T>()); }};
}

const std::vector<RecordType> &recordTypes()
{
    static const std::vector<RecordType> types{
        entry<TSonucBilgisi>(),  entry<TSiparisDipAyrinti>(), entry<TTusSonuclari>(),
        entry<TMobilStok>(),     entry<TMobilStoklar>(),      entry<TMobilSepet>(),
        entry<TMobilSepetler>(), entry<TMobilCariBilgisi>(),  entry<TAcilisEkran>(),
        entry<TAcilisEkranlar>(), entry<TAcilisEkranlariki>(),
    };
    return types;
}

} // namespace

std::unique_ptr<TRecordBase> createRecord(QStringView typeName)
{
    for (const RecordType &t : recordTypes())
        if (t.name == typeName)
            return t.create();
    return nullptr;
}

QStringList knownRecordTypes()
{
    QStringList names;
    for (const RecordType &t : recordTypes())
        names.append(t.name);
    return names;
}

std::unique_ptr<TRecordBase> recordFromJson(const QJsonValue &value)
{
    if (value.isNull())
        return nullptr;
    if (!value.isObject())
        throw RecordFormatError(QStringLiteral("expected a record object or null"));
    const QJsonObject obj = value.toObject();
    const QJsonValue type = obj.value(QLatin1String("type"));
    if (!type.isString())
        throw RecordFormatError(QStringLiteral("record without a \"type\" text member"));
    std::unique_ptr<TRecordBase> record = createRecord(type.toString());
    if (!record)
        throw RecordFormatError(QStringLiteral("unknown record type \"%1\"").arg(type.toString().left(200)));
    // assignFromJson checks "type" again through fieldsOf, and still throws RecordFormatError for
    // a member of the wrong kind.
    record->assignFromJson(obj);
    return record;
}

std::unique_ptr<TRecordBase> recordFromJsonText(const QByteArray &text)
{
    // A bare null, with any whitespace around it, is an absent record and is answered before
    // parsing.
    if (text.trimmed() == "null")
        return nullptr;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        throw RecordFormatError(QStringLiteral("malformed record JSON at offset %1: %2")
                                    .arg(error.offset)
                                    .arg(error.errorString()));
    if (!doc.isObject())
        throw RecordFormatError(QStringLiteral("expected a record object or null"));
    return recordFromJson(doc.object());
}
