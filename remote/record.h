#pragma once

// Records exchanged with the server and their JSON form.
//
// A record travels as {"type":"<unit>.<class>","id":N,"fields":{...}}: "id" is 1 for the top-level
// object and nested records get 2, 3, ... in document order; "fields" has one member per field, named
// as the field (with its leading F), in declared order. The text form keeps that order; the
// QJsonObject form cannot (QJsonObject sorts its keys), so anything put on the wire should use the
// text form (appendJsonText / toJsonText).
//
// Every record class is declared from one X-macro field list; that list yields the public data
// members with their start values and a field table (name, kind, pointer-to-member) which drives
// encoding, decoding and Kopyala.
//
// Decoding is strict about kinds and lenient about presence: unknown members are ignored, missing
// ones keep their start values, a member of the wrong JSON kind throws RecordFormatError naming it.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <variant>

class RecordFormatError : public std::runtime_error
{
public:
    explicit RecordFormatError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Field kinds. Date is a double counting days since 30 December 1899, the fraction being the time of day.
enum class FieldKind { Text, Int32, Double, Date, Bool };

template <FieldKind K> struct FieldStorage;
template <> struct FieldStorage<FieldKind::Text> { using type = QString; };
template <> struct FieldStorage<FieldKind::Int32> { using type = qint32; };
template <> struct FieldStorage<FieldKind::Double> { using type = double; };
template <> struct FieldStorage<FieldKind::Date> { using type = double; };
template <> struct FieldStorage<FieldKind::Bool> { using type = bool; };
// Named apart from the dataset's FieldType enum: both are used in one translation unit.
template <FieldKind K> using FieldStorageType = typename FieldStorage<K>::type;

template <class R> struct FieldDesc {
    const char *name;
    FieldKind kind;
    std::variant<QString R::*, qint32 R::*, double R::*, bool R::*> member;
};

// Generic, type-erased access to a record; what the remote client and the server work with.
class TRecordBase
{
public:
    virtual ~TRecordBase() = default;

    // "<unit>.<class>", the "type" member of the JSON form.
    virtual QString typeName() const = 0;
    virtual std::unique_ptr<TRecordBase> clone() const = 0;

    // JSON object form; nextId is the id this object takes, advanced past every nested record.
    QJsonObject toJson() const
    {
        int id = 1;
        return toJson(id);
    }
    virtual QJsonObject toJson(int &nextId) const = 0;

    // Compact JSON text with members in declared order, appended to out.
    QByteArray toJsonText() const;
    virtual void appendJsonText(QByteArray &out, int &nextId) const = 0;

    // Rebuilds every field from obj ("type" must be this record's type): missing members take their
    // start values. Throws RecordFormatError; the record is left unchanged then.
    virtual void assignFromJson(const QJsonObject &obj) = 0;
    void assignFromJsonText(const QByteArray &text);

    // Field access by JSON member name, for code that fills or reads records generically (an SQL row,
    // a dataset). Scalar fields only; an unknown name gives an invalid QVariant / false.
    virtual QStringList fieldNames() const = 0;
    virtual QVariant fieldValue(QStringView name) const = 0;
    virtual bool setFieldValue(QStringView name, const QVariant &value) = 0;

protected:
    TRecordBase() = default;
    TRecordBase(const TRecordBase &) = default;
    TRecordBase &operator=(const TRecordBase &) = default;
};

// Helpers shared by every record class.
namespace recordjson {

// Appends s as a JSON string literal (quoted, escaped, UTF-8).
void appendString(QByteArray &out, QStringView s);
// JSON has no NaN or infinity: encoding one throws RecordFormatError naming the member.
void checkFinite(double d, const char *member);
// Appends a finite double in its shortest round-trip form.
void appendDouble(QByteArray &out, double d, const char *member);

// Opening and closing of {"type":..,"id":..,"fields":{ ... }}.
void beginRecord(QByteArray &out, QStringView typeName, int id);
void endRecord(QByteArray &out);
void appendMemberName(QByteArray &out, const char *name, bool first);

// The "fields" object of obj after checking "type" against expectedType.
QJsonObject fieldsOf(const QJsonObject &obj, QStringView expectedType);

QJsonObject parseObject(const QByteArray &text);

// Typed readers; throw RecordFormatError naming the member on a wrong kind or range.
QString readText(const QJsonValue &v, const char *member);
qint32 readInt32(const QJsonValue &v, const char *member);
double readDouble(const QJsonValue &v, const char *member);
bool readBool(const QJsonValue &v, const char *member);

// Converts a QVariant for setFieldValue; false when it does not convert.
bool convert(const QVariant &v, QString &out);
bool convert(const QVariant &v, qint32 &out);
bool convert(const QVariant &v, double &out);
bool convert(const QVariant &v, bool &out);

// Runs body; a RecordFormatError from it is thrown again with context + ": " in front.
template <class F> decltype(auto) withContext(const QString &context, F &&body)
{
    try {
        return body();
    } catch (const RecordFormatError &e) {
        throw RecordFormatError(context + QStringLiteral(": ") + e.message());
    }
}

} // namespace recordjson

// CRTP base that implements TRecordBase from Derived's field table (Derived::fieldTable(),
// Derived::staticTypeName()).
template <class Derived> class TRecord : public TRecordBase
{
public:
    QString typeName() const override { return Derived::staticTypeName(); }
    std::unique_ptr<TRecordBase> clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived &>(*this));
    }

    // Copies every field of source into this record.
    void Kopyala(const Derived &source)
    {
        for (const auto &f : Derived::fieldTable())
            std::visit([&](auto m) { self().*m = source.*m; }, f.member);
    }
    // A null source is an absent record: nothing is copied.
    void Kopyala(const Derived *source)
    {
        if (source)
            Kopyala(*source);
    }

    // Field-by-field equality (doubles compared exactly).
    friend bool operator==(const Derived &a, const Derived &b)
    {
        for (const auto &f : Derived::fieldTable()) {
            const bool same = std::visit([&](auto m) { return a.*m == b.*m; }, f.member);
            if (!same)
                return false;
        }
        return true;
    }

    QJsonObject toJson(int &nextId) const override
    {
        const int id = nextId++;
        QJsonObject fields;
        for (const auto &f : Derived::fieldTable()) {
            const QString key = QString::fromLatin1(f.name);
            std::visit(
                [&](auto m) {
                    using V = std::remove_cvref_t<decltype(self().*m)>;
                    if constexpr (std::is_same_v<V, double>)
                        recordjson::checkFinite(self().*m, f.name);
                    fields.insert(key, QJsonValue(self().*m));
                },
                f.member);
        }
        return QJsonObject{{QStringLiteral("type"), Derived::staticTypeName()},
                           {QStringLiteral("id"), id},
                           {QStringLiteral("fields"), fields}};
    }
    using TRecordBase::toJson;

    void appendJsonText(QByteArray &out, int &nextId) const override
    {
        recordjson::beginRecord(out, Derived::staticTypeName(), nextId++);
        bool first = true;
        for (const auto &f : Derived::fieldTable()) {
            recordjson::appendMemberName(out, f.name, first);
            first = false;
            std::visit([&](auto m) { appendValue(out, self().*m, f.name); }, f.member);
        }
        recordjson::endRecord(out);
    }

    void assignFromJson(const QJsonObject &obj) override
    {
        self() = Derived::fromJson(obj);
    }

    // A new record from its JSON object form; throws RecordFormatError.
    static Derived fromJson(const QJsonObject &obj)
    {
        const QJsonObject fields = recordjson::fieldsOf(obj, Derived::staticTypeName());
        Derived r;
        for (const auto &f : Derived::fieldTable()) {
            const auto it = fields.constFind(QLatin1String(f.name));
            if (it == fields.constEnd())
                continue;
            readInto(r, f, it.value());
        }
        return r;
    }
    static Derived fromJsonText(const QByteArray &text) { return fromJson(recordjson::parseObject(text)); }

    QStringList fieldNames() const override
    {
        QStringList names;
        for (const auto &f : Derived::fieldTable())
            names.append(QString::fromLatin1(f.name));
        return names;
    }
    QVariant fieldValue(QStringView name) const override
    {
        const auto *f = find(name);
        if (!f)
            return {};
        return std::visit([&](auto m) { return QVariant::fromValue(self().*m); }, f->member);
    }
    bool setFieldValue(QStringView name, const QVariant &value) override
    {
        const auto *f = find(name);
        if (!f)
            return false;
        return std::visit([&](auto m) { return recordjson::convert(value, self().*m); }, f->member);
    }

protected:
    TRecord() = default;

private:
    Derived &self() { return static_cast<Derived &>(*this); }
    const Derived &self() const { return static_cast<const Derived &>(*this); }

    static const FieldDesc<Derived> *find(QStringView name)
    {
        for (const auto &f : Derived::fieldTable())
            if (name == QLatin1String(f.name))
                return &f;
        return nullptr;
    }

    static void appendValue(QByteArray &out, const QString &v, const char *) { recordjson::appendString(out, v); }
    static void appendValue(QByteArray &out, qint32 v, const char *) { out += QByteArray::number(v); }
    static void appendValue(QByteArray &out, double v, const char *member)
    {
        recordjson::appendDouble(out, v, member);
    }
    static void appendValue(QByteArray &out, bool v, const char *) { out += v ? "true" : "false"; }

    static void readInto(Derived &r, const FieldDesc<Derived> &f, const QJsonValue &v)
    {
        std::visit(
            [&](auto m) {
                using V = std::remove_cvref_t<decltype(r.*m)>;
                if constexpr (std::is_same_v<V, QString>)
                    r.*m = recordjson::readText(v, f.name);
                else if constexpr (std::is_same_v<V, qint32>)
                    r.*m = recordjson::readInt32(v, f.name);
                else if constexpr (std::is_same_v<V, double>)
                    r.*m = recordjson::readDouble(v, f.name);
                else
                    r.*m = recordjson::readBool(v, f.name);
            },
            f.member);
    }
};

// Declaring a record from its field list LIST(X), where X(name, Kind, start) names one field:
//   class TFoo : public TRecord<TFoo> { TM_RECORD_BODY(TFoo, "unit", TFOO_FIELDS) };
// and in the .cpp: TM_RECORD_TABLE(TFoo, TFOO_FIELDS)
#define TM_RECORD_MEMBER_(name, kind, start) FieldStorageType<FieldKind::kind> name = start;
#define TM_RECORD_COUNT_(name, kind, start) +1
#define TM_RECORD_DESC_(name, kind, start) FieldDesc<Self_>{#name, FieldKind::kind, &Self_::name},

#define TM_RECORD_BODY(Class, unit, LIST)                                                                   \
public:                                                                                                     \
    LIST(TM_RECORD_MEMBER_)                                                                                 \
    static constexpr std::size_t fieldCount = 0 LIST(TM_RECORD_COUNT_);                                    \
    static QString staticTypeName() { return QStringLiteral(unit "." #Class); }                            \
    static std::span<const FieldDesc<Class>> fieldTable();

#define TM_RECORD_TABLE(Class, LIST)                                                                        \
    std::span<const FieldDesc<Class>> Class::fieldTable()                                                  \
    {                                                                                                       \
        using Self_ = Class;                                                                                \
        static const std::array<FieldDesc<Class>, Class::fieldCount> table{{LIST(TM_RECORD_DESC_)}};       \
        return table;                                                                                       \
    }

// A record whose one member is an array of records of class Elem, held by value, so releasing the
// holder releases its elements. JSON form: {"type":..,"id":..,"fields":{"<member>":[ elem, elem, ... ]}}
// with each element in its own record form; a null array reads as empty.
// Derived provides staticTypeName(), arrayMemberName() and items() (const and non-const).
template <class Derived, class Elem> class TRecordArray : public TRecordBase
{
public:
    QString typeName() const override { return Derived::staticTypeName(); }
    std::unique_ptr<TRecordBase> clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived &>(*this));
    }

    QJsonObject toJson(int &nextId) const override
    {
        const int id = nextId++;
        QJsonArray array;
        for (const Elem &e : self().items())
            array.append(e.toJson(nextId));
        QJsonObject fields{{QString::fromLatin1(Derived::arrayMemberName()), array}};
        return QJsonObject{{QStringLiteral("type"), Derived::staticTypeName()},
                           {QStringLiteral("id"), id},
                           {QStringLiteral("fields"), fields}};
    }
    using TRecordBase::toJson;

    void appendJsonText(QByteArray &out, int &nextId) const override
    {
        recordjson::beginRecord(out, Derived::staticTypeName(), nextId++);
        recordjson::appendMemberName(out, Derived::arrayMemberName(), true);
        out += '[';
        bool first = true;
        for (const Elem &e : self().items()) {
            if (!first)
                out += ',';
            first = false;
            e.appendJsonText(out, nextId);
        }
        out += ']';
        recordjson::endRecord(out);
    }

    void assignFromJson(const QJsonObject &obj) override { self() = Derived::fromJson(obj); }

    friend bool operator==(const Derived &a, const Derived &b) { return a.items() == b.items(); }

    static Derived fromJson(const QJsonObject &obj)
    {
        const QJsonObject fields = recordjson::fieldsOf(obj, Derived::staticTypeName());
        Derived r;
        const char *member = Derived::arrayMemberName();
        const QJsonValue v = fields.value(QLatin1String(member));
        if (v.isUndefined() || v.isNull())
            return r;
        if (!v.isArray())
            throw RecordFormatError(QString::fromLatin1(member) + QStringLiteral(": expected an array of records"));
        const QJsonArray array = v.toArray();
        r.items().reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QString context = QString::fromLatin1(member) + u'[' + QString::number(i) + u']';
            recordjson::withContext(context, [&] {
                const QJsonValue ev = array.at(i);
                if (!ev.isObject())
                    throw RecordFormatError(QStringLiteral("expected a record object"));
                r.items().push_back(Elem::fromJson(ev.toObject()));
            });
        }
        return r;
    }
    static Derived fromJsonText(const QByteArray &text) { return fromJson(recordjson::parseObject(text)); }

    QStringList fieldNames() const override { return {QString::fromLatin1(Derived::arrayMemberName())}; }
    // The array is not a scalar field.
    QVariant fieldValue(QStringView) const override { return {}; }
    bool setFieldValue(QStringView, const QVariant &) override { return false; }

protected:
    TRecordArray() = default;

private:
    Derived &self() { return static_cast<Derived &>(*this); }
    const Derived &self() const { return static_cast<const Derived &>(*this); }
};
