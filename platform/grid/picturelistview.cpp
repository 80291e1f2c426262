/*
 * A list view of pictures filled row by row: the nested Model keeps each row's picture and text
 * cells in a vector, the view writes to it through its setters, and each setter emits dataChanged
 * for the one cell it touched so only that cell repaints. Column 0 is the picture, drawn by
 * PictureDelegate scaled to fit. The text columns are hidden and only read back through text().
 * setColumnNames resets the model, so it empties the list and must come before rows are appended.
 */
#include "platform/grid/picturelistview.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

class PictureListView::Model : public QAbstractTableModel
{
public:
    // One list row. texts has one entry per textColumns entry, in the same order; appendRow sizes
    // it, and setColumns clears all rows whenever the columns change, so setText can index texts
    // directly.
    struct Row {
        QImage picture;
        QStringList texts;
    };
    QString pictureColumn = QStringLiteral("picture");
    QStringList textColumns;
    std::vector<Row> rows;

    int rowCount(const QModelIndex &p = QModelIndex()) const override { return p.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex &p = QModelIndex()) const override
    {
        // One picture column plus one column per text column, and no children under any index.
        return p.isValid() ? 0 : 1 + int(textColumns.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
            return QVariant();
        const Row &r = rows[size_t(index.row())];
        // The picture column gives only the decoration role, and nothing for a null image; text
        // column c shows texts[c - 1], and value() gives an empty string past the end.
        if (index.column() == 0)
            return role == Qt::DecorationRole && !r.picture.isNull() ? QVariant(r.picture) : QVariant();
        if (role == Qt::DisplayRole)
            return r.texts.value(index.column() - 1);
        return QVariant();
    }
    void appendRow()
    {
        beginInsertRows(QModelIndex(), int(rows.size()), int(rows.size()));
        // The new row has a null picture and one empty text per text column, which keeps the
        // per-row invariant.
        rows.push_back({QImage(), QStringList(textColumns.size(), QString())});
        endInsertRows();
    }
    void clearRows()
    {
        beginResetModel();
        rows.clear();
        endResetModel();
    }
    void setColumns(const QString &picture, const QStringList &texts)
    {
        beginResetModel();
        pictureColumn = picture;
        textColumns = texts;
        rows.clear();
        endResetModel();
    }
};

namespace {

// Draws the picture scaled into the cell, keeping its proportions.
class PictureDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The background is filled with the Base colour before anything else, so a cell without a
        // picture is left blank.
        p->fillRect(option.rect, option.palette.color(QPalette::Base));
        const QImage img = index.data(Qt::DecorationRole).value<QImage>();
        if (img.isNull())
            return;
        const QRect area = option.rect.adjusted(2, 2, -2, -2);
        // Example: a 605 x 405 cell leaves a 601 x 401 area; a 1200 x 600 picture scales to 601 x
        // 300 and is then centred, with 50 pixels to spare above and below.
        QRect target(QPoint(0, 0), img.size().scaled(area.size(), Qt::KeepAspectRatio));
        target.moveCenter(area.center());
        p->save();
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->drawImage(target, img);
        p->restore();
    }
};

} // namespace

PictureListView::PictureListView(QWidget *parent)
    : QTableView(parent), m_model(new Model)
{
    // Parenting the model to the view deletes it along with the view.
    m_model->setParent(this);
    setModel(m_model);
    setItemDelegate(new PictureDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(false);
    setSortingEnabled(false);
    setShowGrid(false);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    setRowHeight(405);
    setPictureWidth(605);
}

void PictureListView::setColumnNames(const QString &pictureColumn, const QStringList &textColumns)
{
    // The picture column width is saved first and written back after the model reset, so a width
    // set earlier by setPictureWidth carries over.
    const int width = columnWidth(0);
    m_model->setColumns(pictureColumn, textColumns);
    // Every text column is hidden, so only the picture column shows.
    for (int c = 1; c < m_model->columnCount(); ++c)
        setColumnHidden(c, true);
    setColumnWidth(0, width);
}

void PictureListView::setPictureWidth(int px)
{
    setColumnWidth(0, px);
}

void PictureListView::setRowHeight(int px)
{
    // Rows take the vertical header's default section size; with the Fixed resize mode set in the
    // constructor, every row has this height.
    verticalHeader()->setDefaultSectionSize(px);
}

int PictureListView::rowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void PictureListView::clear()
{
    m_model->clearRows();
}

int PictureListView::appendRow()
{
    m_model->appendRow();
    // The model appends at the end, so the new row is always the last index.
    return m_model->rowCount() - 1;
}

void PictureListView::setPicture(int row, const QByteArray &bytes)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Bad bytes give a null image: the cell stays empty.
    m_model->rows[size_t(row)].picture = QImage::fromData(bytes);
    // Only the picture cell is signalled, so the view repaints just that cell.
    const QModelIndex idx = m_model->index(row, 0);
    Q_EMIT m_model->dataChanged(idx, idx);
}

void PictureListView::setPicture(int row, const QImage &picture)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_model->rows[size_t(row)].picture = picture;
    const QModelIndex idx = m_model->index(row, 0);
    Q_EMIT m_model->dataChanged(idx, idx);
}

void PictureListView::setText(int row, const QString &column, const QString &text)
{
    // The column is found by its name in textColumns; an unknown name or a row out of range leaves
    // the data unchanged.
    const qsizetype c = m_model->textColumns.indexOf(column);
    if (row < 0 || row >= m_model->rowCount() || c < 0)
        return;
    // The text column index c matches the position in texts because of the Row invariant; the
    // model column is c + 1 because column 0 is the picture.
    m_model->rows[size_t(row)].texts[c] = text;
    const QModelIndex idx = m_model->index(row, int(c) + 1);
    Q_EMIT m_model->dataChanged(idx, idx);
}

QString PictureListView::text(int row, const QString &column) const
{
    const qsizetype c = m_model->textColumns.indexOf(column);
    if (row < 0 || row >= m_model->rowCount() || c < 0)
        return QString();
    return m_model->rows[size_t(row)].texts.value(c);
}

bool PictureListView::hasPicture(int row) const
{
    return row >= 0 && row < m_model->rowCount() && !m_model->rows[size_t(row)].picture.isNull();
}

int PictureListView::rowCount() const
{
    return m_model->rowCount();
}

int PictureListView::focusedRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void PictureListView::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The base class runs first, so the current index has already been updated by the click when
    // focusedRow() is read; only a left-button double click emits.
    QTableView::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        Q_EMIT rowDoubleClicked(focusedRow());
}
