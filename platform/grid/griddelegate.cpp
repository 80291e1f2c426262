/*
 * Paints each cell of a grid by row kind and column kind. For each cell it first chooses a
 * background from alternation, group rows or selection. It then draws the cell's content: a custom
 * painter, a group caption, a footer figure, an icon, a check box, a cached picture, or fitted or
 * elided text. Grid lines go on last. A picture cache, keyed by source row and column, is emptied
 * whenever the model resets or changes data. editorEvent turns a left click on a check cell into
 * checkClicked, swallowing the extra release of a double click.
 */
#include "platform/grid/griddelegate.h"

#include "platform/grid/celltext.h"
#include "platform/grid/gridmodel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

GridDelegate::GridDelegate(GridModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_pictures(64 * 1024) // cost in kilobytes
{
    // Decoded pictures may no longer match their bytes after a reset or a data change, so both
    // drop the whole cache.
    connect(model, &QAbstractItemModel::modelReset, this, &GridDelegate::clearPictureCache);
    connect(model, &QAbstractItemModel::dataChanged, this, &GridDelegate::clearPictureCache);
}

QRect GridDelegate::checkBoxRect(const QRect &cell)
{
    const int s = 16;
    // A 16-pixel square centred on the cell and nudged one pixel right and down.
    return QRect(cell.center().x() - s / 2 + 1, cell.center().y() - s / 2 + 1, s, s);
}

const QImage *GridDelegate::picture(int sourceRow, int column) const
{
    // The source row fills the upper bits and the column the low 16 bits, so each cell of a row
    // has its own key.
    const quint64 key = (quint64(quint32(sourceRow)) << 16) | quint64(quint16(column));
    if (QImage *img = m_pictures.object(key))
        return img;
    const QByteArray bytes = m_model->rawValue(sourceRow, column).toByteArray();
    auto *img = new QImage(QImage::fromData(bytes));   // format recognised from the bytes; null when bad
    // Bad bytes still yield a cached null image, so they are decoded only once. The cost is at
    // least 1, so even a tiny image counts against the limit.
    const qint64 cost = qMax<qint64>(1, img->sizeInBytes() / 1024);
    m_pictures.insert(key, img, cost);
    // The image is looked up again rather than returning img, because QCache deletes an object at
    // insert when its cost exceeds the maximum. The result can therefore be null, which callers
    // check.
    return m_pictures.object(key);
}

void GridDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = option.rect;
    const auto kind = GridModel::RowKind(index.data(GridModel::RowKindRole).toInt());
    const bool selected = kind == GridModel::DataRow && (option.state & QStyle::State_Selected);
    const int column = index.column();
    const GridColumn &col = m_model->columns().at(column);
    const ColumnKind ck = m_model->kindOf(column);
    const int src = m_model->sourceRow(index.row());

    p->save();
    // Stripes follow the view row, so group rows count when alternating data rows.
    QColor back = (index.row() % 2) ? alternateColor : option.palette.color(QPalette::Base);
    if (kind == GridModel::GroupHeaderRow)
        back = groupHeaderColor;
    else if (kind == GridModel::GroupFooterRow)
        back = groupFooterColor;
    else if (selected)
        back = selectionColor;

    // A custom painter gets the cell clipped to its rect and no background fill, so it must paint
    // everything. The grid lines are still drawn over it afterwards.
    if (kind == GridModel::DataRow && ck == ColumnKind::Custom && col.paint && src >= 0) {
        p->save();
        p->setClipRect(r);
        col.paint(p, r, src, selected);
        p->restore();
    } else {
        p->fillRect(r, back);
        const QColor fore = selected ? selectionTextColor : option.palette.color(QPalette::Text);
        p->setPen(fore);
        p->setFont(option.font);
        const QRect inner = r.adjusted(5, 2, -5, -2);
        if (kind == GridModel::GroupHeaderRow) {
            QFont f = option.font;
            f.setBold(true);
            p->setFont(f);
            const bool expanded = m_model->isGroupExpanded(m_model->groupOf(index.row()));
            // The prefix shows whether the group is expanded or collapsed, ahead of its caption.
            const QString text = (expanded ? QStringLiteral("\u25BE  ") : QStringLiteral("\u25B8  "))
                + index.data(Qt::DisplayRole).toString();
            p->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                        p->fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
        } else if (kind == GridModel::GroupFooterRow) {
            QFont f = option.font;
            f.setBold(true);
            p->setFont(f);
            drawFittedText(p, inner, Qt::AlignRight | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        } else if (src >= 0) {
            switch (ck) {
            case ColumnKind::Icon: {
                const QIcon icon = m_model->icon(src, column);
                if (!icon.isNull()) {
                    // The icon side is at most 22 pixels and 4 less than the cell's smaller side.
                    // The icon is centred unless the column aligns left.
                    const int s = qMin(22, qMin(r.width(), r.height()) - 4);
                    const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).value<Qt::Alignment>());
                    QRect ir(0, 0, s, s);
                    ir.moveCenter(r.center());
                    if (align & Qt::AlignLeft)
                        ir.moveLeft(inner.left());
                    icon.paint(p, ir);
                }
                break;
            }
            case ColumnKind::Check: {
                QStyleOptionButton opt;
                opt.rect = checkBoxRect(r);
                opt.state = QStyle::State_Enabled
                    | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
                const QWidget *w = option.widget;
                (w ? w->style() : QApplication::style())->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, p, w);
                break;
            }
            case ColumnKind::Picture: {
                const QImage *img = picture(src, column);
                // Pictures scale to fit inside the padded cell keeping their aspect ratio, and are
                // centred; null images draw nothing.
                if (img && !img->isNull()) {
                    const QSize s = img->size().scaled(inner.size(), Qt::KeepAspectRatio);
                    QRect ir(QPoint(0, 0), s);
                    ir.moveCenter(inner.center());
                    p->setRenderHint(QPainter::SmoothPixmapTransform);
                    p->drawImage(ir, *img);
                }
                break;
            }
            default: {
                const QString text = index.data(Qt::DisplayRole).toString();
                const auto align = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
                // The order of these checks decides precedence: wrapping wins, right-aligned
                // amounts shrink rather than elide, dates may split onto two lines, and anything
                // else is elided.
                if (col.wordWrap)
                    p->drawText(inner, int(align) | Qt::TextWordWrap, text);
                else if (align & Qt::AlignRight)
                    drawFittedText(p, inner, int(align), text);   // amounts
                else if (ck == ColumnKind::Date)
                    drawFittedDate(p, inner, int(align), text);
                else
                    p->drawText(inner, int(align), p->fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
            }
            }
        }
    }

    // Lines go only on the right and bottom edges; neighbouring cells draw the others.
    p->setPen(gridLineColor);
    p->drawLine(r.topRight(), r.bottomRight());
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->restore();
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    // Only data rows of check columns are handled here; every other event goes to the base class.
    if (m_model->kindOf(index.column()) == ColumnKind::Check && m_model->sourceRow(index.row()) >= 0) {
        // A double click arrives as press, release, double-click, release: only the first release counts.
        if (event->type() == QEvent::MouseButtonPress)
            m_swallowRelease = false;
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_swallowRelease = true;
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *me = static_cast<QMouseEvent *>(event);
            // std::exchange reads and clears the flag in one step, so only the release that
            // follows a double click is ignored.
            if (std::exchange(m_swallowRelease, false))
                return false;
            // A left release inside the cell emits checkClicked, and returning true marks the
            // event as handled.
            if (me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint())) {
                Q_EMIT checkClicked(index);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
