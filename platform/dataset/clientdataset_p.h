#pragma once

// Storage of ClientDataSet, shared by its implementation files only.

#include "platform/dataset/clientdataset.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringEncoder>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include <stdexcept>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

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


// Room reserved for a large column is faulted in with one call rather than one page fault per page
// as the rows arrive.
inline void prefault(const void *data, size_t from, size_t to)
{
#ifdef MADV_POPULATE_WRITE
    if (to < (size_t(256) << 10))
        return;
    static const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + from + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + to) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE); // a hint: errors are harmless
#else
    (void)data, (void)from, (void)to;
#endif
}
template <class V> void prefault(V &v)
{
    prefault(v.data(), v.size() * sizeof(typename V::value_type), v.capacity() * sizeof(typename V::value_type));
}

// Gives back the pages of reserved room that the rows did not take (an estimate overshoots).
inline void releaseTail(const void *data, size_t used, size_t capacity)
{
    if (capacity < (size_t(256) << 10))
        return;
    static const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + used + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + capacity) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED);
}
template <class V> void releaseTail(V &v)
{
    releaseTail(v.data(), v.size() * sizeof(typename V::value_type), v.capacity() * sizeof(typename V::value_type));
}

// The distinct texts of a column as UTF-8 in one arena: value i is bytes [ends[i-1], ends[i]), id 0
// is the empty string. An open-addressing index over the ids finds repeated values; a column of
// mostly distinct values (codes) drops it, as it gains nothing. QStrings are made when a cell is
// read; those of a repetitive column are kept once made, so showing or filtering a brand column
// converts each brand once.
struct TextPool {
    std::unique_ptr<char[]> bytes;     // the values take the first `used` of `capacity`
    size_t used = 0;
    size_t capacity = 0;
    std::vector<size_t> ends{0};
    std::vector<quint32> slots;        // ids; 0 = free (the empty string is never looked up)
    bool dedupe = true;
    mutable std::vector<QString> shown; // repetitive columns only, by id
    size_t expectedRows = 0;           // from the column's reserve

    quint32 count() const { return quint32(ends.size()); }
    std::string_view at(quint32 id) const
    {
        const size_t begin = id ? ends[id - 1] : 0;
        return {bytes.get() + begin, ends[id] - begin};
    }
    QString string(quint32 id) const
    {
        if (id == 0)
            return QString();
        if (!dedupe) {
            const std::string_view s = at(id);
            return QString::fromUtf8(s.data(), qsizetype(s.size()));
        }
        if (shown.size() < ends.size())
            shown.resize(ends.size());
        QString &q = shown[id];
        if (q.isNull()) {
            const std::string_view s = at(id);
            q = QString::fromUtf8(s.data(), qsizetype(s.size()));
        }
        return q;
    }
    // Short values (most brands, units, places) are hashed inline from two overlapping words.
    static size_t hashOf(std::string_view s)
    {
        const size_t n = s.size();
        if (n < 8 || n > 16)
            return size_t(XXH3_64bits(s.data(), n));
        quint64 a, b;
        std::memcpy(&a, s.data(), 8);
        std::memcpy(&b, s.data() + n - 8, 8);
        const unsigned __int128 m = (unsigned __int128)(a ^ 0x9e3779b97f4a7c15ULL) * (b ^ (0xc2b2ae3d27d4eb4fULL + n));
        return size_t(quint64(m) ^ quint64(m >> 64));
    }
    // Equality for the index, inline for the short values most columns hold.
    static bool same(std::string_view a, std::string_view b)
    {
        const size_t n = a.size();
        if (n != b.size())
            return false;
        if (n >= 8 && n <= 16) {
            quint64 a0, a1, b0, b1;
            std::memcpy(&a0, a.data(), 8);
            std::memcpy(&b0, b.data(), 8);
            std::memcpy(&a1, a.data() + n - 8, 8);
            std::memcpy(&b1, b.data() + n - 8, 8);
            return a0 == b0 && a1 == b1;
        }
        return std::memcmp(a.data(), b.data(), n) == 0;
    }
    void growBytes(size_t need)
    {
        const size_t size = std::max({need, capacity * 2, size_t(4096)});
        std::unique_ptr<char[]> more(new char[size]);
        if (used)
            std::memcpy(more.get(), bytes.get(), used);
        prefault(more.get(), used, size);
        bytes = std::move(more);
        capacity = size;
    }
    quint32 add(std::string_view s)
    {
        if (used + s.size() > capacity)
            growBytes(used + s.size());
        std::memcpy(bytes.get() + used, s.data(), s.size());
        used += s.size();
        ends.push_back(used);
        return quint32(ends.size() - 1);
    }
    // Adds every value of other (whose ids 1..n become base+1..base+n) without looking any up:
    // for a pool that keeps no index. Returns base.
    quint32 addAll(const TextPool &other)
    {
        const quint32 base = count() - 1;
        if (used + other.used > capacity)
            growBytes(used + other.used);
        if (other.used)
            std::memcpy(bytes.get() + used, other.bytes.get(), other.used);
        ends.reserve(ends.size() + other.ends.size() - 1);
        for (size_t i = 1; i < other.ends.size(); ++i)
            ends.push_back(used + other.ends[i]);
        used += other.used;
        return base;
    }
    // A column of distinct values will take about one more value per row.
    void reserveDistinct(size_t rows)
    {
        if (rows <= ends.size())
            return;
        const size_t more = rows - ends.size();
        const size_t average = used / ends.size() + 1;
        ends.reserve(rows + 1);
        prefault(ends);
        const size_t need = used + more * average + more * average / 8;
        if (need > capacity)
            growBytes(need);
    }
    void rehash(size_t size)
    {
        slots.assign(size, 0);
        const size_t mask = size - 1;
        for (quint32 id = 1; id < count(); ++id) {
            size_t i = hashOf(at(id)) & mask;
            while (slots[i])
                i = (i + 1) & mask;
            slots[i] = id;
        }
    }
    // The id of s (valid UTF-8), added when new; rows is the column's row count so far.
    quint32 intern(std::string_view s, size_t rows)
    {
        if (s.empty())
            return 0;
        if (!dedupe)
            return add(s);
        if (count() > 4096 && count() > rows / 2) {
            dedupe = false;
            slots = {};
            shown = {};
            reserveDistinct(expectedRows);
            return add(s);
        }
        if (slots.size() < 2 * size_t(count()))
            rehash(std::max<size_t>(64, slots.size() * 2));
        const size_t mask = slots.size() - 1;
        size_t i = hashOf(s) & mask;
        while (const quint32 id = slots[i]) {
            if (same(at(id), s))
                return id;
            i = (i + 1) & mask;
        }
        const quint32 id = add(s);
        slots[i] = id;
        return id;
    }
    quint32 intern(const QString &s, size_t rows)
    {
        if (s.isEmpty())
            return 0;
        thread_local QByteArray utf8;
        utf8.resize(s.size() * 3);
        QStringEncoder encoder(QStringEncoder::Utf8);
        char *end = encoder.appendToBuffer(utf8.data(), s);
        return intern(std::string_view(utf8.constData(), size_t(end - utf8.constData())), rows);
    }
    void clear() { *this = TextPool(); }
};

// One column: a typed vector, a null bitmap, and for text ids into the column's pool of distinct
// values. Int32 and Bool columns hold 32-bit values, Int64 64-bit ones.
struct Column {
    FieldDef def;
    Store store = Store::String;
    bool narrow = false;               // integers in ints32
    QString displayFormat;
    std::vector<qint64> ints;
    std::vector<qint32> ints32;
    std::vector<double> reals;
    std::vector<quint32> textIds;
    std::vector<QByteArray> blobs;
    std::vector<quint64> nulls;        // bit set = null
    TextPool pool;

    qint64 intAt(size_t row) const { return narrow ? ints32[row] : ints[row]; }
    void putInt(size_t row, qint64 v)
    {
        if (narrow)
            ints32[row] = qint32(v);
        else
            ints[row] = v;
    }
    QString text(size_t row) const { return pool.string(textIds[row]); }
    void resize(int rows)
    {
        switch (store) {
        case Store::Integer:
            if (narrow)
                ints32.resize(rows);
            else
                ints.resize(rows);
            break;
        case Store::Real: reals.resize(rows); break;
        case Store::String: textIds.resize(rows); break;
        case Store::Blob: blobs.resize(rows); break;
        }
        const size_t words = (size_t(rows) + 63) / 64;
        const size_t old = nulls.size();
        nulls.resize(words);
        for (size_t i = old; i < words; ++i)
            nulls[i] = ~quint64(0);
        // Bits past the last row stay set, so a later resize finds its new rows null.
        if (rows & 63)
            nulls[words - 1] |= ~quint64(0) << (rows & 63);
    }
    void reserve(int rows)
    {
        switch (store) {
        case Store::Integer:
            if (narrow)
                ints32.reserve(rows);
            else
                ints.reserve(rows);
            break;
        case Store::Real: reals.reserve(rows); break;
        case Store::String: textIds.reserve(rows); break;
        case Store::Blob: blobs.reserve(rows); break;
        }
        nulls.reserve((size_t(rows) + 63) / 64);
        prefault(ints);
        prefault(ints32);
        prefault(reals);
        prefault(textIds);
        pool.expectedRows = std::max(pool.expectedRows, size_t(rows));
        if (!pool.dedupe)
            pool.reserveDistinct(size_t(rows));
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
    quint32 intern(const QString &s) { return pool.intern(s, textIds.size()); }
    // After a bulk load: the room reserved beyond the rows goes back to the system.
    void trimReserve()
    {
        releaseTail(ints);
        releaseTail(ints32);
        releaseTail(reals);
        releaseTail(textIds);
        releaseTail(pool.ends);
        releaseTail(pool.bytes.get(), pool.used, pool.capacity);
    }
    void clearRows()
    {
        ints = {};
        ints32 = {};
        reals = {};
        textIds = {};
        blobs = {};
        nulls = {};
        pool.clear();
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
