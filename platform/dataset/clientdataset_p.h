#pragma once

// Storage of ClientDataSet, shared by its implementation files only.

#include "platform/dataset/clientdataset.h"

#include <QHash>
#include <QList>
#include <QString>

#include <stdexcept>
#include <vector>

namespace dataset_detail {

[[noreturn]] inline void fail(const QString &message)
{
    throw std::invalid_argument(message.toStdString());
}

enum class Store { Integer, Real, String, Blob };

inline Store storeOf(FieldType t)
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

} // namespace dataset_detail

using dataset_detail::Column;
using dataset_detail::Store;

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
