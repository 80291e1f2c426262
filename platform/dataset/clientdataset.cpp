#include "platform/dataset/clientdataset.h"

#include "platform/dataset/numberformat.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct TypeName {
    FieldType type;
    const char *name;
};

constexpr TypeName kTypeNames[] = {
    {FieldType::Int32, "int32"}, {FieldType::Int64, "int64"},   {FieldType::Float, "float"},
    {FieldType::Currency, "currency"}, {FieldType::Text, "text"}, {FieldType::Memo, "memo"},
    {FieldType::Date, "date"},   {FieldType::DateTime, "datetime"}, {FieldType::Bool, "bool"},
    {FieldType::Blob, "blob"},
};

[[noreturn]] void fail(const QString &message)
{
    throw std::invalid_argument(message.toStdString());
}

enum class Store { Integer, Real, String, Blob };

Store storeOf(FieldType t)
{
    switch (t) {
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::Bool:
        return Store::Integer;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Date:
    case FieldType::DateTime:
        return Store::Real;
    case FieldType::Text:
    case FieldType::Memo:
        return Store::String;
    case FieldType::Blob:
        return Store::Blob;
    }
    return Store::String;
}

const QDate kEpoch(1899, 12, 30);

// The locale's short date with a four-digit year (business lists span decades).
QString shortDateFormat(const QLocale &locale)
{
    QString f = locale.dateFormat(QLocale::ShortFormat);
    if (!f.contains(u"yyyy"))
        f.replace(u"yy"_s, u"yyyy"_s);
    return f;
}

// One column: a typed vector, a null bitmap, and for text a pool of distinct strings so that
// repeated values (brands, groups, units) are held once.
struct Column {
    FieldDef def;
    Store store = Store::String;
    QString displayFormat;
    std::vector<qint64> ints;
    std::vector<double> reals;
    std::vector<quint32> textIds;
    std::vector<QByteArray> blobs;
    std::vector<quint64> nulls;        // bit set = null
    QList<QString> pool{QString()};    // id 0 is the empty string
    QHash<QString, quint32> poolIndex;
    bool dedupe = true;

    void resize(int rows)
    {
        switch (store) {
        case Store::Integer: ints.resize(rows); break;
        case Store::Real: reals.resize(rows); break;
        case Store::String: textIds.resize(rows); break;
        case Store::Blob: blobs.resize(rows); break;
        }
        const size_t words = (size_t(rows) + 63) / 64;
        const size_t old = nulls.size();
        nulls.resize(words);
        for (size_t i = old; i < words; ++i)
            nulls[i] = ~quint64(0);
    }
    void reserve(int rows)
    {
        switch (store) {
        case Store::Integer: ints.reserve(rows); break;
        case Store::Real: reals.reserve(rows); break;
        case Store::String: textIds.reserve(rows); break;
        case Store::Blob: blobs.reserve(rows); break;
        }
        nulls.reserve((size_t(rows) + 63) / 64);
    }
    bool isNull(int row) const { return nulls[size_t(row) >> 6] >> (row & 63) & 1; }
    void setNullBit(int row, bool null)
    {
        const quint64 bit = quint64(1) << (row & 63);
        if (null)
            nulls[size_t(row) >> 6] |= bit;
        else
            nulls[size_t(row) >> 6] &= ~bit;
    }
    quint32 intern(const QString &s)
    {
        if (s.isEmpty())
            return 0;
        if (!dedupe) {
            pool.append(s);
            return quint32(pool.size() - 1);
        }
        // A column of mostly distinct values (codes) gains nothing from the index; drop it.
        if (pool.size() > 4096 && pool.size() > qsizetype(textIds.size()) / 2) {
            dedupe = false;
            poolIndex = {};
            pool.append(s);
            return quint32(pool.size() - 1);
        }
        auto it = poolIndex.constFind(s);
        if (it != poolIndex.cend())
            return it.value();
        const auto id = quint32(pool.size());
        pool.append(s);
        poolIndex.insert(s, id);
        return id;
    }
    void clearRows()
    {
        ints = {};
        reals = {};
        textIds = {};
        blobs = {};
        nulls = {};
        pool = {QString()};
        poolIndex.clear();
        dedupe = true;
    }
};

} // namespace

QString fieldTypeName(FieldType t)
{
    for (const auto &tn : kTypeNames)
        if (tn.type == t)
            return QLatin1String(tn.name);
    return QString();
}

bool fieldTypeFromName(const QString &name, FieldType *out)
{
    for (const auto &tn : kTypeNames) {
        if (name.compare(QLatin1String(tn.name), Qt::CaseInsensitive) == 0) {
            if (out)
                *out = tn.type;
            return true;
        }
    }
    return false;
}

FieldType requireFieldType(const QString &name)
{
    FieldType t;
    if (!fieldTypeFromName(name, &t))
        fail(QStringLiteral("unknown column type \"%1\"").arg(name));
    return t;
}

double ClientDataSet::dateTimeToDays(const QDateTime &dt)
{
    const qint64 days = kEpoch.daysTo(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction still counts forward within the day.
    return days >= 0 ? days + frac : days - frac;
}

double ClientDataSet::dateToDays(const QDate &d)
{
    return double(kEpoch.daysTo(d));
}

QDateTime ClientDataSet::daysToDateTime(double days)
{
    const double whole = std::trunc(days);
    const qint64 ms = qRound64(std::fabs(days - whole) * 86400000.0);
    QDate date = kEpoch.addDays(qint64(whole));
    if (ms >= 86400000)
        return QDateTime(date.addDays(1), QTime(0, 0));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

struct ClientDataSet::Private {
    std::vector<Column> columns;
    QHash<QString, int> index;          // case-folded name -> column
    int rows = 0;
    bool active = false;
    int cursor = -1;
    bool eof = true;
    int disabled = 0;
    bool pendingStructure = false;
    bool pendingRows = false;
    bool pendingCurrent = false;

    const Column &col(int field) const
    {
        if (field < 0 || field >= int(columns.size()))
            throw std::out_of_range(QStringLiteral("field index %1 out of range (%2 fields)")
                                        .arg(field).arg(columns.size()).toStdString());
        return columns[size_t(field)];
    }
    Column &col(int field) { return const_cast<Column &>(std::as_const(*this).col(field)); }
    void checkRow(int row) const
    {
        if (row < 0 || row >= rows)
            throw std::out_of_range(QStringLiteral("row %1 out of range (%2 rows)")
                                        .arg(row).arg(rows).toStdString());
    }
};

ClientDataSet::ClientDataSet(QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
}

ClientDataSet::~ClientDataSet() = default;

// ---- notifications -------------------------------------------------------------------------

void ClientDataSet::notifyStructure()
{
    if (d->disabled) {
        d->pendingStructure = true;
        return;
    }
    Q_EMIT structureChanged();
}

void ClientDataSet::notifyRows()
{
    if (d->disabled) {
        d->pendingRows = true;
        return;
    }
    Q_EMIT rowsReset();
}

void ClientDataSet::notifyCell(int row, int field)
{
    if (d->disabled) {
        d->pendingRows = true;
        return;
    }
    Q_EMIT cellChanged(row, field);
}

void ClientDataSet::notifyCurrent()
{
    if (d->disabled) {
        d->pendingCurrent = true;
        return;
    }
    Q_EMIT currentChanged(d->cursor);
}

void ClientDataSet::disableControls()
{
    ++d->disabled;
}

void ClientDataSet::enableControls()
{
    if (d->disabled == 0)
        return;
    if (--d->disabled > 0)
        return;
    const bool structure = std::exchange(d->pendingStructure, false);
    const bool rows = std::exchange(d->pendingRows, false);
    const bool current = std::exchange(d->pendingCurrent, false);
    if (structure)
        Q_EMIT structureChanged();
    else if (rows)
        Q_EMIT rowsReset();
    if (current || structure || rows)
        Q_EMIT currentChanged(d->cursor);
}

bool ClientDataSet::controlsDisabled() const
{
    return d->disabled > 0;
}

// ---- structure -----------------------------------------------------------------------------

void ClientDataSet::setFields(const QList<FieldDef> &defs)
{
    std::vector<Column> columns;
    QHash<QString, int> index;
    columns.reserve(size_t(defs.size()));
    for (const FieldDef &def : defs) {
        if (def.name.trimmed().isEmpty())
            fail(QStringLiteral("column %1 has no name").arg(columns.size()));
        if (fieldTypeName(def.type).isEmpty())
            fail(QStringLiteral("column \"%1\" has an unknown type").arg(def.name));
        const QString key = def.name.toCaseFolded();
        if (index.contains(key))
            fail(QStringLiteral("column \"%1\" appears twice").arg(def.name));
        index.insert(key, int(columns.size()));
        Column c;
        c.def = def;
        c.store = storeOf(def.type);
        columns.push_back(std::move(c));
    }
    d->columns = std::move(columns);
    d->index = std::move(index);
    d->rows = 0;
    d->active = true;
    d->cursor = -1;
    d->eof = true;
    notifyStructure();
}

QList<FieldDef> ClientDataSet::fields() const
{
    QList<FieldDef> out;
    out.reserve(qsizetype(d->columns.size()));
    for (const Column &c : d->columns)
        out.append(c.def);
    return out;
}

int ClientDataSet::fieldCount() const
{
    return int(d->columns.size());
}

int ClientDataSet::fieldIndex(const QString &name) const
{
    return d->index.value(name.toCaseFolded(), -1);
}

FieldDef ClientDataSet::field(int index) const
{
    return d->col(index).def;
}

QString ClientDataSet::displayFormat(int index) const
{
    return d->col(index).displayFormat;
}

void ClientDataSet::setDisplayFormat(int index, const QString &format)
{
    Column &c = d->col(index);
    if (c.displayFormat == format)
        return;
    c.displayFormat = format;
    notifyRows();
}

bool ClientDataSet::isActive() const
{
    return d->active;
}

void ClientDataSet::open()
{
    d->active = true;
}

void ClientDataSet::close()
{
    d->columns.clear();
    d->index.clear();
    d->rows = 0;
    d->active = false;
    d->cursor = -1;
    d->eof = true;
    notifyStructure();
}

// ---- reading -------------------------------------------------------------------------------

int ClientDataSet::rowCount() const
{
    return d->rows;
}

bool ClientDataSet::isNull(int row, int field) const
{
    const Column &c = d->col(field);
    d->checkRow(row);
    return c.isNull(row);
}

QVariant ClientDataSet::value(int row, int field) const
{
    const Column &c = d->col(field);
    d->checkRow(row);
    if (c.isNull(row))
        return QVariant();
    switch (c.def.type) {
    case FieldType::Int32: return QVariant(int(c.ints[size_t(row)]));
    case FieldType::Int64: return QVariant(qlonglong(c.ints[size_t(row)]));
    case FieldType::Bool: return QVariant(c.ints[size_t(row)] != 0);
    case FieldType::Float:
    case FieldType::Currency: return QVariant(c.reals[size_t(row)]);
    case FieldType::Date: return QVariant(daysToDateTime(c.reals[size_t(row)]).date());
    case FieldType::DateTime: return QVariant(daysToDateTime(c.reals[size_t(row)]));
    case FieldType::Text:
    case FieldType::Memo: return QVariant(c.pool.at(c.textIds[size_t(row)]));
    case FieldType::Blob: return QVariant(c.blobs[size_t(row)]);
    }
    return QVariant();
}

double ClientDataSet::doubleValue(int row, int field) const
{
    const Column &c = d->col(field);
    d->checkRow(row);
    if (c.isNull(row))
        return 0.0;
    switch (c.store) {
    case Store::Integer: return double(c.ints[size_t(row)]);
    case Store::Real: return c.reals[size_t(row)];
    case Store::String: {
        bool ok = false;
        const double v = QLocale::c().toDouble(c.pool.at(c.textIds[size_t(row)]).trimmed(), &ok);
        return ok ? v : 0.0;
    }
    case Store::Blob: return 0.0;
    }
    return 0.0;
}

QString ClientDataSet::textValue(int row, int field) const
{
    const Column &c = d->col(field);
    d->checkRow(row);
    if (c.isNull(row))
        return QString();
    switch (c.def.type) {
    case FieldType::Int32:
    case FieldType::Int64: return QString::number(c.ints[size_t(row)]);
    case FieldType::Bool: return c.ints[size_t(row)] ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Float:
    case FieldType::Currency: return QString::number(c.reals[size_t(row)], 'g', 15);
    case FieldType::Date: return daysToDateTime(c.reals[size_t(row)]).date().toString(Qt::ISODate);
    case FieldType::DateTime: return daysToDateTime(c.reals[size_t(row)]).toString(Qt::ISODate);
    case FieldType::Text:
    case FieldType::Memo: return c.pool.at(c.textIds[size_t(row)]);
    case FieldType::Blob: return QString::fromLatin1(c.blobs[size_t(row)].toHex());
    }
    return QString();
}

QString ClientDataSet::displayText(int row, int field) const
{
    const Column &c = d->col(field);
    d->checkRow(row);
    if (c.isNull(row))
        return QString();
    const QLocale locale;
    switch (c.def.type) {
    case FieldType::Int32:
    case FieldType::Int64:
        if (!c.displayFormat.isEmpty())
            return formatFloat(c.displayFormat, double(c.ints[size_t(row)]), locale);
        return QString::number(c.ints[size_t(row)]);
    case FieldType::Float:
        if (!c.displayFormat.isEmpty())
            return formatFloat(c.displayFormat, c.reals[size_t(row)], locale);
        return formatGeneral(c.reals[size_t(row)], locale);
    case FieldType::Currency:
        // A money field shows two decimals even before a format is given.
        return formatFloat(c.displayFormat.isEmpty() ? QStringLiteral("#,##0.00") : c.displayFormat,
                           c.reals[size_t(row)], locale);
    case FieldType::Date: {
        const QDate date = daysToDateTime(c.reals[size_t(row)]).date();
        return locale.toString(date, c.displayFormat.isEmpty() ? shortDateFormat(locale) : c.displayFormat);
    }
    case FieldType::DateTime: {
        const QDateTime dt = daysToDateTime(c.reals[size_t(row)]);
        return locale.toString(dt, c.displayFormat.isEmpty()
                                       ? shortDateFormat(locale) + u' ' + locale.timeFormat(QLocale::ShortFormat)
                                       : c.displayFormat);
    }
    case FieldType::Bool: return c.ints[size_t(row)] ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Text:
    case FieldType::Memo: return c.pool.at(c.textIds[size_t(row)]);
    case FieldType::Blob: return QStringLiteral("(BLOB)");
    }
    return QString();
}

// ---- writing -------------------------------------------------------------------------------

void ClientDataSet::reserveRows(int n)
{
    for (Column &c : d->columns)
        c.reserve(n);
}

int ClientDataSet::appendRow()
{
    if (d->columns.empty())
        fail(QStringLiteral("a row cannot be added to a dataset without columns"));
    const int row = d->rows++;
    for (Column &c : d->columns)
        c.resize(d->rows);
    d->active = true;
    if (d->disabled) {
        d->pendingRows = true;
    } else {
        Q_EMIT rowAppended(row);
    }
    if (d->cursor < 0) {
        d->cursor = 0;
        d->eof = false;
        notifyCurrent();
    }
    return row;
}

int ClientDataSet::appendRow(const QVariantList &values)
{
    if (values.size() != fieldCount())
        fail(QStringLiteral("a row of %1 values does not fit %2 columns").arg(values.size()).arg(fieldCount()));
    // Convert before adding, so a bad value leaves no half-filled row behind.
    ClientDataSet probe;
    probe.setFields(fields());
    probe.appendRow();
    for (int f = 0; f < fieldCount(); ++f)
        probe.setValue(0, f, values.at(f));
    const int row = appendRow();
    for (int f = 0; f < fieldCount(); ++f)
        copyCell(probe, 0, f, row);
    return row;
}

void ClientDataSet::copyCell(const ClientDataSet &from, int fromRow, int field, int row)
{
    const Column &src = from.d->col(field);
    Column &dst = d->col(field);
    if (src.isNull(fromRow)) {
        dst.setNullBit(row, true);
        return;
    }
    dst.setNullBit(row, false);
    switch (dst.store) {
    case Store::Integer: dst.ints[size_t(row)] = src.ints[size_t(fromRow)]; break;
    case Store::Real: dst.reals[size_t(row)] = src.reals[size_t(fromRow)]; break;
    case Store::String: dst.textIds[size_t(row)] = dst.intern(src.pool.at(src.textIds[size_t(fromRow)])); break;
    case Store::Blob: dst.blobs[size_t(row)] = src.blobs[size_t(fromRow)]; break;
    }
}

void ClientDataSet::setNull(int row, int field)
{
    Column &c = d->col(field);
    d->checkRow(row);
    c.setNullBit(row, true);
    switch (c.store) {
    case Store::Integer: c.ints[size_t(row)] = 0; break;
    case Store::Real: c.reals[size_t(row)] = 0; break;
    case Store::String: c.textIds[size_t(row)] = 0; break;
    case Store::Blob: c.blobs[size_t(row)] = QByteArray(); break;
    }
    notifyCell(row, field);
}

void ClientDataSet::setInt(int row, int field, qint64 v)
{
    Column &c = d->col(field);
    d->checkRow(row);
    switch (c.store) {
    case Store::Integer:
        if (c.def.type == FieldType::Int32 && (v < INT32_MIN || v > INT32_MAX))
            fail(QStringLiteral("%1 does not fit the int32 column \"%2\"").arg(v).arg(c.def.name));
        c.ints[size_t(row)] = c.def.type == FieldType::Bool ? qint64(v != 0) : v;
        break;
    case Store::Real:
        c.reals[size_t(row)] = double(v);
        break;
    default:
        fail(QStringLiteral("the %1 column \"%2\" does not take a number").arg(fieldTypeName(c.def.type), c.def.name));
    }
    c.setNullBit(row, false);
    notifyCell(row, field);
}

void ClientDataSet::setDouble(int row, int field, double v)
{
    Column &c = d->col(field);
    d->checkRow(row);
    if (!std::isfinite(v))
        fail(QStringLiteral("the column \"%1\" does not take a non-finite number").arg(c.def.name));
    switch (c.store) {
    case Store::Real:
        c.reals[size_t(row)] = v;
        break;
    case Store::Integer:
        if (std::trunc(v) != v)
            fail(QStringLiteral("%1 is not a whole number for the %2 column \"%3\"")
                     .arg(v).arg(fieldTypeName(c.def.type), c.def.name));
        setInt(row, field, qint64(v));
        return;
    default:
        fail(QStringLiteral("the %1 column \"%2\" does not take a number").arg(fieldTypeName(c.def.type), c.def.name));
    }
    c.setNullBit(row, false);
    notifyCell(row, field);
}

void ClientDataSet::setText(int row, int field, const QString &v)
{
    Column &c = d->col(field);
    d->checkRow(row);
    if (c.store != Store::String)
        fail(QStringLiteral("the %1 column \"%2\" does not take text").arg(fieldTypeName(c.def.type), c.def.name));
    c.textIds[size_t(row)] = c.intern(v);
    c.setNullBit(row, false);
    notifyCell(row, field);
}

void ClientDataSet::setBool(int row, int field, bool v)
{
    Column &c = d->col(field);
    if (c.store != Store::Integer)
        fail(QStringLiteral("the %1 column \"%2\" does not take a flag").arg(fieldTypeName(c.def.type), c.def.name));
    setInt(row, field, v ? 1 : 0);
}

void ClientDataSet::setBlob(int row, int field, const QByteArray &v)
{
    Column &c = d->col(field);
    d->checkRow(row);
    if (c.store != Store::Blob)
        fail(QStringLiteral("the %1 column \"%2\" does not take bytes").arg(fieldTypeName(c.def.type), c.def.name));
    c.blobs[size_t(row)] = v;
    c.setNullBit(row, false);
    notifyCell(row, field);
}

void ClientDataSet::setValue(int row, int field, const QVariant &v)
{
    const Column &c = d->col(field);
    d->checkRow(row);
    if (!v.isValid() || v.isNull()) {
        setNull(row, field);
        return;
    }
    const int id = v.metaType().id();
    auto badValue = [&] {
        fail(QStringLiteral("the value \"%1\" does not fit the %2 column \"%3\"")
                 .arg(v.toString(), fieldTypeName(c.def.type), c.def.name));
    };
    switch (c.def.type) {
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::Float:
    case FieldType::Currency: {
        if (id == QMetaType::Bool) {
            setInt(row, field, v.toBool() ? 1 : 0);
            return;
        }
        bool ok = false;
        if (id == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (c.store == Store::Integer) {
                const qint64 n = s.toLongLong(&ok);
                if (ok)
                    setInt(row, field, n);
            } else {
                const double x = QLocale::c().toDouble(s, &ok);
                if (ok)
                    setDouble(row, field, x);
            }
            if (!ok)
                badValue();
            return;
        }
        if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt
            || id == QMetaType::Short || id == QMetaType::Char || id == QMetaType::Long) {
            setInt(row, field, v.toLongLong());
            return;
        }
        const double x = v.toDouble(&ok);
        if (!ok)
            badValue();
        setDouble(row, field, x);
        return;
    }
    case FieldType::Bool:
        if (id == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            if (s == u"true" || s == u"1")
                setInt(row, field, 1);
            else if (s == u"false" || s == u"0")
                setInt(row, field, 0);
            else
                badValue();
            return;
        }
        setInt(row, field, v.toBool() ? 1 : 0);
        return;
    case FieldType::Date:
    case FieldType::DateTime:
        if (id == QMetaType::QDate) {
            if (!v.toDate().isValid())
                badValue();
            setDouble(row, field, dateToDays(v.toDate()));
        } else if (id == QMetaType::QDateTime) {
            if (!v.toDateTime().isValid())
                badValue();
            setDouble(row, field, dateTimeToDays(v.toDateTime()));
        } else {
            bool ok = false;
            const double x = v.toDouble(&ok);
            if (!ok || id == QMetaType::QString)
                badValue();
            setDouble(row, field, x);
        }
        return;
    case FieldType::Text:
    case FieldType::Memo:
        if (!v.canConvert<QString>())
            badValue();
        setText(row, field, v.toString());
        return;
    case FieldType::Blob:
        if (id != QMetaType::QByteArray)
            badValue();
        setBlob(row, field, v.toByteArray());
        return;
    }
}

void ClientDataSet::emptyDataSet()
{
    for (Column &c : d->columns)
        c.clearRows();
    d->rows = 0;
    d->cursor = -1;
    d->eof = true;
    notifyRows();
}

void ClientDataSet::takeContentFrom(ClientDataSet &other)
{
    if (&other == this)
        return;
    d->columns = std::move(other.d->columns);
    d->index = std::move(other.d->index);
    d->rows = other.d->rows;
    d->active = other.d->active;
    d->cursor = d->rows > 0 ? 0 : -1;
    d->eof = d->rows == 0;
    other.d->columns.clear();
    other.d->index.clear();
    other.d->rows = 0;
    other.d->active = false;
    other.d->cursor = -1;
    other.d->eof = true;
    notifyStructure();
    other.notifyStructure();
}

// ---- cursor --------------------------------------------------------------------------------

int ClientDataSet::recNo() const
{
    return d->cursor;
}

bool ClientDataSet::eof() const
{
    return d->eof;
}

void ClientDataSet::first()
{
    d->cursor = d->rows > 0 ? 0 : -1;
    d->eof = d->rows == 0;
    notifyCurrent();
}

void ClientDataSet::next()
{
    if (d->cursor + 1 < d->rows) {
        ++d->cursor;
        d->eof = false;
        notifyCurrent();
    } else {
        d->eof = true;
    }
}

void ClientDataSet::last()
{
    d->cursor = d->rows - 1;
    d->eof = d->rows == 0;
    notifyCurrent();
}

void ClientDataSet::setRecNo(int row)
{
    if (d->rows == 0 && row == -1)
        return;
    d->checkRow(row);
    d->eof = false;
    if (d->cursor == row)
        return;
    d->cursor = row;
    notifyCurrent();
}

bool ClientDataSet::locate(const QString &fieldName, const QVariant &value)
{
    const int f = fieldIndex(fieldName);
    if (f < 0)
        fail(QStringLiteral("the dataset has no column \"%1\"").arg(fieldName));
    const Column &c = d->columns[size_t(f)];
    const bool wantNull = !value.isValid() || value.isNull();
    for (int r = 0; r < d->rows; ++r) {
        bool match;
        if (c.isNull(r)) {
            match = wantNull;
        } else if (wantNull) {
            match = false;
        } else {
            switch (c.store) {
            case Store::String: match = c.pool.at(c.textIds[size_t(r)]) == value.toString(); break;
            case Store::Blob: match = c.blobs[size_t(r)] == value.toByteArray(); break;
            default: {
                bool ok = false;
                double x;
                if (value.metaType().id() == QMetaType::QDate)
                    x = dateToDays(value.toDate()), ok = true;
                else if (value.metaType().id() == QMetaType::QDateTime)
                    x = dateTimeToDays(value.toDateTime()), ok = true;
                else
                    x = value.toDouble(&ok);
                const double own = c.store == Store::Integer ? double(c.ints[size_t(r)]) : c.reals[size_t(r)];
                match = ok && own == x;
            }
            }
        }
        if (match) {
            setRecNo(r);
            return true;
        }
    }
    return false;
}

QVariant ClientDataSet::fieldByName(const QString &name) const
{
    const int f = fieldIndex(name);
    if (f < 0)
        fail(QStringLiteral("the dataset has no column \"%1\"").arg(name));
    if (d->cursor < 0)
        return QVariant();
    return value(d->cursor, f);
}

void ClientDataSet::setFieldByName(const QString &name, const QVariant &v)
{
    const int f = fieldIndex(name);
    if (f < 0)
        fail(QStringLiteral("the dataset has no column \"%1\"").arg(name));
    if (d->cursor < 0)
        fail(QStringLiteral("the dataset has no current row to write \"%1\" into").arg(name));
    setValue(d->cursor, f, v);
}

// ---- sorting support -----------------------------------------------------------------------

std::vector<int> ClientDataSet::sortedRows(int field, Qt::SortOrder order) const
{
    const Column &c = d->col(field);
    std::vector<int> rows(size_t(d->rows));
    std::iota(rows.begin(), rows.end(), 0);
    // Nulls sort before every value; ties keep the dataset order (stable).
    auto nullRank = [&](int r) { return c.isNull(r) ? 0 : 1; };
    auto sortBy = [&](auto key) {
        auto less = [&](int a, int b) {
            const int na = nullRank(a), nb = nullRank(b);
            if (na != nb)
                return order == Qt::AscendingOrder ? na < nb : na > nb;
            if (na == 0)
                return false;
            return order == Qt::AscendingOrder ? key(a) < key(b) : key(b) < key(a);
        };
        std::stable_sort(rows.begin(), rows.end(), less);
    };
    switch (c.store) {
    case Store::Integer: sortBy([&](int r) { return c.ints[size_t(r)]; }); break;
    case Store::Real: sortBy([&](int r) { return c.reals[size_t(r)]; }); break;
    case Store::Blob: sortBy([&](int r) { return c.blobs[size_t(r)].size(); }); break;
    case Store::String: {
        // Rank the distinct strings once with the locale's collation, then sort rows by rank.
        std::vector<int> byText(size_t(c.pool.size()));
        std::iota(byText.begin(), byText.end(), 0);
        QCollator collator;
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(byText.size());
        for (const QString &s : c.pool)
            keys.push_back(collator.sortKey(s));
        std::stable_sort(byText.begin(), byText.end(),
                         [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
        // Strings that collate equal share a rank, so their rows keep the dataset order.
        std::vector<int> rank(byText.size());
        int current = 0;
        for (size_t i = 0; i < byText.size(); ++i) {
            if (i > 0 && keys[size_t(byText[i - 1])].compare(keys[size_t(byText[i])]) != 0)
                ++current;
            rank[size_t(byText[i])] = current;
        }
        sortBy([&](int r) { return rank[c.textIds[size_t(r)]]; });
        break;
    }
    }
    return rows;
}
