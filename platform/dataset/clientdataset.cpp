/*
 * Implements the dataset's type names, day-number dates, change notifications, structure, typed
 * reads and cursor. Each cell read checks the column and row through Private::col and checkRow,
 * which throw std::out_of_range, then tests the null bit, then picks the value's vector by the
 * column's Store. Structure, row, cell and cursor changes go through the notify helpers. While
 * disableControls is in force, those helpers only record what changed, and the outermost
 * enableControls emits one summary. setFields and close both leave the cursor at -1 with eof set.
 */
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/clientdataset_p.h"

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
using dataset_detail::fail;
using dataset_detail::storeOf;

namespace {

struct TypeName {
    FieldType type;
    const char *name;
};

// The wire names, searched both ways; fieldTypeName gives an empty string for a type missing here,
// which setFields treats as unknown.
constexpr TypeName kTypeNames[] = {
    {FieldType::Int32, "int32"}, {FieldType::Int64, "int64"},   {FieldType::Float, "float"},
    {FieldType::Currency, "currency"}, {FieldType::Text, "text"}, {FieldType::Memo, "memo"},
    {FieldType::Date, "date"},   {FieldType::DateTime, "datetime"}, {FieldType::Bool, "bool"},
    {FieldType::Blob, "blob"},
};
// Day 0 of stored dates: 1899-12-31 is day 1, 1900-01-01 is day 2.
const QDate kEpoch(1899, 12, 30);

// The locale's short date with a four-digit year (business lists span decades).
QString shortDateFormat(const QLocale &locale)
{
    // A format such as "dd.MM.yy" becomes "dd.MM.yyyy"; one that already has "yyyy" is kept.
    QString f = locale.dateFormat(QLocale::ShortFormat);
    if (!f.contains(u"yyyy"))
        f.replace(u"yy"_s, u"yyyy"_s);
    return f;
}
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
        // Case-insensitive, so "INT32" and "Int32" both give FieldType::Int32.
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
    // fail throws std::invalid_argument carrying the message.
    if (!fieldTypeFromName(name, &t))
        fail(QStringLiteral("unknown column type \"%1\"").arg(name));
    return t;
}

double ClientDataSet::dateTimeToDays(const QDateTime &dt)
{
    // Whole days plus the time as a fraction: 1900-01-01 12:00 gives 2 + 0.5 = 2.5, and 1899-12-29
    // 06:00 gives -1 - 0.25 = -1.25.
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
    // Truncating toward zero and taking the fraction's magnitude inverts dateTimeToDays: -1.25
    // gives day -1 (1899-12-29) and 21600000 ms, i.e. 06:00.
    const double whole = std::trunc(days);
    const qint64 ms = qRound64(std::fabs(days - whole) * 86400000.0);
    QDate date = kEpoch.addDays(qint64(whole));
    // Rounding a fraction just under 1 can reach a full day, which QTime cannot hold, so the date
    // rolls to the next midnight.
    if (ms >= 86400000)
        return QDateTime(date.addDays(1), QTime(0, 0));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}


ClientDataSet::ClientDataSet(QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
}

ClientDataSet::~ClientDataSet() = default;

// ---- notifications -------------------------------------------------------------------------

void ClientDataSet::notifyStructure()
{
    // While controls are disabled, the change is only remembered for enableControls.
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
    // A cell edit during a batch is recorded as a rows change, so the batch ends with one
    // rowsReset instead of individual cellChanged signals.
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
    // An enable without a matching disable is ignored.
    if (d->disabled == 0)
        return;
    // Only the outermost enable emits. Two disables, a setFields and two enables give nothing on
    // the first enable, then structureChanged and currentChanged(-1) on the second.
    if (--d->disabled > 0)
        return;
    const bool structure = std::exchange(d->pendingStructure, false);
    const bool rows = std::exchange(d->pendingRows, false);
    const bool current = std::exchange(d->pendingCurrent, false);
    // structureChanged already implies replaced rows, so rowsReset is sent only when the columns
    // stayed the same.
    if (structure)
        Q_EMIT structureChanged();
    else if (rows)
        Q_EMIT rowsReset();
    // After any change the cursor is re-announced, because the row it points to may hold other
    // data now.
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
    // The new columns are built in locals, so a definition that fails throws before the dataset's
    // current structure is touched.
    std::vector<Column> columns;
    QHash<QString, int> index;
    columns.reserve(size_t(defs.size()));
    for (const FieldDef &def : defs) {
        if (def.name.trimmed().isEmpty())
            fail(QStringLiteral("column %1 has no name").arg(columns.size()));
        if (fieldTypeName(def.type).isEmpty())
            fail(QStringLiteral("column \"%1\" has an unknown type").arg(def.name));
        // Names are keyed case-folded, so "CariNo" and "CARINO" count as the same column and are
        // rejected as duplicates.
        const QString key = def.name.toCaseFolded();
        if (index.contains(key))
            fail(QStringLiteral("column \"%1\" appears twice").arg(def.name));
        index.insert(key, int(columns.size()));
        Column c;
        c.def = def;
        c.store = storeOf(def.type);
        // Int32 and Bool cells go in 32-bit storage; Int64 uses 64-bit.
        c.narrow = def.type == FieldType::Int32 || def.type == FieldType::Bool;
        columns.push_back(std::move(c));
    }
    d->columns = std::move(columns);
    d->index = std::move(index);
    // A new structure starts with no rows, so the cursor is reset with it.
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
    // Case-insensitive lookup through the folded key; -1 when absent.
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
    // An unchanged format sends nothing; a new one resets the rows, because every row's display
    // text may change.
    if (c.displayFormat == format)
        return;
    c.displayFormat = format;
    notifyRows();
}

bool ClientDataSet::isActive() const
{
    return d->active;
}

// Only marks the dataset active; columns and rows are kept.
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
    // The column is checked before the row; both throw std::out_of_range when out of range.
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
    case FieldType::Int32: return QVariant(int(c.intAt(size_t(row))));
    case FieldType::Int64: return QVariant(qlonglong(c.intAt(size_t(row))));
    case FieldType::Bool: return QVariant(c.intAt(size_t(row)) != 0);
    case FieldType::Float:
    case FieldType::Currency: return QVariant(c.reals[size_t(row)]);
    // A Date cell yields only the QDate; any time fraction stored in it is dropped.
    case FieldType::Date: return QVariant(daysToDateTime(c.reals[size_t(row)]).date());
    case FieldType::DateTime: return QVariant(daysToDateTime(c.reals[size_t(row)]));
    case FieldType::Text:
    case FieldType::Memo: return QVariant(c.text(size_t(row)));
    case FieldType::Blob: return QVariant(c.blobs[size_t(row)]);
    }
    return QVariant();
}

// Gives a plain number for any cell. Integers and Bool give their value (Bool gives 0 or 1), and
// Date or DateTime cells give their day number. Text is trimmed and parsed with the C locale, so "
// 12.5 " gives 12.5 and unparsable text gives 0. Null and Blob cells give 0.
double ClientDataSet::doubleValue(int row, int field) const
{
    const Column &c = d->col(field);
    d->checkRow(row);
    if (c.isNull(row))
        return 0.0;
    switch (c.store) {
    case Store::Integer: return double(c.intAt(size_t(row)));
    case Store::Real: return c.reals[size_t(row)];
    case Store::String: {
        bool ok = false;
        const double v = QLocale::c().toDouble(c.text(size_t(row)).trimmed(), &ok);
        return ok ? v : 0.0;
    }
    case Store::Blob: return 0.0;
    }
    return 0.0;
}

// Locale-independent text: numbers to 15 significant digits, ISO dates, and Blob bytes as hex.
QString ClientDataSet::textValue(int row, int field) const
{
    const Column &c = d->col(field);
    d->checkRow(row);
    if (c.isNull(row))
        return QString();
    switch (c.def.type) {
    case FieldType::Int32:
    case FieldType::Int64: return QString::number(c.intAt(size_t(row)));
    case FieldType::Bool: return c.intAt(size_t(row)) ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Float:
    case FieldType::Currency: return QString::number(c.reals[size_t(row)], 'g', 15);
    case FieldType::Date: return daysToDateTime(c.reals[size_t(row)]).date().toString(Qt::ISODate);
    case FieldType::DateTime: return daysToDateTime(c.reals[size_t(row)]).toString(Qt::ISODate);
    case FieldType::Text:
    case FieldType::Memo: return c.text(size_t(row));
    case FieldType::Blob: return QString::fromLatin1(c.blobs[size_t(row)].toHex());
    }
    return QString();
}

std::string_view ClientDataSet::textUtf8(int row, int field) const
{
    const Column &c = d->col(field);
    d->checkRow(row);
    // Only text columns have a pool; any other column throws std::invalid_argument.
    if (c.store != Store::String)
        fail(QStringLiteral("the %1 column \"%2\" holds no text").arg(fieldTypeName(c.def.type), c.def.name));
    return c.pool.at(c.textIds[size_t(row)]);
}

QString ClientDataSet::displayText(int row, int field) const
{
    const Column &c = d->col(field);
    d->checkRow(row);
    if (c.isNull(row))
        return QString();
    // Unlike textValue, this follows the user's locale and the column's display format.
    const QLocale locale;
    switch (c.def.type) {
    case FieldType::Int32:
    case FieldType::Int64:
        if (!c.displayFormat.isEmpty())
            return formatFloat(c.displayFormat, double(c.intAt(size_t(row))), locale);
        return QString::number(c.intAt(size_t(row)));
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
        // Without a format, a Date shows the locale's short date with a four-digit year.
        return locale.toString(date, c.displayFormat.isEmpty() ? shortDateFormat(locale) : c.displayFormat);
    }
    case FieldType::DateTime: {
        const QDateTime dt = daysToDateTime(c.reals[size_t(row)]);
        return locale.toString(dt, c.displayFormat.isEmpty()
                                       ? shortDateFormat(locale) + u' ' + locale.timeFormat(QLocale::ShortFormat)
                                       : c.displayFormat);
    }
    case FieldType::Bool: return c.intAt(size_t(row)) ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Text:
    case FieldType::Memo: return c.text(size_t(row));
    case FieldType::Blob: return QStringLiteral("(BLOB)");
    }
    return QString();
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
    // On an empty dataset the cursor goes to -1 with eof set. currentChanged is emitted even when
    // the row stays the same.
    d->cursor = d->rows > 0 ? 0 : -1;
    d->eof = d->rows == 0;
    notifyCurrent();
}

void ClientDataSet::next()
{
    // At the last row the cursor stays put and only eof is set, with no notification: with 3 rows
    // and the cursor at 2, next leaves the cursor at 2 with eof true.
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
    // With no rows this gives -1, the empty-cursor value.
    d->cursor = d->rows - 1;
    d->eof = d->rows == 0;
    notifyCurrent();
}

void ClientDataSet::setRecNo(int row)
{
    // Moving to -1 in an empty dataset is accepted and does nothing; any other row must exist, or
    // checkRow throws.
    if (d->rows == 0 && row == -1)
        return;
    d->checkRow(row);
    // eof is cleared even when the row is already current, but the notification is sent only on an
    // actual move.
    d->eof = false;
    if (d->cursor == row)
        return;
    d->cursor = row;
    notifyCurrent();
}

// Scans from row 0 and moves the cursor with setRecNo to the first match; an unknown column name
// throws. A null or invalid value matches only null cells. Text must match the stored UTF-8 bytes
// exactly, so the match is case-sensitive. A QDate or QDateTime is turned into its day number, so
// a Date cell matches only its exact day value. Other numbers are compared as doubles, and a value
// that does not convert to a number matches nothing.
bool ClientDataSet::locate(const QString &fieldName, const QVariant &value)
{
    const int f = fieldIndex(fieldName);
    if (f < 0)
        fail(QStringLiteral("the dataset has no column \"%1\"").arg(fieldName));
    const Column &c = d->columns[size_t(f)];
    const bool wantNull = !value.isValid() || value.isNull();
    // The wanted text is encoded once, before the loop, so each row costs only a byte comparison.
    const QByteArray wantText = c.store == Store::String && !wantNull ? value.toString().toUtf8() : QByteArray();
    for (int r = 0; r < d->rows; ++r) {
        bool match;
        if (c.isNull(r)) {
            match = wantNull;
        } else if (wantNull) {
            match = false;
        } else {
            switch (c.store) {
            case Store::String:
                match = c.pool.at(c.textIds[size_t(r)]) == std::string_view(wantText.constData(), size_t(wantText.size()));
                break;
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
                const double own = c.store == Store::Integer ? double(c.intAt(size_t(r))) : c.reals[size_t(r)];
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
    // With no current row this reads as a null QVariant, whereas setFieldByName throws in the same
    // case.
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
