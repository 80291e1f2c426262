#pragma once

// Reading a table's rows with simdjson's walk into a loader: the cells of each row checked against
// the columns' kinds, and the room reserved for the rows from what the text can hold.

#include "platform/dataset/clientdataset.h"
#include "remote/jsontext.h"

#include <QList>
#include <QString>

#include <string_view>
#include <vector>

class DataSetLoader;

namespace remote {

// The cells of one row, checked against the columns' kinds, into a loader.
class RowReader
{
public:
    RowReader(const QList<FieldDef> &defs, const QString &where) : m_defs(defs), m_where(where)
    {
        m_types.reserve(size_t(defs.size()));
        for (const FieldDef &d : defs)
            m_types.push_back(d.type);
    }

    // Where the cell being read lies, for messages.
    QString cellWhere(int r) const
    {
        const int n = int(m_types.size());
        return m_where + QStringLiteral("[%1], column %2").arg(r).arg(m_c < n ? m_defs[m_c].name : QString::number(m_c));
    }

    void read(od::value &rowValue, DataSetLoader &load, int r);

private:
    static bool hasBackslash(std::string_view s);
    // A string cell's text. Without escapes it is read where it lies (stage one has checked its
    // UTF-8); otherwise simdjson unescapes it into its buffer.
    std::string_view textOf(od::value &cell, int r);

    const QList<FieldDef> &m_defs;
    const QString &m_where;
    std::vector<FieldType> m_types;
    int m_c = 0;
};

// Rows to reserve room for, of those the text from `from` to `end` is said to hold: every cell takes
// at least two bytes, which bounds the figure whatever the text claims, so a wrong one costs room,
// never more.
qint64 rowsTheTextCanHold(qint64 rows, const char *from, const char *end, int columns);

// Growing 40 columns one row at a time costs more than the parse; the first row's length in the text
// (from rowsStart to afterFirst) gives an estimate of the row count.
void reserveFromFirstRow(DataSetLoader &load, const char *rowsStart, const char *afterFirst, const char *end,
                         int columns);
// The same within this thread's open document, the first row ending where its walk is.
void reserveFromFirstRow(DataSetLoader &load, const char *rowsStart, int columns);

// Reserves the columns for a table whose answer gives its row count, within what the text can hold.
void reserveForCount(DataSetLoader &load, qint64 count, const char *rowsStart, int columns);

} // namespace remote
