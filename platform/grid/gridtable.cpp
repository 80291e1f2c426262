/*
 * Implements GridTable's keyboard and mouse behaviour over a GridModel. Typed text is matched by
 * prefix against the focus column, row by row, and m_typed grows while keystrokes arrive within
 * the application's keyboard input interval, measured by m_lastKey. The current cell is pushed off
 * columns that are not focusable or are hidden. Group header rows open and close on clicks and
 * keys. Enter, double clicks and context menu requests become signals that carry model indexes.
 */
#include "platform/grid/gridtable.h"

#include "platform/grid/gridmodel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>

GridTable::GridTable(GridModel *model, QWidget *parent)
    : QTableView(parent), m_model(model)
{
    // Without tab navigation, Tab and Shift+Tab move focus out of the table instead of between
    // cells.
    setTabKeyNavigation(false);
}

bool GridTable::focusable(int column) const
{
    return column >= 0 && column < m_model->columns().size() && m_model->columns().at(column).focusable
        && !isColumnHidden(column);
}

int GridTable::focusColumn() const
{
    const int c = currentIndex().column();
    if (focusable(c))
        return c;
    // The fallback walks visual positions, so the leftmost focusable column as currently arranged
    // wins, even after columns are moved; -1 is returned when no column qualifies.
    const QHeaderView *h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        if (focusable(h->logicalIndex(v)))
            return h->logicalIndex(v);
    return -1;
}

bool GridTable::search(const QString &text)
{
    const int c = focusColumn();
    if (c < 0 || text.isEmpty())
        return false;
    const ColumnKind k = m_model->kindOf(c);
    // For icon, check and picture columns, the match is made against the filter key rather than
    // the display text.
    const bool byKey = k == ColumnKind::Icon || k == ColumnKind::Check || k == ColumnKind::Picture;
    const int rows = m_model->rowCount();
    for (int vr = 0; vr < rows; ++vr) {
        const int src = m_model->sourceRow(vr);
        // Group rows have no source row and are never matched.
        if (src < 0)
            continue;
        const QString cell = byKey ? m_model->filterKey(src, c) : m_model->displayText(vr, c);
        // The match is a case-insensitive prefix test, and the first matching row in view order
        // wins.
        if (cell.startsWith(text, Qt::CaseInsensitive)) {
            const QModelIndex idx = m_model->index(vr, c);
            setCurrentIndex(idx);
            scrollTo(idx);
            return true;
        }
    }
    return false;
}

void GridTable::keyboardSearch(const QString &text)
{
    if (!searchEnabled || text.isEmpty())
        return;
    // After a pause longer than the input interval, the typed text starts over. For example,
    // typing "a" then "b" quickly searches "a" and then "ab"; a later "c" searches just "c".
    if (!m_lastKey.isValid() || m_lastKey.elapsed() > QApplication::keyboardInputInterval())
        m_typed.clear();
    m_lastKey.start();
    // A miss keeps the typed text unchanged, as a typing error should not lose the position.
    if (search(m_typed + text))
        m_typed += text;
}

void GridTable::keyPressEvent(QKeyEvent *e)
{
    // Backspace shortens the typed text and searches again; once it is empty, search returns false
    // and the current cell stays where it is.
    if (e->key() == Qt::Key_Backspace && !m_typed.isEmpty() && searchEnabled) {
        m_typed.chop(1);
        m_lastKey.start();
        search(m_typed);
        return;
    }
    if (e->key() == Qt::Key_Escape)
        m_typed.clear();
    // A group row opens and closes from the keyboard as with a click.
    if (const QModelIndex idx = currentIndex(); idx.isValid() && m_model->rowKind(idx.row()) == GridModel::GroupHeaderRow) {
        const int g = m_model->groupOf(idx.row());
        const bool expanded = m_model->isGroupExpanded(g);
        const int k = e->key();
        const bool open = k == Qt::Key_Plus || k == Qt::Key_Right;
        const bool close = k == Qt::Key_Minus || k == Qt::Key_Left;
        const bool toggle = k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter;
        // Plus or Right only opens a collapsed group, Minus or Left only closes an expanded one,
        // and Space or Enter always toggles. Any other key falls through to the normal handling.
        if ((open && !expanded) || (close && expanded) || toggle) {
            const int column = idx.column();
            // After the change, the header row is found again by its group index instead of
            // reusing idx.
            m_model->setGroupExpanded(g, !expanded);
            // The group's own row keeps the focus.
            for (int r = 0; r < m_model->rowCount(); ++r)
                if (m_model->rowKind(r) == GridModel::GroupHeaderRow && m_model->groupOf(r) == g) {
                    setCurrentIndex(m_model->index(r, column));
                    break;
                }
            e->accept();
            return;
        }
    }
    // With enterWanted unset or returning false, Enter goes on to QTableView's own handling; it is
    // also passed on when a group header is current.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && enterWanted && enterWanted()) {
        const QModelIndex idx = currentIndex();
        if (idx.isValid() && m_model->rowKind(idx.row()) == GridModel::DataRow) {
            Q_EMIT rowActivated(idx);
            e->accept();
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

void GridTable::mousePressEvent(QMouseEvent *e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    // A left click on a group header toggles the group and is not passed on, so the click itself
    // does not select the row.
    if (idx.isValid() && m_model->rowKind(idx.row()) == GridModel::GroupHeaderRow && e->button() == Qt::LeftButton) {
        const int g = m_model->groupOf(idx.row());
        m_model->setGroupExpanded(g, !m_model->isGroupExpanded(g));
        return;
    }
    QTableView::mousePressEvent(e);
}

void GridTable::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The base handler runs first. A double click outside any cell reports the current index,
    // which may be invalid.
    QTableView::mouseDoubleClickEvent(e);
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && (!idx.isValid() || m_model->rowKind(idx.row()) == GridModel::DataRow))
        Q_EMIT rowDoubleClicked(idx.isValid() ? idx : currentIndex());
}

void GridTable::contextMenuEvent(QContextMenuEvent *e)
{
    QModelIndex idx = indexAt(e->pos());
    // A menu opened from the keyboard uses the current cell. A mouse click on a data row first
    // moves focus to it, while a click on a group row leaves focus where it was.
    if (e->reason() != QContextMenuEvent::Mouse)
        idx = currentIndex();
    else if (idx.isValid() && m_model->rowKind(idx.row()) == GridModel::DataRow)
        setCurrentIndex(idx);
    Q_EMIT contextMenuAt(idx, e->globalPos());
}

void GridTable::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // A non-focusable target column is replaced by the previous column if that was focusable,
    // otherwise by focusColumn. setCurrentIndex then re-enters this method with a focusable
    // column, which ends the redirection.
    if (current.isValid() && !focusable(current.column())) {
        const int c = [&] {
            if (focusable(previous.column()))
                return previous.column();
            return focusColumn();
        }();
        if (c >= 0 && c != current.column()) {
            QTableView::currentChanged(current, previous);
            setCurrentIndex(m_model->index(current.row(), c));
            return;
        }
    }
    QTableView::currentChanged(current, previous);
}
