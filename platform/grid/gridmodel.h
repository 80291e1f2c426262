#pragma once

#include "platform/grid/gridcolumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QSet>

#include <vector>

class ClientDataSet;

// The table model behind GridView: grid columns over a ClientDataSet, with its own row order
// (sorting, filtering and grouping happen here on typed values; the dataset is never reordered).
// Row and column counts are cached, so a dataset changed while its controls are disabled never
// makes the model answer for rows that are gone.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        RawValueRole = Qt::UserRole + 1,   // the dataset value (sorting, filtering, export)
        RowKindRole,                       // RowKind
        SourceRowRole,                     // dataset row, -1 for group rows
        FilterKeyRole,                     // the text a header filter compares
    };
    enum RowKind { DataRow, GroupHeaderRow, GroupFooterRow };

    explicit GridModel(QObject *parent = nullptr);

    void setDataSet(ClientDataSet *ds);
    ClientDataSet *dataSet() const;
    void setColumns(const QList<GridColumn> &columns);   // empty: one Auto column per field
    const QList<GridColumn> &columns() const { return m_columns; }
    GridColumn &columnRef(int c) { return m_columns[c]; }
    int columnOf(const QString &name) const;
    int fieldOf(int column) const;                        // dataset field, -1 when unbound
    ColumnKind kindOf(int column) const;                  // Auto resolved
    void setReadOnly(bool ro) { m_readOnly = ro; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Cell access by view row.
    RowKind rowKind(int viewRow) const;
    int sourceRow(int viewRow) const;                     // -1 for group rows
    int viewRow(int sourceRow) const;                     // -1 when not shown
    QString displayText(int viewRow, int column) const;
    QVariant rawValue(int sourceRow, int column) const;
    QString filterKey(int sourceRow, int column) const;
    QIcon icon(int sourceRow, int column) const;

    // Sorting, filtering, grouping.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setSortingAllowed(bool allowed);
    bool sortingAllowed() const { return m_sortingAllowed; }
    struct FilterValue {
        QString key;    // compared by the filter
        QString label;  // shown in the filter list
    };
    QList<FilterValue> distinctValues(int column) const;  // over rows passing the other filters
    void setFilter(int column, const QStringList &accepted);  // empty list: no filter on it
    QStringList filter(int column) const;
    void clearFilters();
    bool isFiltered() const { return !m_filters.isEmpty(); }
    void setGroupColumn(int column);                      // -1: no grouping
    int groupColumn() const { return m_groupColumn; }
    int groupCount() const { return int(m_groups.size()); }
    void setAllGroupsExpanded(bool expanded);
    void setGroupExpanded(int group, bool expanded);
    int groupOf(int viewRow) const;
    QString groupCaption(int group) const;
    const std::vector<int> &groupRows(int group) const;
    bool isGroupExpanded(int group) const;

    // Summaries over the data rows shown (filter applied), or over one group.
    void setFooterSummaries(const QList<GridSummary> &s);
    void setGroupSummaries(const QList<GridSummary> &s);
    const QList<GridSummary> &footerSummaries() const { return m_footer; }
    QString footerText(int column) const;
    QString groupFooterText(int group, int column) const;
    int shownDataRows() const { return m_shownData; }
    std::vector<int> shownSourceRows() const;             // groups expanded

Q_SIGNALS:
    void summariesChanged();
    void rowsRebuilt();

private:
    struct RowRef {
        int source;     // dataset row, or group index for group rows
        RowKind kind;
    };
    struct Group {
        QString key;
        QString caption;
        std::vector<int> rows;
        bool expanded = true;
    };

    void onStructureChanged();
    void onRowsReset();
    void onCellChanged(int row, int field);
    void onRowAppended(int row);
    void resolveFields();
    void rebuild();                   // inside a model reset
    void rebuildRows();               // m_rows from order, filters and groups
    void layoutGroups();              // m_rows from m_groups
    bool passesFilters(int sourceRow, int exceptColumn = -1) const;
    std::vector<int> baseOrder() const;
    QString summaryText(const GridSummary &s, const std::vector<int> &rows) const;
    void invalidateSummaries();       // drops the cached footer texts, emits summariesChanged()
    bool simpleOrder() const { return m_sortColumn < 0 && m_filters.isEmpty() && m_groupColumn < 0; }

    QPointer<ClientDataSet> m_ds;
    QList<QMetaObject::Connection> m_connections;
    QList<GridColumn> m_columns;
    std::vector<int> m_fields;
    std::vector<ColumnKind> m_kinds;
    std::vector<RowRef> m_rows;
    std::vector<int> m_viewOf;        // dataset row -> view row, -1 when not shown
    std::vector<Group> m_groups;
    QHash<int, QSet<QString>> m_filters;
    QList<GridSummary> m_footer;
    QList<GridSummary> m_groupSummaries;
    mutable QHash<QString, QIcon> m_iconCache;
    mutable QHash<int, QString> m_footerCache;   // column -> footer text; painted often, computed once
    int m_shownData = 0;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_sortingAllowed = true;
    int m_groupColumn = -1;
    bool m_readOnly = true;
    bool m_autoColumns = true;
};
