#pragma once

// Every record class, and building a record from its JSON form by its "type" member.

#include "remote/baglantiu.h"
#include "remote/mobilstokunit.h"

#include <memory>

// A new record of the class typeName names ("baglantiu.TSonucBilgisi", ...) with its start values;
// nullptr for an unknown type.
std::unique_ptr<TRecordBase> createRecord(QStringView typeName);
QStringList knownRecordTypes();

// The record a JSON value stands for: null gives nullptr (an absent record); an object is rebuilt into
// the class its "type" names. Throws RecordFormatError for anything else or an unknown type.
std::unique_ptr<TRecordBase> recordFromJson(const QJsonValue &value);
std::unique_ptr<TRecordBase> recordFromJsonText(const QByteArray &text);

// As recordFromJson, but the record must be of class T.
template <class T> std::unique_ptr<T> recordFromJsonAs(const QJsonValue &value)
{
    if (value.isNull())
        return nullptr;
    if (!value.isObject())
        throw RecordFormatError(QStringLiteral("expected a record object or null"));
    return std::make_unique<T>(T::fromJson(value.toObject()));
}
