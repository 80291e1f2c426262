#pragma once

#include "platform/grid/gridcolumn.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QWidget>

class ClientDataSet;
class GridModel;
class GridTable;
class GridHeader;
class GridFooter;
class GridDelegate;
class FilterPopup;
class QMenu;
class QTableView;

// A table view over a ClientDataSet: typed columns (text, numbers, dates, icons, check boxes,
// custom-drawn, unbound and picture cells), header filter buttons, column customisation, sorting,
// incremental search, a footer band with counts and sums, grouping with group footers, best fit,
// the weighted width rule, and spreadsheet export.
//
// Rows in the signals and in focusedRow() are dataset rows (-1: none, or a group row), whatever
// the sort order, filter or grouping. Columns are addressed by GridColumn::name.
//
// Tab-loading pattern:
//   grid->setEnabled(false); grid->detachDataSet(); grid->beginUpdate();
//   ... a background task fills the dataset ...
//   grid->attachDataSet(ds); grid->endUpdate(); grid->setEnabled(true);
class GridView : public QWidget
{
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    // Columns. Without definitions, attaching a dataset makes one Auto column per field.
    void setColumns(const QList<GridColumn> &columns);
    QList<GridColumn> columns() const;
    int columnCount() const;
    int columnIndex(const QString &name) const;        // by column name, then by field name; -1
    GridColumn column(const QString &name) const;
    void setColumnVisible(const QString &name, bool visible);
    bool isColumnVisible(const QString &name) const;
    void setColumnListed(const QString &name, bool listed);
    bool isColumnListed(const QString &name) const;
    void setColumnCaption(const QString &name, const QString &caption);
    void setColumnWidth(const QString &name, int width);
    int columnWidth(const QString &name) const;
    QStringList visibleColumnsInViewOrder() const;

    // Data.
    void attachDataSet(ClientDataSet *ds);
    void detachDataSet();
    ClientDataSet *dataSet() const;
    void beginUpdate();                                 // nested; no repaint until the last endUpdate()
    void endUpdate();
    bool isUpdating() const;

    // View settings.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setRowSelect(bool wholeRow);
    void setSelectionColor(const QColor &background, const QColor &text = Qt::black);
    QColor selectionColor() const;
    void setHeaderHeight(int px);
    int headerHeight() const;
    void setRowHeight(int px);                          // uniform data row height
    int rowHeight() const;
    void setIndicatorWidth(int px);                     // 0 hides the row indicator
    void setHeaderVisible(bool visible);
    void setGridLineColor(const QColor &c);
    QColor gridLineColor() const;
    void setGridFont(const QFont &font);

    // Footer band and group footers.
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    void setFooterSummaries(const QList<GridSummary> &summaries);
    void setGroupSummaries(const QList<GridSummary> &summaries);
    QString footerText(const QString &columnName) const;  // the figure under that column, or empty

    // Header filter buttons.
    void setFilterButtonsVisible(bool visible);
    bool filterButtonsVisible() const;
    QStringList filterValues(const QString &columnName) const;   // distinct values, as listed
    void setColumnFilter(const QString &columnName, const QStringList &acceptedValues);
    void clearFilters();
    bool isFiltered() const;
    FilterPopup *openFilterPopup(const QString &columnName);   // what the filter button shows

    // Column customisation from the header's context menu.
    void setCustomisationEnabled(bool enabled);
    QMenu *createCustomisationMenu(QWidget *parent);   // listed columns as check items

    // Sorting by header click (switched off: no sorting at all).
    void setSortingAllowed(bool allowed);
    bool isSortingAllowed() const;
    void sortBy(const QString &columnName, Qt::SortOrder order);

    // Incremental search on the focused column (typing does the same).
    void setIncrementalSearch(bool on);
    bool incrementalSearch(const QString &text);

    // Widths.
    void bestFit();
    void bestFitColumn(const QString &name);
    // The weighted widths over the visible columns, leaving out the `disarida` named ones (their
    // widths are set apart and `gridWidth` is what is left for the rest).
    void kolonlariDagit(int gridWidth, const QStringList &disarida = {});

    // Grouping (a report): rows grouped by the values of one column, each group followed by its
    // footer; the grouping column itself is hidden while grouped.
    void groupBy(const QString &columnName);
    void ungroup();
    void collapseAll();
    void expandAll();
    int groupCount() const;

    // Rows as shown.
    int rowCount() const;                               // data rows shown (after filtering)
    QList<int> shownRows() const;                       // dataset rows in view order, groups expanded
    int focusedRow() const;
    void setFocusedRow(int row);
    QString focusedColumn() const;
    void setFocusedColumn(const QString &name);

    // Excel 97-2003 workbook of all rows the grid shows (filter applied, groups expanded), the
    // visible columns in view order, captions as the header row. Returns an error text or empty.
    QString exportToXls(const QString &path) const;

    QTableView *tableView() const;
    GridModel *model() const;

Q_SIGNALS:
    void doubleClicked(int row, const QString &columnName);
    // Enter or Return on a data row. While nothing is connected the grid leaves the key to its
    // parent (a default button).
    void activated(int row, const QString &columnName);
    void contextMenuRequested(int row, const QString &columnName, const QPoint &globalPos);
    void checkToggled(int row, const QString &columnName);
    void focusedRowChanged(int row);

private:
    void applyColumnSettings();
    void afterReset();
    void onCheckClicked(const QModelIndex &index);
    void onHeaderClicked(int column);
    void onCurrentRowChanged();
    void onDataSetCurrentChanged(int row);
    QString columnNameAt(int column) const;
    int bestFitWidth(int column) const;

    GridModel *m_model;
    GridTable *m_table;
    GridHeader *m_header;
    GridDelegate *m_delegate;
    GridFooter *m_footer;
    QMetaObject::Connection m_cursorConnection;
    int m_updating = 0;
    bool m_customisation = true;
    bool m_readOnly = true;
    bool m_applying = false;
    bool m_syncing = false;
    int m_restoreRow = -1;
    int m_restoreColumn = -1;
    int m_indicatorWidth = 12;
};
