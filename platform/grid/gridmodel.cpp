/*
 * Presents a ClientDataSet as a table model through a list of GridColumns, with sorting,
 * per-column value filters and grouping by one column. The shared state is m_rows, the view rows
 * as a source index plus a kind (data row, group header or group footer), and m_viewOf, which maps
 * each source row to its view row or -1 when hidden. rebuildRows recomputes both from baseOrder,
 * then the filters, then, when grouping, layoutGroups. m_fields and m_kinds are per-column caches
 * filled by resolveFields, which runs before every rebuild that follows a column or structure
 * change. Dataset signals drive a full reset on structure changes, a rebuild on row resets,
 * dataChanged on cell edits and an in-place insert on appends when the layout allows it.
 */
#include "platform/grid/gridmodel.h"

#include "platform/dataset/clientdataset.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// Bool counts as numeric here for ordering groups and filter values, but resolveFields leaves it
// out when choosing the Number kind.
bool isNumericField(FieldType t)
{
    switch (t) {
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

GridModel::GridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// ---- binding -------------------------------------------------------------------------------

void GridModel::setDataSet(ClientDataSet *ds)
{
    // Binding the same non-null dataset again does nothing. Binding null always goes on to the
    // reset below, which clears rows and, with automatic columns, the columns too.
    if (ds == m_ds && ds)
        return;
    // Connections to the previous dataset are dropped so its signals stop reaching this model.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_ds = ds;
    if (ds) {
        m_connections << connect(ds, &ClientDataSet::structureChanged, this, &GridModel::onStructureChanged)
                      << connect(ds, &ClientDataSet::rowsReset, this, &GridModel::onRowsReset)
                      << connect(ds, &ClientDataSet::cellChanged, this, &GridModel::onCellChanged)
                      << connect(ds, &ClientDataSet::rowAppended, this, &GridModel::onRowAppended);
    }
    onStructureChanged();
}

ClientDataSet *GridModel::dataSet() const
{
    return m_ds;
}

void GridModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    // An empty list turns on automatic columns: resolveFields then makes one column per dataset
    // field each time it runs.
    m_autoColumns = columns.isEmpty();
    // Filters, sort and group are keyed by column index, so they are cleared along with the old
    // list.
    m_filters.clear();
    m_sortColumn = -1;
    m_groupColumn = -1;
    resolveFields();
    rebuildRows();
    endResetModel();
    // Summaries are invalidated only after endResetModel, once the new rows are in place.
    invalidateSummaries();
}

void GridModel::resolveFields()
{
    if (m_autoColumns) {
        m_columns.clear();
        if (m_ds) {
            for (const FieldDef &f : m_ds->fields()) {
                GridColumn c;
                c.name = f.name;
                c.fieldName = f.name;
                m_columns.append(c);
            }
        }
    }
    // Both caches are resized to the column count; -1 in m_fields marks a column without a bound
    // field.
    m_fields.assign(size_t(m_columns.size()), -1);
    m_kinds.assign(size_t(m_columns.size()), ColumnKind::Text);
    for (int c = 0; c < m_columns.size(); ++c) {
        const GridColumn &col = m_columns[c];
        // Fields are looked up by name, so a blank or unknown fieldName leaves the column unbound
        // at -1.
        const int f = (m_ds && !col.fieldName.isEmpty()) ? m_ds->fieldIndex(col.fieldName) : -1;
        m_fields[size_t(c)] = f;
        ColumnKind k = col.kind;
        // An Auto column takes its kind from the field type: Date or DateTime gives Date, numeric
        // types other than Bool give Number, Blob gives Picture, and all others, and any unbound
        // column, give Text.
        if (k == ColumnKind::Auto) {
            k = ColumnKind::Text;
            if (f >= 0) {
                const FieldType t = m_ds->field(f).type;
                if (t == FieldType::Date || t == FieldType::DateTime)
                    k = ColumnKind::Date;
                else if (isNumericField(t) && t != FieldType::Bool)
                    k = ColumnKind::Number;
                else if (t == FieldType::Blob)
                    k = ColumnKind::Picture;
            }
        }
        m_kinds[size_t(c)] = k;
    }
}

void GridModel::onStructureChanged()
{
    beginResetModel();
    resolveFields();
    // Filters and grouping refer to values of the old content; sorting by column survives.
    m_filters.clear();
    m_iconCache.clear();
    // Group and sort indices past the new column count are dropped; an index still in range is
    // kept as it is.
    if (m_groupColumn >= m_columns.size())
        m_groupColumn = -1;
    if (m_sortColumn >= m_columns.size())
        m_sortColumn = -1;
    rebuildRows();
    endResetModel();
    Q_EMIT rowsRebuilt();
    invalidateSummaries();
}

void GridModel::onRowsReset()
{
    rebuild();
}

void GridModel::rebuild()
{
    beginResetModel();
    rebuildRows();
    endResetModel();
    Q_EMIT rowsRebuilt();
    invalidateSummaries();
}

void GridModel::onCellChanged(int row, int field)
{
    // The changed field is ignored and the whole view row is refreshed, because one field can feed
    // several columns.
    Q_UNUSED(field)
    if (row < 0 || size_t(row) >= m_viewOf.size())
        return;
    const int vr = m_viewOf[size_t(row)];
    if (vr >= 0 && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(vr, 0), index(vr, int(m_columns.size()) - 1));
    // The search for the footer runs forward from the row to the first group footer, which closes
    // the row's group.
    if (m_groupColumn >= 0) {
        // The group footer below the row shows sums over it.
        for (int r = std::max(vr, 0); r < int(m_rows.size()); ++r) {
            if (m_rows[size_t(r)].kind == GroupFooterRow) {
                Q_EMIT dataChanged(index(r, 0), index(r, int(m_columns.size()) - 1));
                break;
            }
        }
    }
    invalidateSummaries();
}

void GridModel::onRowAppended(int row)
{
    // The in-place insert needs simpleOrder() to hold, the new row to be the next source index,
    // and every source row to have exactly one view row. Example: with 10 rows, no filters and no
    // grouping, appending row 10 puts it at view row 10. Any other case rebuilds from scratch.
    if (!simpleOrder() || size_t(row) != m_viewOf.size() || m_rows.size() != m_viewOf.size()) {
        rebuild();
        return;
    }
    const int vr = int(m_rows.size());
    beginInsertRows(QModelIndex(), vr, vr);
    m_rows.push_back({row, DataRow});
    m_viewOf.push_back(vr);
    ++m_shownData;
    endInsertRows();
    invalidateSummaries();
}

// ---- row order -----------------------------------------------------------------------------

std::vector<int> GridModel::baseOrder() const
{
    // Without a dataset the order is empty, and the sort branch is skipped when there are no rows.
    const int n = m_ds ? m_ds->rowCount() : 0;
    if (m_sortColumn >= 0 && m_sortColumn < m_columns.size() && n > 0) {
        const int f = m_fields[size_t(m_sortColumn)];
        // A bound sort column is ordered by the dataset's own sortedRows.
        if (f >= 0)
            return m_ds->sortedRows(f, m_sortOrder);
        const GridColumn &col = m_columns[m_sortColumn];
        if (col.unboundValue) {
            // Unbound values are fetched once per row before sorting, so unboundValue is not
            // called on every comparison.
            std::vector<QVariant> values(static_cast<size_t>(n));
            for (int r = 0; r < n; ++r)
                values[size_t(r)] = col.unboundValue(r);
            std::vector<int> order(static_cast<size_t>(n));
            std::iota(order.begin(), order.end(), 0);
            QCollator collator;
            collator.setNumericMode(true);
            // Two values that both convert to double compare as numbers, such as 5 before 12.
            // Otherwise they compare as text in numeric collation, so "a2" comes before "a10".
            auto less = [&](int a, int b) {
                const QVariant &va = values[size_t(a)], &vb = values[size_t(b)];
                bool oka = false, okb = false;
                const double da = va.toDouble(&oka), db = vb.toDouble(&okb);
                if (oka && okb)
                    return da < db;
                return collator.compare(va.toString(), vb.toString()) < 0;
            };
            // Descending swaps the arguments instead of reversing the result, so stable_sort keeps
            // rows with equal values in source order in both directions.
            if (m_sortOrder == Qt::AscendingOrder)
                std::stable_sort(order.begin(), order.end(), less);
            else
                std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
            return order;
        }
    }
    // Source order is the fallback, also used for an unbound sort column with no unboundValue.
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// A row passes when its key is in the accepted set of every filtered column. exceptColumn is
// skipped so distinctValues can list a column's values as the other filters leave them.
bool GridModel::passesFilters(int sourceRow, int exceptColumn) const
{
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        if (it.key() == exceptColumn)
            continue;
        if (!it.value().contains(filterKey(sourceRow, it.key())))
            return false;
    }
    return true;
}

void GridModel::rebuildRows()
{
    // Collapsed groups stay collapsed through sorting and filtering.
    QSet<QString> collapsed;
    for (const Group &g : m_groups)
        if (!g.expanded)
            collapsed.insert(g.key);
    m_rows.clear();
    m_groups.clear();
    const int n = m_ds ? m_ds->rowCount() : 0;
    // Every source row starts hidden at -1; only rows placed below get a view row.
    m_viewOf.assign(size_t(n), -1);
    std::vector<int> order = baseOrder();
    if (!m_filters.isEmpty())
        order.erase(std::remove_if(order.begin(), order.end(), [&](int r) { return !passesFilters(r); }),
                    order.end());
    // m_shownData counts data rows after filtering, including rows that collapsed groups will
    // hide.
    m_shownData = int(order.size());

    if (m_groupColumn < 0) {
        m_rows.reserve(order.size());
        for (int r : order) {
            m_viewOf[size_t(r)] = int(m_rows.size());
            m_rows.push_back({r, DataRow});
        }
        return;
    }

    QHash<QString, int> groupOfKey;
    for (int r : order) {
        // The group key is the same text the filters use, so each distinct filter value forms one
        // group.
        const QString key = filterKey(r, m_groupColumn);
        auto it = groupOfKey.constFind(key);
        int g;
        if (it == groupOfKey.cend()) {
            g = int(m_groups.size());
            groupOfKey.insert(key, g);
            Group grp;
            grp.key = key;
            const GridColumn &col = m_columns[m_groupColumn];
            const int f = m_fields[size_t(m_groupColumn)];
            // The caption shows the display text of the group's first row, or the key for an
            // unbound column. Example: column caption "Status" and value "Open" give "Status :
            // Open".
            const QString shown = f >= 0 ? m_ds->displayText(r, f) : key;
            grp.caption = col.effectiveCaption().isEmpty() ? shown : col.effectiveCaption() + u" : "_s + shown;
            m_groups.push_back(std::move(grp));
        } else {
            g = it.value();
        }
        m_groups[size_t(g)].rows.push_back(r);
    }
    // Groups in ascending order of their value.
    const int f = m_fields[size_t(m_groupColumn)];
    // Numeric groups are ordered by the value of their first row, with a group whose value is null
    // placed first. All other groups compare their keys by case-insensitive numeric collation.
    const bool numeric = f >= 0 && isNumericField(m_ds->field(f).type);
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(m_groups.begin(), m_groups.end(), [&](const Group &a, const Group &b) {
        if (numeric) {
            const int ra = a.rows.front(), rb = b.rows.front();
            const bool na = m_ds->isNull(ra, f), nb = m_ds->isNull(rb, f);
            if (na != nb)
                return na;
            return m_ds->doubleValue(ra, f) < m_ds->doubleValue(rb, f);
        }
        return collator.compare(a.key, b.key) < 0;
    });
    for (Group &grp : m_groups)
        grp.expanded = !collapsed.contains(grp.key);
    layoutGroups();
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    // The sort is refused while sorting is disallowed or for a column out of range or not
    // sortable; a negative column clears the sort.
    if (!m_sortingAllowed)
        return;
    if (column >= 0 && (column >= m_columns.size() || !m_columns[column].sortable))
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    rebuild();
}

void GridModel::setSortingAllowed(bool allowed)
{
    m_sortingAllowed = allowed;
    // Disallowing sorting drops an active sort and rebuilds, so rows return to source order.
    if (!allowed && m_sortColumn >= 0) {
        m_sortColumn = -1;
        rebuild();
    }
}

// Lists the choices for a column's filter: each key once, in the rows the other columns' filters
// allow. Bound Text, Number and Date columns label keys with display text; others use the key.
// Empty keys sort first, then numbers by value, dates by key text, and the rest by label.
QList<GridModel::FilterValue> GridModel::distinctValues(int column) const
{
    QList<FilterValue> values;
    if (!m_ds || column < 0 || column >= m_columns.size())
        return values;
    const int f = m_fields[size_t(column)];
    const ColumnKind k = m_kinds[size_t(column)];
    const bool textual = k == ColumnKind::Text || k == ColumnKind::Number || k == ColumnKind::Date;
    QSet<QString> seen;
    const int n = m_ds->rowCount();
    for (int r = 0; r < n; ++r) {
        if (!passesFilters(r, column))
            continue;
        const QString key = filterKey(r, column);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        values.append({key, textual && f >= 0 ? m_ds->displayText(r, f) : key});
    }
    const bool numeric = f >= 0 && isNumericField(m_ds->field(f).type);
    const bool dates = f >= 0 && (m_ds->field(f).type == FieldType::Date || m_ds->field(f).type == FieldType::DateTime);
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(values.begin(), values.end(), [&](const FilterValue &a, const FilterValue &b) {
        if (a.key.isEmpty() != b.key.isEmpty())
            return a.key.isEmpty();
        if (numeric)
            return a.key.toDouble() < b.key.toDouble();
        if (dates)
            return a.key < b.key;   // ISO text sorts by time
        return collator.compare(a.label, b.label) < 0;
    });
    return values;
}

void GridModel::setFilter(int column, const QStringList &accepted)
{
    if (column < 0 || column >= m_columns.size())
        return;
    // An empty list removes the column's filter instead of hiding every row.
    if (accepted.isEmpty())
        m_filters.remove(column);
    else
        m_filters.insert(column, QSet<QString>(accepted.cbegin(), accepted.cend()));
    rebuild();
}

QStringList GridModel::filter(int column) const
{
    const auto it = m_filters.constFind(column);
    // The list comes from a QSet, so its order is not defined.
    return it == m_filters.cend() ? QStringList() : QStringList(it->cbegin(), it->cend());
}

void GridModel::clearFilters()
{
    // Nothing is rebuilt when no filter is set.
    if (m_filters.isEmpty())
        return;
    m_filters.clear();
    rebuild();
}

void GridModel::setGroupColumn(int column)
{
    // An index past the columns turns grouping off; any negative value also means no grouping,
    // since rebuildRows checks for < 0.
    if (column >= m_columns.size())
        column = -1;
    m_groupColumn = column;
    rebuild();
}

void GridModel::layoutGroups()
{
    m_rows.clear();
    // Rows of collapsed groups stay at -1, so viewRow reports them as hidden.
    std::fill(m_viewOf.begin(), m_viewOf.end(), -1);
    for (int g = 0; g < int(m_groups.size()); ++g) {
        const Group &grp = m_groups[size_t(g)];
        // Each group gives a header row, its data rows when expanded, then a footer row. Example:
        // groups of 3 and 2 rows with the second collapsed give 1+3+1 + 1+1 = 7 view rows.
        m_rows.push_back({g, GroupHeaderRow});
        if (grp.expanded) {
            for (int r : grp.rows) {
                m_viewOf[size_t(r)] = int(m_rows.size());
                m_rows.push_back({r, DataRow});
            }
        }
        m_rows.push_back({g, GroupFooterRow});
    }
}

void GridModel::setAllGroupsExpanded(bool expanded)
{
    // The whole layout changes at once, so a model reset is used instead of row inserts and
    // removes.
    beginResetModel();
    for (Group &g : m_groups)
        g.expanded = expanded;
    layoutGroups();
    endResetModel();
    Q_EMIT rowsRebuilt();
}

void GridModel::setGroupExpanded(int group, bool expanded)
{
    // An invalid group or an unchanged state returns early, which avoids a needless reset.
    if (group < 0 || group >= int(m_groups.size()) || m_groups[size_t(group)].expanded == expanded)
        return;
    beginResetModel();
    m_groups[size_t(group)].expanded = expanded;
    layoutGroups();
    endResetModel();
    Q_EMIT rowsRebuilt();
}

int GridModel::groupOf(int viewRow) const
{
    // Header and footer rows store the group index as their source; a data row walks up to the
    // nearest header.
    if (viewRow < 0 || viewRow >= int(m_rows.size()) || m_groupColumn < 0)
        return -1;
    const RowRef &ref = m_rows[size_t(viewRow)];
    if (ref.kind != DataRow)
        return ref.source;
    for (int r = viewRow; r >= 0; --r)
        if (m_rows[size_t(r)].kind == GroupHeaderRow)
            return m_rows[size_t(r)].source;
    return -1;
}

QString GridModel::groupCaption(int group) const
{
    return group >= 0 && group < int(m_groups.size()) ? m_groups[size_t(group)].caption : QString();
}

const std::vector<int> &GridModel::groupRows(int group) const
{
    // A static empty vector lets an invalid group still return a valid reference.
    static const std::vector<int> none;
    return group >= 0 && group < int(m_groups.size()) ? m_groups[size_t(group)].rows : none;
}

bool GridModel::isGroupExpanded(int group) const
{
    return group >= 0 && group < int(m_groups.size()) && m_groups[size_t(group)].expanded;
}

// Ungrouped, this is the view order. Grouped, it lists every group's rows in group order,
// including rows of collapsed groups.
std::vector<int> GridModel::shownSourceRows() const
{
    std::vector<int> out;
    out.reserve(size_t(m_shownData));
    if (m_groupColumn < 0) {
        for (const RowRef &r : m_rows)
            out.push_back(r.source);
    } else {
        for (const Group &g : m_groups)
            out.insert(out.end(), g.rows.begin(), g.rows.end());
    }
    return out;
}

// ---- cells ---------------------------------------------------------------------------------

int GridModel::columnOf(const QString &name) const
{
    // Column names are matched first, then field names, both ignoring case, so a name match wins
    // over a field match.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    for (int c = 0; c < m_columns.size(); ++c)
        if (!m_columns[c].fieldName.isEmpty() && m_columns[c].fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int GridModel::fieldOf(int column) const
{
    return column >= 0 && size_t(column) < m_fields.size() ? m_fields[size_t(column)] : -1;
}

ColumnKind GridModel::kindOf(int column) const
{
    return column >= 0 && size_t(column) < m_kinds.size() ? m_kinds[size_t(column)] : ColumnKind::Text;
}

GridModel::RowKind GridModel::rowKind(int viewRow) const
{
    return viewRow >= 0 && viewRow < int(m_rows.size()) ? m_rows[size_t(viewRow)].kind : DataRow;
}

int GridModel::sourceRow(int viewRow) const
{
    // Header and footer rows have no source row and give -1.
    if (viewRow < 0 || viewRow >= int(m_rows.size()) || m_rows[size_t(viewRow)].kind != DataRow)
        return -1;
    const int r = m_rows[size_t(viewRow)].source;
    // The dataset may have shrunk while its controls were disabled.
    return m_ds && r < m_ds->rowCount() ? r : -1;
}

int GridModel::viewRow(int sourceRow) const
{
    return sourceRow >= 0 && size_t(sourceRow) < m_viewOf.size() ? m_viewOf[size_t(sourceRow)] : -1;
}

QVariant GridModel::rawValue(int sourceRow, int column) const
{
    // A bound column reads the dataset, an unbound one calls unboundValue, and any other case
    // gives an invalid QVariant.
    if (!m_ds || sourceRow < 0 || sourceRow >= m_ds->rowCount() || column < 0 || column >= m_columns.size())
        return QVariant();
    const int f = m_fields[size_t(column)];
    if (f >= 0)
        return f < m_ds->fieldCount() ? m_ds->value(sourceRow, f) : QVariant();
    const GridColumn &col = m_columns[column];
    return col.unboundValue ? col.unboundValue(sourceRow) : QVariant();
}

QString GridModel::filterKey(int sourceRow, int column) const
{
    // No range check is made here; callers pass a row inside the dataset and a column inside the
    // list. m_ds can only be null when f is -1, since fields resolve to -1 without a dataset.
    const int f = m_fields[size_t(column)];
    if (f >= 0)
        return f < m_ds->fieldCount() ? m_ds->textValue(sourceRow, f) : QString();
    const GridColumn &col = m_columns[column];
    return col.unboundValue ? col.unboundValue(sourceRow).toString() : QString();
}

QString GridModel::displayText(int viewRow, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    // A group header shows its caption only in column 0; footer texts come from groupFooterText.
    switch (rowKind(viewRow)) {
    case GroupHeaderRow:
        return column == 0 ? groupCaption(m_rows[size_t(viewRow)].source) : QString();
    case GroupFooterRow:
        return groupFooterText(m_rows[size_t(viewRow)].source, column);
    case DataRow:
        break;
    }
    const int src = sourceRow(viewRow);
    if (src < 0)
        return QString();
    // Icon, Check, Picture and Custom columns give no text; Icon and Check supply their content
    // through DecorationRole and CheckStateRole in data().
    switch (m_kinds[size_t(column)]) {
    case ColumnKind::Icon:
    case ColumnKind::Check:
    case ColumnKind::Picture:
    case ColumnKind::Custom:
        return QString();
    case ColumnKind::Unbound: {
        const GridColumn &col = m_columns[column];
        return col.unboundValue ? col.unboundValue(src).toString() : QString();
    }
    default: {
        // The fields may have been replaced while the dataset's controls were disabled.
        const int f = m_fields[size_t(column)];
        return f >= 0 && f < m_ds->fieldCount() ? m_ds->displayText(src, f) : QString();
    }
    }
}

QIcon GridModel::icon(int sourceRow, int column) const
{
    const QVariant v = rawValue(sourceRow, column);
    if (!v.isValid())
        return QIcon();
    bool ok = false;
    // The value is truncated to a whole number for the iconByValue lookup, so 2.7 uses the entry
    // for 2. A value that does not convert to a number gets no icon.
    const qint64 key = qint64(v.toDouble(&ok));
    if (!ok)
        return QIcon();
    const QString path = m_columns[column].iconByValue.value(key);
    if (path.isEmpty())
        return QIcon();
    // Icons are cached by path, so each image file is loaded once until the cache is cleared on a
    // structure change.
    auto it = m_iconCache.constFind(path);
    if (it == m_iconCache.cend())
        it = m_iconCache.insert(path, QIcon(path));
    return it.value();
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    // checkIndex rejects indexes outside the current rows and columns, which may be stale after a
    // rebuild.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const int vr = index.row(), c = index.column();
    const RowKind kind = rowKind(vr);
    // The row-kind and source-row roles are answered for every kind of row, before header and
    // footer rows return early.
    if (role == RowKindRole)
        return int(kind);
    if (role == SourceRowRole)
        return sourceRow(vr);
    // Group header and footer rows give only display text, with footer figures aligned right.
    if (kind != DataRow) {
        if (role == Qt::DisplayRole)
            return displayText(vr, c);
        if (role == Qt::TextAlignmentRole && kind == GroupFooterRow)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant();
    }
    const int src = sourceRow(vr);
    if (src < 0)
        return QVariant();
    const GridColumn &col = m_columns[c];
    const ColumnKind k = m_kinds[size_t(c)];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(vr, c);
    case Qt::EditRole:
    case RawValueRole:
        return rawValue(src, c);
    case FilterKeyRole:
        return filterKey(src, c);
    case Qt::DecorationRole:
        return k == ColumnKind::Icon ? QVariant(icon(src, c)) : QVariant();
    case Qt::CheckStateRole:
        if (k != ColumnKind::Check)
            return QVariant();
        // A cell is checked only when its value is exactly 1; a null or any other value shows
        // unchecked.
        return rawValue(src, c).toDouble() == 1.0 ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        // A horizontal alignment set on the column wins. Otherwise Number aligns right, Icon,
        // Check and Picture centre, and the rest align left; verticalCentre picks centred or top.
        Qt::Alignment h = col.alignment & Qt::AlignHorizontal_Mask;
        if (!h) {
            if (k == ColumnKind::Number)
                h = Qt::AlignRight;
            else if (k == ColumnKind::Icon || k == ColumnKind::Check || k == ColumnKind::Picture)
                h = Qt::AlignHCenter;
            else
                h = Qt::AlignLeft;
        }
        return QVariant::fromValue(h | (col.verticalCentre ? Qt::AlignVCenter : Qt::AlignTop));
    }
    default:
        return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    // The vertical header shows empty text for every row.
    if (o == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    if (section < 0 || section >= m_columns.size())
        return QVariant();
    // The tooltip gives the whole caption of a narrow column.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_columns[section].effectiveCaption();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return QVariant();
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    if (rowKind(index.row()) != DataRow)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn &col = m_columns[index.column()];
    const ColumnKind k = m_kinds[size_t(index.column())];
    const bool textual = k == ColumnKind::Text || k == ColumnKind::Number || k == ColumnKind::Date;
    // A cell is editable when the column is editable or the model is not read-only, and the column
    // is Text, Number or Date, focusable and bound to a field. A column's editable flag therefore
    // overrides m_readOnly.
    if ((col.editable || !m_readOnly) && textual && col.focusable && m_fields[size_t(index.column())] >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid) || !m_ds)
        return false;
    const int src = sourceRow(index.row());
    const int f = m_fields[size_t(index.column())];
    if (src < 0 || f < 0)
        return false;
    // An exception thrown by setValue turns into a false result.
    try {
        if (role == Qt::CheckStateRole)
            m_ds->setValue(src, f, value.toInt() == Qt::Checked ? 1 : 0);
        else if (role == Qt::EditRole)
            m_ds->setValue(src, f, value);
        else
            return false;
    } catch (const std::exception &) {
        return false;   // a value the field cannot take: the cell keeps its old value
    }
    return true;
}
