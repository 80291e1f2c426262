#pragma once

// Bulk filling of a ClientDataSet for decoders: rows appended cell by cell, in column order,
// straight into the columns, without per-cell checks or notifications.
//
// Contract: between beginRow() and endRow() the caller puts every cell of the row exactly once, in
// column order, each of its column's kind (putInt for Int32 / Int64 / Bool, putDouble for Float,
// Currency, Date and DateTime, putText with valid UTF-8 for Text and Memo, putBlob for Blob) and
// already checked (int32 range, finite numbers, day range). finish() - or the destructor, when an
// exception leaves a row half-written - cuts any unfinished row and sends one rowsReset().
// appendColumn() may run on two threads at once for different columns while the owner of the loader
// leaves it alone; finish() belongs to the dataset's thread.

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/clientdataset_p.h"

#include <iterator>
#include <string_view>

class DataSetLoader
{
public:
    explicit DataSetLoader(ClientDataSet &ds) : m_ds(ds), m_d(*ds.d), m_rows(size_t(ds.d->rows))
    {
        if (m_d.columns.empty())
            dataset_detail::fail(QStringLiteral("a row cannot be added to a dataset without columns"));
        m_cols = m_d.columns.data();
    }
    ~DataSetLoader() { finish(); }
    DataSetLoader(const DataSetLoader &) = delete;
    DataSetLoader &operator=(const DataSetLoader &) = delete;

    size_t rows() const { return m_rows; }

    void reserve(size_t rows)
    {
        for (Column &c : m_d.columns)
            c.reserve(int(std::min<size_t>(rows, INT32_MAX / 2)));
    }

    Q_ALWAYS_INLINE void beginRow()
    {
        m_bit = ~(quint64(1) << (m_rows & 63));
        m_word = m_rows >> 6;
        if ((m_rows & 63) == 0)
            for (Column &c : m_d.columns)
                c.nulls.push_back(~quint64(0));
    }
    Q_ALWAYS_INLINE void endRow() { ++m_rows; }

    Q_ALWAYS_INLINE void putNull(int field)
    {
        Column &c = m_cols[field];
        switch (c.store) {
        case Store::Integer:
            if (c.narrow)
                c.ints32.push_back(0);
            else
                c.ints.push_back(0);
            break;
        case Store::Real: c.reals.push_back(0); break;
        case Store::String: c.textIds.push_back(0); break;
        case Store::Blob: c.blobs.emplace_back(); break;
        }
    }
    Q_ALWAYS_INLINE void putInt(int field, qint64 v)
    {
        Column &c = m_cols[field];
        if (c.narrow)
            c.ints32.push_back(c.def.type == FieldType::Bool ? qint32(v != 0) : qint32(v));
        else
            c.ints.push_back(v);
        c.nulls[m_word] &= m_bit;
    }
    Q_ALWAYS_INLINE void putDouble(int field, double v)
    {
        Column &c = m_cols[field];
        c.reals.push_back(v);
        c.nulls[m_word] &= m_bit;
    }
    Q_ALWAYS_INLINE void putText(int field, std::string_view utf8)
    {
        Column &c = m_cols[field];
        c.textIds.push_back(c.pool.intern(utf8, m_rows));
        c.nulls[m_word] &= m_bit;
    }
    void putBlob(int field, QByteArray v)
    {
        Column &c = m_cols[field];
        c.blobs.push_back(std::move(v));
        c.nulls[m_word] &= m_bit;
    }

    // Takes over the rows of part, a dataset of the same fields filled by a loader of its own (on
    // another thread, say) and finished, in steps that two threads can share: checkAppend() first,
    // then appendColumn() once for every column, from either thread, then endAppend(). The rows
    // follow those put here so far; texts move into this dataset's pools, each appended column gives
    // back its unused room as it goes, and part is left without rows.
    void checkAppend(const ClientDataSet &part) const
    {
        const ClientDataSet::Private &p = *part.d;
        // Checked whole before anything is copied, so a refusal leaves this dataset as it was.
        bool sameShape = p.columns.size() == m_d.columns.size();
        for (size_t f = 0; sameShape && f < m_d.columns.size(); ++f)
            sameShape = m_d.columns[f].store == p.columns[f].store && m_d.columns[f].narrow == p.columns[f].narrow;
        if (!sameShape)
            dataset_detail::fail(QStringLiteral("rows of another shape cannot be appended"));
    }
    void appendColumn(ClientDataSet &part, size_t f)
    {
        const size_t n = size_t(part.d->rows);
        Column &c = m_d.columns[f];
        Column &s = part.d->columns[f];
        switch (c.store) {
        case Store::Integer:
            if (c.narrow)
                c.ints32.insert(c.ints32.end(), s.ints32.begin(), s.ints32.begin() + qsizetype(n));
            else
                c.ints.insert(c.ints.end(), s.ints.begin(), s.ints.begin() + qsizetype(n));
            break;
        case Store::Real: c.reals.insert(c.reals.end(), s.reals.begin(), s.reals.begin() + qsizetype(n)); break;
        case Store::String: {
            const size_t at = c.textIds.size();
            c.textIds.resize(at + n);
            if (!c.pool.dedupe) {
                // A column of distinct values (codes) takes the part's values whole.
                const quint32 base = c.pool.addAll(s.pool);
                for (size_t r = 0; r < n; ++r)
                    c.textIds[at + r] = s.textIds[r] ? s.textIds[r] + base : 0;
                break;
            }
            std::vector<quint32> ids(s.pool.count());
            for (quint32 id = 1; id < s.pool.count(); ++id)
                ids[id] = c.pool.intern(s.pool.at(id), m_rows + id);
            for (size_t r = 0; r < n; ++r)
                c.textIds[at + r] = ids[s.textIds[r]];
            break;
        }
        case Store::Blob:
            std::move(s.blobs.begin(), s.blobs.begin() + qsizetype(n), std::back_inserter(c.blobs));
            break;
        }
        appendNullBits(c.nulls, s.nulls, n);
        s.clearRows();
        c.trimReserve();
    }
    void endAppend(ClientDataSet &part)
    {
        m_rows += size_t(part.d->rows);
        part.d->rows = 0;
        m_released = true;
    }

    // finish() without giving back reserved room: for a part whose rows are appended elsewhere and
    // which is then dropped whole.
    void finishKeepingRoom()
    {
        m_released = true;
        finish();
    }

    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        // The room reserved beyond the rows goes back, unless it was given back while appending or
        // is kept on purpose.
        for (Column &c : m_d.columns) {
            c.resize(int(m_rows));
            if (!m_released)
                c.trimReserve();
        }
        const bool added = size_t(m_d.rows) != m_rows;
        m_d.rows = int(m_rows);
        if (!added)
            return;
        m_d.active = true;
        m_ds.notifyRows();
        if (m_d.cursor < 0 && m_rows > 0) {
            m_d.cursor = 0;
            m_d.eof = false;
            m_ds.notifyCurrent();
        }
    }

private:
    // The null bits of n more rows after the m_rows held; bits past the last row stay set.
    void appendNullBits(std::vector<quint64> &to, const std::vector<quint64> &from, size_t n) const
    {
        const size_t words = (n + 63) / 64, shift = m_rows % 64, base = m_rows / 64;
        if (shift == 0) {
            to.insert(to.end(), from.begin(), from.begin() + qsizetype(words));
            return;
        }
        to.resize((m_rows + n + 63) / 64, ~quint64(0));
        const quint64 low = (quint64(1) << shift) - 1;
        for (size_t k = 0; k < words; ++k) {
            to[base + k] = (to[base + k] & low) | (from[k] << shift);
            if (base + k + 1 < to.size())
                to[base + k + 1] = (to[base + k + 1] & ~low) | (from[k] >> (64 - shift));
        }
    }

    ClientDataSet &m_ds;
    ClientDataSet::Private &m_d;
    Column *m_cols = nullptr;
    size_t m_rows;
    size_t m_word = 0;
    quint64 m_bit = ~quint64(0);
    bool m_done = false;
    bool m_released = false;
};
