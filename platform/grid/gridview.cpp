/*
 * Assembles a GridTable, GridHeader, GridDelegate and GridFooter around one GridModel and exposes
 * their column, filter, sort, grouping and row API by column name. Column settings live in the
 * model's GridColumn list and are pushed to the header sections by applyColumnSettings, while
 * m_applying stops those resizes from being written back. The dataset cursor and the table's
 * current row follow each other through onCurrentRowChanged and onDataSetCurrentChanged, with
 * m_syncing preventing the loop. Around each model reset, the focused source row and column are
 * saved and then restored.
 */
#include "platform/grid/gridview.h"

#include "platform/dataset/clientdataset.h"
#include "platform/grid/columnwidths.h"
#include "platform/grid/filterpopup.h"
#include "platform/grid/griddelegate.h"
#include "platform/grid/gridfooter.h"
#include "platform/grid/gridheader.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/gridtable.h"

#include <QMenu>
#include <QMetaMethod>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

GridView::GridView(QWidget *parent)
    : QWidget(parent)
{
    m_model = new GridModel(this);
    m_table = new GridTable(m_model, this);
    m_table->setObjectName(u"table"_s);
    m_header = new GridHeader(m_model, m_table);
    m_header->setObjectName(u"header"_s);
    m_table->setHorizontalHeader(m_header);
    m_table->setModel(m_model);
    m_delegate = new GridDelegate(m_model, m_table);
    m_table->setItemDelegate(m_delegate);
    m_footer = new GridFooter(m_model, m_table, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_footer);
    // The footer stays hidden until setFooterVisible turns it on.
    m_footer->hide();

    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts off, and setReadOnly later switches the model and the edit triggers together.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setCornerButtonEnabled(false);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setMinimumSectionSize(1);
    m_table->verticalHeader()->setFixedWidth(m_indicatorWidth);
    m_header->setStretchLastSection(false);
    m_header->setMinimumSectionSize(1);
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    setRowHeight(24);
    setHeaderHeight(32);
    // The table palette's highlight follows the delegate's selection colours, just as
    // setSelectionColor keeps them in step later.
    QPalette pal = m_table->palette();
    pal.setColor(QPalette::Highlight, m_delegate->selectionColor);
    pal.setColor(QPalette::HighlightedText, m_delegate->selectionTextColor);
    m_table->setPalette(pal);

    connect(m_header, &QHeaderView::sectionClicked, this, &GridView::onHeaderClicked);
    connect(m_header, &GridHeader::filterButtonClicked, this, [this](int c) {
        // openFilterPopup returns null for unknown or unbound columns, so such a click opens
        // nothing.
        if (FilterPopup *popup = openFilterPopup(columnNameAt(c)))
            popup->show();
    });
    connect(m_header, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!m_customisation)
            return;
        QMenu *menu = createCustomisationMenu(this);
        // A new menu is built for each request and deleted once it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_header->mapToGlobal(pos));
    });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int c, int, int size) {
        // Resizes made by the user are stored in the column. A hidden section reports size 0,
        // which is ignored so the column keeps its width.
        if (!m_applying && c >= 0 && c < m_model->columns().size() && size > 0)
            m_model->columnRef(c).width = size;
    });
    connect(m_delegate, &GridDelegate::checkClicked, this, &GridView::onCheckClicked);
    connect(m_table, &GridTable::rowDoubleClicked, this, [this](const QModelIndex &idx) {
        Q_EMIT doubleClicked(m_model->sourceRow(idx.row()), columnNameAt(idx.column()));
    });
    // Enter is taken only when something is connected to activated; otherwise the key goes to the
    // parent widget.
    m_table->enterWanted = [this] { return isSignalConnected(QMetaMethod::fromSignal(&GridView::activated)); };
    connect(m_table, &GridTable::rowActivated, this, [this](const QModelIndex &idx) {
        Q_EMIT activated(m_model->sourceRow(idx.row()), columnNameAt(idx.column()));
    });
    connect(m_table, &GridTable::contextMenuAt, this, [this](const QModelIndex &idx, const QPoint &global) {
        // A menu outside any row reports row -1 and an empty column name.
        Q_EMIT contextMenuRequested(idx.isValid() ? m_model->sourceRow(idx.row()) : -1,
                                    columnNameAt(idx.column()), global);
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &GridView::onCurrentRowChanged);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // The source row is saved rather than the view row, because a reset can reorder, filter or
        // regroup the view rows.
        m_restoreRow = focusedRow();
        m_restoreColumn = m_table->currentIndex().column();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &GridView::afterReset);
    // Footer geometry is refreshed only while the footer is shown.
    connect(m_model, &GridModel::summariesChanged, this, [this] {
        if (m_footer->isVisible())
            m_footer->updateGeometry();
    });
}

GridView::~GridView() = default;

// ---- columns -------------------------------------------------------------------------------

void GridView::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
    applyColumnSettings();
}

QList<GridColumn> GridView::columns() const
{
    return m_model->columns();
}

int GridView::columnCount() const
{
    return m_model->columnCount();
}

int GridView::columnIndex(const QString &name) const
{
    return m_model->columnOf(name);
}

GridColumn GridView::column(const QString &name) const
{
    const int c = columnIndex(name);
    // An unknown name gives a default-constructed GridColumn.
    return c < 0 ? GridColumn() : m_model->columns().at(c);
}

QString GridView::columnNameAt(int column) const
{
    return column >= 0 && column < m_model->columns().size() ? m_model->columns().at(column).name : QString();
}

void GridView::applyColumnSettings()
{
    m_applying = true;
    const auto &cols = m_model->columns();
    for (int c = 0; c < cols.size(); ++c) {
        const GridColumn &col = cols.at(c);
        // The group column's section is hidden whatever its visible flag says.
        m_header->setSectionHidden(c, !col.visible || c == m_model->groupColumn());
        m_header->setSectionResizeMode(c, col.fixedWidth ? QHeaderView::Fixed : QHeaderView::Interactive);
        // A width of 0 leaves the section at the header's current size.
        if (col.width > 0)
            m_header->resizeSection(c, col.width);
    }
    m_applying = false;
}

void GridView::setColumnVisible(const QString &name, bool visible)
{
    const int c = columnIndex(name);
    if (c < 0)
        return;
    m_model->columnRef(c).visible = visible;
    // The visible flag is stored even while the section stays hidden as the group column.
    m_header->setSectionHidden(c, !visible || c == m_model->groupColumn());
}

bool GridView::isColumnVisible(const QString &name) const
{
    const int c = columnIndex(name);
    return c >= 0 && m_model->columns().at(c).visible;
}

void GridView::setColumnListed(const QString &name, bool listed)
{
    const int c = columnIndex(name);
    if (c >= 0)
        m_model->columnRef(c).listed = listed;
}

bool GridView::isColumnListed(const QString &name) const
{
    const int c = columnIndex(name);
    return c >= 0 && m_model->columns().at(c).listed;
}

void GridView::setColumnCaption(const QString &name, const QString &caption)
{
    const int c = columnIndex(name);
    if (c < 0)
        return;
    m_model->columnRef(c).caption = caption;
    // The header is told about the change so it repaints the new caption.
    Q_EMIT m_model->headerDataChanged(Qt::Horizontal, c, c);
}

void GridView::setColumnWidth(const QString &name, int width)
{
    const int c = columnIndex(name);
    // Negative widths are rejected; m_applying keeps the resize from writing the width back a
    // second time.
    if (c < 0 || width < 0)
        return;
    m_model->columnRef(c).width = width;
    m_applying = true;
    m_header->resizeSection(c, width);
    m_applying = false;
}

int GridView::columnWidth(const QString &name) const
{
    const int c = columnIndex(name);
    if (c < 0)
        return 0;
    // A hidden section has no size; the column keeps the width it will show with.
    return m_header->isSectionHidden(c) ? m_model->columns().at(c).width : m_header->sectionSize(c);
}

QStringList GridView::visibleColumnsInViewOrder() const
{
    QStringList names;
    for (int v = 0; v < m_header->count(); ++v) {
        const int c = m_header->logicalIndex(v);
        if (!m_header->isSectionHidden(c))
            names << columnNameAt(c);
    }
    return names;
}

// ---- data ----------------------------------------------------------------------------------

void GridView::attachDataSet(ClientDataSet *ds)
{
    // The old cursor connection is dropped before switching; a null dataset only disconnects it.
    disconnect(m_cursorConnection);
    m_model->setDataSet(ds);
    if (ds)
        m_cursorConnection = connect(ds, &ClientDataSet::currentChanged, this, &GridView::onDataSetCurrentChanged);
}

void GridView::detachDataSet()
{
    attachDataSet(nullptr);
}

ClientDataSet *GridView::dataSet() const
{
    return m_model->dataSet();
}

void GridView::beginUpdate()
{
    // Calls nest through a counter. For example, begin, begin, end leaves painting off, and the
    // second end turns it back on and repaints.
    if (m_updating++ == 0)
        setUpdatesEnabled(false);
}

void GridView::endUpdate()
{
    // An endUpdate without a matching beginUpdate is ignored when the counter is already 0.
    if (m_updating == 0 || --m_updating > 0)
        return;
    setUpdatesEnabled(true);
    m_table->viewport()->update();
    m_footer->update();
}

bool GridView::isUpdating() const
{
    return m_updating > 0;
}

void GridView::afterReset()
{
    // Sections may have been re-created; the columns hold the authoritative settings.
    applyColumnSettings();
    // Spans do not follow the new rows, so they are cleared and each group header row is made to
    // span every column again.
    m_table->clearSpans();
    if (m_model->groupColumn() >= 0) {
        for (int vr = 0; vr < m_model->rowCount(); ++vr)
            if (m_model->rowKind(vr) == GridModel::GroupHeaderRow)
                m_table->setSpan(vr, 0, 1, m_model->columnCount());
    }
    // Keep the focused record when it is still shown, else the first row.
    int vr = m_model->viewRow(m_restoreRow);
    // When the saved record is no longer shown, focus goes to the first data row, skipping group
    // rows.
    if (vr < 0) {
        for (int r = 0; r < m_model->rowCount() && vr < 0; ++r)
            if (m_model->rowKind(r) == GridModel::DataRow)
                vr = r;
    }
    if (vr >= 0) {
        int c = m_restoreColumn >= 0 ? m_restoreColumn : 0;
        if (c >= m_model->columnCount())
            c = 0;
        // m_syncing keeps this restore from moving the dataset cursor; focusedRowChanged is still
        // emitted.
        m_syncing = true;
        m_table->setCurrentIndex(m_model->index(vr, c));
        m_syncing = false;
        c = m_table->focusColumn();
        // If the restored column is not the table's focus column, the current cell moves to it,
        // still under m_syncing.
        if (c >= 0 && c != m_table->currentIndex().column()) {
            m_syncing = true;
            m_table->setCurrentIndex(m_model->index(vr, c));
            m_syncing = false;
        }
    }
    m_footer->updateGeometry();
    m_footer->update();
}

void GridView::onCurrentRowChanged()
{
    const int row = focusedRow();
    if (!m_syncing) {
        ClientDataSet *ds = dataSet();
        // Only a data row inside the dataset's range moves the cursor, and only when it differs
        // from recNo; group rows give -1 and leave the cursor alone.
        if (ds && row >= 0 && row < ds->rowCount() && ds->recNo() != row) {
            m_syncing = true;
            ds->setRecNo(row);
            m_syncing = false;
        }
    }
    Q_EMIT focusedRowChanged(row);
}

void GridView::onDataSetCurrentChanged(int row)
{
    // Cursor moves made during a sync, to a negative row, or to the row already focused are
    // ignored.
    if (m_syncing || row < 0 || row == focusedRow())
        return;
    const int vr = m_model->viewRow(row);
    // A record hidden by a filter or a collapsed group leaves the table's focus unchanged.
    if (vr < 0)
        return;
    m_syncing = true;
    const int c = m_table->focusColumn();
    m_table->setCurrentIndex(m_model->index(vr, c < 0 ? 0 : c));
    m_syncing = false;
}

// ---- settings ------------------------------------------------------------------------------

void GridView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_model->setReadOnly(readOnly);
    // When editable, editing starts on the edit key or on a click into the already selected cell.
    m_table->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                      : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

bool GridView::isReadOnly() const
{
    return m_readOnly;
}

void GridView::setRowSelect(bool wholeRow)
{
    m_table->setSelectionBehavior(wholeRow ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void GridView::setSelectionColor(const QColor &background, const QColor &text)
{
    m_delegate->selectionColor = background;
    m_delegate->selectionTextColor = text;
    QPalette pal = m_table->palette();
    pal.setColor(QPalette::Highlight, background);
    pal.setColor(QPalette::HighlightedText, text);
    m_table->setPalette(pal);
    m_table->viewport()->update();
}

QColor GridView::selectionColor() const
{
    return m_delegate->selectionColor;
}

void GridView::setHeaderHeight(int px)
{
    m_header->setFixedHeight(px);
}

int GridView::headerHeight() const
{
    return m_header->height();
}

void GridView::setRowHeight(int px)
{
    // Heights below 1 are raised to 1.
    m_table->verticalHeader()->setDefaultSectionSize(qMax(1, px));
}

int GridView::rowHeight() const
{
    return m_table->verticalHeader()->defaultSectionSize();
}

void GridView::setIndicatorWidth(int px)
{
    m_indicatorWidth = px;
    // A width of 0 or less hides the indicator column; the stored width is updated anyway.
    m_table->verticalHeader()->setVisible(px > 0);
    if (px > 0)
        m_table->verticalHeader()->setFixedWidth(px);
}

void GridView::setHeaderVisible(bool visible)
{
    m_header->setVisible(visible);
}

void GridView::setGridLineColor(const QColor &c)
{
    m_delegate->gridLineColor = c;
    m_table->viewport()->update();
}

QColor GridView::gridLineColor() const
{
    return m_delegate->gridLineColor;
}

void GridView::setGridFont(const QFont &font)
{
    setFont(font);
}

// ---- footer --------------------------------------------------------------------------------

void GridView::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}

bool GridView::isFooterVisible() const
{
    // isHidden reflects the footer's own setting, even while the GridView itself is not shown.
    return !m_footer->isHidden();
}

void GridView::setFooterSummaries(const QList<GridSummary> &summaries)
{
    m_model->setFooterSummaries(summaries);
    m_footer->updateGeometry();
}

void GridView::setGroupSummaries(const QList<GridSummary> &summaries)
{
    m_model->setGroupSummaries(summaries);
}

QString GridView::footerText(const QString &columnName) const
{
    return m_model->footerText(columnIndex(columnName));
}

// ---- filters -------------------------------------------------------------------------------

void GridView::setFilterButtonsVisible(bool visible)
{
    m_header->setFilterButtonsVisible(visible);
}

bool GridView::filterButtonsVisible() const
{
    return m_header->filterButtonsVisible();
}

QStringList GridView::filterValues(const QString &columnName) const
{
    QStringList keys;
    for (const auto &v : m_model->distinctValues(columnIndex(columnName)))
        keys << v.key;
    return keys;
}

void GridView::setColumnFilter(const QString &columnName, const QStringList &acceptedValues)
{
    m_model->setFilter(columnIndex(columnName), acceptedValues);
    m_header->viewport()->update();
}

void GridView::clearFilters()
{
    m_model->clearFilters();
    m_header->viewport()->update();
}

bool GridView::isFiltered() const
{
    return m_model->isFiltered();
}

FilterPopup *GridView::openFilterPopup(const QString &columnName)
{
    const int c = columnIndex(columnName);
    // Only columns bound to a dataset field get a filter popup.
    if (c < 0 || m_model->fieldOf(c) < 0)
        return nullptr;
    QList<FilterPopup::Entry> entries;
    const bool icons = m_model->kindOf(c) == ColumnKind::Icon;
    const auto &iconMap = m_model->columns().at(c).iconByValue;
    for (const auto &v : m_model->distinctValues(c)) {
        QIcon icon;
        if (icons && !v.key.isEmpty())
            icon = QIcon(iconMap.value(qint64(v.key.toDouble())));
        entries.append({v.key, v.label, icon});
    }
    // The popup is returned unshown under the section's left edge. Applied keys are set by column
    // name, not by index.
    auto *popup = new FilterPopup(entries, m_model->filter(c), this);
    connect(popup, &FilterPopup::applied, this, [this, name = columnName](const QStringList &keys) {
        setColumnFilter(name, keys);
    });
    const QPoint below(m_header->sectionViewportPosition(c), m_header->height());
    popup->move(m_header->mapToGlobal(below));
    return popup;
}

// ---- customisation, sorting, search -------------------------------------------------------

void GridView::setCustomisationEnabled(bool enabled)
{
    m_customisation = enabled;
}

QMenu *GridView::createCustomisationMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(u"columnMenu"_s);
    const auto &cols = m_model->columns();
    for (int c = 0; c < cols.size(); ++c) {
        const GridColumn &col = cols.at(c);
        // Unlisted columns and the group column are left out of the menu.
        if (!col.listed || c == m_model->groupColumn())
            continue;
        QString caption = col.effectiveCaption();
        // An empty caption falls back to the field name, and then to the column name.
        if (caption.isEmpty())
            caption = col.fieldName.isEmpty() ? col.name : col.fieldName;
        QAction *a = menu->addAction(caption);
        a->setObjectName(col.name);
        a->setCheckable(true);
        a->setChecked(col.visible);
        connect(a, &QAction::toggled, this, [this, name = col.name](bool on) { setColumnVisible(name, on); });
    }
    return menu;
}

void GridView::setSortingAllowed(bool allowed)
{
    m_model->setSortingAllowed(allowed);
    // Turning sorting off hides the sort indicator.
    if (!allowed)
        m_header->setSortIndicatorShown(false);
}

bool GridView::isSortingAllowed() const
{
    return m_model->sortingAllowed();
}

void GridView::sortBy(const QString &columnName, Qt::SortOrder order)
{
    const int c = columnIndex(columnName);
    // Unknown columns, disallowed sorting and unsortable columns are ignored silently, and the
    // indicator stays unchanged.
    if (c < 0 || !m_model->sortingAllowed() || !m_model->columns().at(c).sortable)
        return;
    m_model->sort(c, order);
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(c, order);
}

void GridView::onHeaderClicked(int column)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    // A click on the column already sorted ascending sorts it descending; any other click sorts
    // ascending. For example, clicking A three times gives ascending, descending, then ascending.
    const Qt::SortOrder order = m_model->sortColumn() == column && m_model->sortOrder() == Qt::AscendingOrder
        ? Qt::DescendingOrder
        : Qt::AscendingOrder;
    sortBy(columnNameAt(column), order);
}

void GridView::setIncrementalSearch(bool on)
{
    m_table->searchEnabled = on;
}

bool GridView::incrementalSearch(const QString &text)
{
    return m_table->search(text);
}

// ---- grouping ------------------------------------------------------------------------------

void GridView::groupBy(const QString &columnName)
{
    const int c = columnIndex(columnName);
    if (c < 0)
        return;
    m_model->setGroupColumn(c);
}

void GridView::ungroup()
{
    m_model->setGroupColumn(-1);
}

void GridView::collapseAll()
{
    m_model->setAllGroupsExpanded(false);
}

void GridView::expandAll()
{
    m_model->setAllGroupsExpanded(true);
}

int GridView::groupCount() const
{
    return m_model->groupCount();
}

// ---- rows ----------------------------------------------------------------------------------

int GridView::rowCount() const
{
    // Only data rows are counted, not group header or footer rows.
    return m_model->shownDataRows();
}

QList<int> GridView::shownRows() const
{
    const std::vector<int> rows = m_model->shownSourceRows();
    return QList<int>(rows.begin(), rows.end());
}

int GridView::focusedRow() const
{
    const QModelIndex idx = m_table->currentIndex();
    // A group row as the current cell gives -1.
    return idx.isValid() ? m_model->sourceRow(idx.row()) : -1;
}

void GridView::setFocusedRow(int row)
{
    const int vr = m_model->viewRow(row);
    // Records that are not shown leave focus where it is.
    if (vr < 0)
        return;
    const int c = m_table->focusColumn();
    const QModelIndex idx = m_model->index(vr, c < 0 ? 0 : c);
    m_table->setCurrentIndex(idx);
    m_table->scrollTo(idx);
}

QString GridView::focusedColumn() const
{
    const QModelIndex idx = m_table->currentIndex();
    return idx.isValid() ? columnNameAt(idx.column()) : QString();
}

void GridView::setFocusedColumn(const QString &name)
{
    const int c = columnIndex(name);
    if (c < 0)
        return;
    int vr = m_table->currentIndex().row();
    // With no current cell, row 0 is used, whatever kind of row it is.
    if (vr < 0 && m_model->rowCount() > 0)
        vr = 0;
    if (vr >= 0)
        m_table->setCurrentIndex(m_model->index(vr, c));
}

void GridView::onCheckClicked(const QModelIndex &index)
{
    const int c = index.column();
    const int src = m_model->sourceRow(index.row());
    ClientDataSet *ds = dataSet();
    // Only data rows of columns set to toggle on click react, and only while the grid is enabled.
    if (!ds || src < 0 || !m_model->columns().at(c).toggleOnClick || !isEnabled())
        return;
    const int f = m_model->fieldOf(c);
    if (f >= 0) {
        // A field counts as on only when it is not null and equals 1; everything else becomes 1.
        // For example, null becomes 1, 1 becomes 0, and 0.5 becomes 1.
        const bool on = !ds->isNull(src, f) && ds->doubleValue(src, f) == 1.0;
        try {
            ds->setValue(src, f, on ? 0 : 1);
        } catch (const std::exception &) {
            return;   // a field that cannot hold 0/1: nothing toggles
        }
    }
    // Unbound columns change no data but still emit checkToggled.
    Q_EMIT checkToggled(src, columnNameAt(c));
}

QTableView *GridView::tableView() const
{
    return m_table;
}

GridModel *GridView::model() const
{
    return m_model;
}
