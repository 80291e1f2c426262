/*
 * Writes rows and cells into a dataset whose values live in per-field columns, and computes sort
 * orders over them. Typed setters check the field and row, refuse unfitting values through fail,
 * store by the column's storage kind, clear the null bit and notify. setValue routes a QVariant to
 * them by the field's declared type. sortedRows returns row numbers ordered by one field, with
 * nulls grouped at one end and ties kept in dataset order.
 */
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/clientdataset_p.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>

// Writing and sorting of ClientDataSet.

using namespace Qt::StringLiterals;
using dataset_detail::fail;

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
    // Post-increment: with 3 rows the new row is number 3 and the count becomes 4.
    const int row = d->rows++;
    for (Column &c : d->columns)
        c.resize(d->rows);
    d->active = true;
    if (d->disabled) {
        d->pendingRows = true;
    } else {
        Q_EMIT rowAppended(row);
    }
    // A negative cursor means no current row; only then is the cursor moved, to row 0, with eof
    // cleared.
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
    // The scratch dataset with the same fields runs every conversion and check of setValue, so the
    // copy below moves cells that are already converted.
    probe.setFields(fields());
    probe.appendRow();
    for (int f = 0; f < fieldCount(); ++f)
        probe.setValue(0, f, values.at(f));
    // rowAppended goes out while the row is still empty; copyCell sends no cell notifications for
    // the values copied after it.
    const int row = appendRow();
    for (int f = 0; f < fieldCount(); ++f)
        copyCell(probe, 0, f, row);
    return row;
}

// Copies one cell's raw storage by the destination's storage kind, so both columns must store the
// same kind. A null source sets only the null bit, and rows are not range-checked here.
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
    case Store::Integer: dst.putInt(size_t(row), src.intAt(size_t(fromRow))); break;
    case Store::Real: dst.reals[size_t(row)] = src.reals[size_t(fromRow)]; break;
    case Store::String: 
        // Text ids only mean something in their own column's pool, so the text is looked up in the
        // source pool and interned into the destination pool.
        dst.textIds[size_t(row)] = dst.pool.intern(src.pool.at(src.textIds[size_t(fromRow)]), dst.textIds.size());
        break;
    case Store::Blob: dst.blobs[size_t(row)] = src.blobs[size_t(fromRow)]; break;
    }
}

void ClientDataSet::setNull(int row, int field)
{
    Column &c = d->col(field);
    d->checkRow(row);
    // The stored value is zeroed too, so a null cell never keeps its old value.
    c.setNullBit(row, true);
    switch (c.store) {
    case Store::Integer: c.putInt(size_t(row), 0); break;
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
        // Int32 columns are range-checked, so 3000000000 is refused while an Int64 column takes
        // it; a Bool column stores 5 as 1.
        if (c.def.type == FieldType::Int32 && (v < INT32_MIN || v > INT32_MAX))
            fail(QStringLiteral("%1 does not fit the int32 column \"%2\"").arg(v).arg(c.def.name));
        c.putInt(size_t(row), c.def.type == FieldType::Bool ? qint64(v != 0) : v);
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
        // Only whole doubles pass: 2.0 becomes 2 and 2.5 is refused. setInt then does the range
        // check, clears the null bit and notifies, hence the return instead of break.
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
    // setInt does the row check. Any integer-stored column passes, so Int32 and Int64 fields get 1
    // or 0 as well.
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
        // Trimmed text is parsed by storage kind: integer columns take " 42 " but refuse "2.0";
        // real columns use the C locale, so "1.5" passes and "1,5" fails whatever the user's
        // locale.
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
            // After trimming and lowercasing, "TRUE" and "1" give 1, "false" and "0" give 0, and
            // "yes" is refused.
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
            // Numbers count as day numbers, but text is refused even when numeric: 45000 passes,
            // "45000" does not.
            if (!ok || id == QMetaType::QString)
                badValue();
            setDouble(row, field, x);
        }
        return;
    case FieldType::Text:
    case FieldType::Memo:
        // Any variant that converts to text is stored as that text, so the integer 12 becomes
        // "12".
        if (!v.canConvert<QString>())
            badValue();
        setText(row, field, v.toString());
        return;
    case FieldType::Blob:
        // Only a QByteArray is accepted; a QString holding the same bytes is refused.
        if (id != QMetaType::QByteArray)
            badValue();
        setBlob(row, field, v.toByteArray());
        return;
    }
}

void ClientDataSet::emptyDataSet()
{
    // Columns keep their field definitions and only the cells go; active is left as it was.
    for (Column &c : d->columns)
        c.clearRows();
    d->rows = 0;
    d->cursor = -1;
    d->eof = true;
    notifyRows();
}

void ClientDataSet::takeContentFrom(ClientDataSet &other)
{
    // Taking from itself would move the columns out and then clear them, so it returns first.
    if (&other == this)
        return;
    d->columns = std::move(other.d->columns);
    d->index = std::move(other.d->index);
    d->rows = other.d->rows;
    d->active = other.d->active;
    d->cursor = d->rows > 0 ? 0 : -1;
    d->eof = d->rows == 0;
    // A moved-from container is only left valid, not surely empty, so the source is cleared; it
    // ends without columns, rows or cursor.
    other.d->columns.clear();
    other.d->index.clear();
    other.d->rows = 0;
    other.d->active = false;
    other.d->cursor = -1;
    other.d->eof = true;
    notifyStructure();
    other.notifyStructure();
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
            // Descending swaps the arguments instead of negating the result, so equal keys still
            // tie and keep their dataset order.
            return order == Qt::AscendingOrder ? key(a) < key(b) : key(b) < key(a);
        };
        std::stable_sort(rows.begin(), rows.end(), less);
    };
    switch (c.store) {
    case Store::Integer:
        if (c.narrow)
            sortBy([&](int r) { return c.ints32[size_t(r)]; });
        else
            sortBy([&](int r) { return c.ints[size_t(r)]; });
        break;
    case Store::Real: sortBy([&](int r) { return c.reals[size_t(r)]; }); break;
    // Blobs are ordered by byte count only; blobs of equal length tie whatever their content.
    case Store::Blob: sortBy([&](int r) { return c.blobs[size_t(r)].size(); }); break;
    case Store::String: {
        // Rank the distinct strings once with the locale's collation, then sort rows by rank.
        std::vector<int> byText(size_t(c.pool.count()));
        std::iota(byText.begin(), byText.end(), 0);
        QCollator collator;
        // Numeric mode puts "item2" before "item10" and case is ignored; the collator follows the
        // default locale.
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(byText.size());
        for (quint32 id = 0; id < c.pool.count(); ++id) {
            const std::string_view s = c.pool.at(id);
            keys.push_back(collator.sortKey(QString::fromUtf8(s.data(), qsizetype(s.size()))));
        }
        std::stable_sort(byText.begin(), byText.end(),
                         [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
        // Strings that collate equal share a rank, so their rows keep the dataset order.
        std::vector<int> rank(byText.size());
        int current = 0;
        for (size_t i = 0; i < byText.size(); ++i) {
            // Unequal neighbours in collation order start a new rank, so "apple", "Apple",
            // "banana" get 0, 0, 1.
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
