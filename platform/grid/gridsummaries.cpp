/*
 * Builds the footer and group summary texts for GridModel. footerText caches one text per column
 * in m_footerCache, joining with newlines every footer summary that names that column, each
 * computed over the shown source rows. invalidateSummaries empties that cache and emits
 * summariesChanged. Group footer texts are not cached and are computed on each call from the
 * group's rows. summaryText either counts the rows or sums one column.
 */
#include "platform/grid/gridmodel.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/numberformat.h"

using namespace Qt::StringLiterals;

// ---- summaries -----------------------------------------------------------------------------

void GridModel::setFooterSummaries(const QList<GridSummary> &s)
{
    m_footer = s;
    invalidateSummaries();
}

void GridModel::setGroupSummaries(const QList<GridSummary> &s)
{
    m_groupSummaries = s;
    // Only a grouped model is rebuilt here; without a group column the new list is just stored.
    if (m_groupColumn >= 0)
        rebuild();
}

QString GridModel::summaryText(const GridSummary &s, const std::vector<int> &rows) const
{
    // Count uses only the number of rows passed, with no check against the dataset's row count or
    // values; with no format, 3 rows give "3".
    if (s.kind == SummaryKind::Count)
        return s.format.isEmpty() ? QString::number(rows.size()) : formatFloat(s.format, double(rows.size()));
    const int c = columnOf(s.columnName);
    if (c < 0 || !m_ds)
        return QString();
    // A field index at or past the current field count is treated as unbound. For example, with 3
    // fields and m_fields[c] = 5, f is -1 and the column's unboundValue callback is summed, if it
    // has one.
    const int f = m_fields[size_t(c)] < m_ds->fieldCount() ? m_fields[size_t(c)] : -1;
    long double sum = 0;
    const int n = m_ds->rowCount();
    for (int r : rows) {
        if (r >= n)
            continue;   // rows gone while the dataset's controls are disabled
        if (f >= 0) {
            if (!m_ds->isNull(r, f))
                sum += m_ds->doubleValue(r, f);
        } else if (m_columns[c].unboundValue) {
            sum += m_columns[c].unboundValue(r).toDouble();
        }
    }
    // The format is chosen in this order: the summary's own format, then the field's display
    // format, then two decimals for a Currency field, and otherwise general formatting.
    QString format = s.format;
    if (format.isEmpty() && f >= 0) {
        format = m_ds->displayFormat(f);
        if (format.isEmpty() && m_ds->field(f).type == FieldType::Currency)
            format = u"#,##0.00"_s;
    }
    return format.isEmpty() ? formatGeneral(double(sum)) : formatFloat(format, double(sum));
}

void GridModel::invalidateSummaries()
{
    m_footerCache.clear();
    Q_EMIT summariesChanged();
}

QString GridModel::footerText(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    const auto cached = m_footerCache.constFind(column);
    if (cached != m_footerCache.cend())
        return cached.value();
    QStringList parts;
    std::vector<int> rows;
    // Shown rows are fetched at most once, and only if some summary targets this column; a column
    // without summaries caches an empty text.
    bool haveRows = false;
    for (const GridSummary &s : m_footer) {
        if (columnOf(s.columnName) != column)
            continue;
        if (!haveRows) {
            rows = shownSourceRows();
            haveRows = true;
        }
        parts << summaryText(s, rows);
    }
    const QString text = parts.join(u'\n');
    m_footerCache.insert(column, text);
    return text;
}

QString GridModel::groupFooterText(int group, int column) const
{
    if (group < 0 || group >= int(m_groups.size()))
        return QString();
    QStringList parts;
    for (const GridSummary &s : m_groupSummaries)
        if (columnOf(s.columnName) == column)
            parts << summaryText(s, m_groups[size_t(group)].rows);
    return parts.join(u'\n');
}
