/*
 * Paints a horizontal header itself: a gradient background, a bold caption that shrinks, wraps or
 * elides to fit, a sort triangle, and a funnel filter button on columns the model marks filterable
 * and binds to a field. mouseMoveEvent and leaveEvent keep m_hover current, and buttonShown reads
 * it on each paint to decide whether the button takes caption space. A left press on the button
 * emits filterButtonClicked and sets m_swallowRelease, so the matching release never reaches
 * QHeaderView and the click does not sort. sectionSizeFromContents adds 20 pixels to sections that
 * carry a button.
 */
#include "platform/grid/gridheader.h"

#include "platform/grid/gridmodel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

GridHeader::GridHeader(GridModel *model, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), m_model(model)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setTextElideMode(Qt::ElideRight);
    setSectionsMovable(true);
    setMouseTracking(true);
}

// The button shows while the pointer is over the section or a filter is set. Otherwise it shows
// only if the caption still fits beside it, in textRect less 16 pixels. A caption with spaces must
// fit in height once wrapped; a single word must fit in width with 2 pixels spare. Example:
// textRect 60 wide leaves 44, so a 43-pixel word hides the button.
bool GridHeader::buttonShown(int logicalIndex, const QString &caption, const QRect &textRect, const QFont &f) const
{
    if (!hasFilterButton(logicalIndex))
        return false;
    if (logicalIndex == m_hover || !m_model->filter(logicalIndex).isEmpty())
        return true;
    const QFontMetrics fm(f);
    const QRect kalan = textRect.adjusted(0, 0, -16, 0);
    if (caption.contains(u' '))
        return fm.boundingRect(kalan, Qt::AlignCenter | Qt::TextWordWrap, caption).height() <= kalan.height();
    // A little slack: eliding counts the glyphs' bearings too.
    return fm.horizontalAdvance(caption) <= kalan.width() - 2;
}

void GridHeader::mouseMoveEvent(QMouseEvent *e)
{
    // The header repaints only when the hovered section changes, not on every move.
    const int logical = logicalIndexAt(e->position().toPoint());
    if (logical != m_hover) {
        m_hover = logical;
        viewport()->update();
    }
    QHeaderView::mouseMoveEvent(e);
}

void GridHeader::leaveEvent(QEvent *e)
{
    // -1 matches no section, so no button is shown for hover after the pointer leaves.
    m_hover = -1;
    viewport()->update();
    QHeaderView::leaveEvent(e);
}

void GridHeader::setFilterButtonsVisible(bool visible)
{
    m_filterButtons = visible;
    viewport()->update();
}

bool GridHeader::hasFilterButton(int logicalIndex) const
{
    // A column gets a button only when buttons are on, the index is inside the column list, the
    // column is filterable and it is bound to a dataset field; unbound columns never get one.
    return m_filterButtons && logicalIndex >= 0 && logicalIndex < m_model->columns().size()
        && m_model->columns().at(logicalIndex).filterable && m_model->fieldOf(logicalIndex) >= 0;
}

QRect GridHeader::buttonRectIn(const QRect &section)
{
    // The button is a 14-pixel square, 4 pixels in from the section's right edge and centred
    // vertically. For a section whose right edge is 199, it spans x 181 to 194.
    const int s = 14;
    return QRect(section.right() - s - 4, section.center().y() - s / 2, s, s);
}

QRect GridHeader::filterButtonRect(int logicalIndex) const
{
    if (!hasFilterButton(logicalIndex) || isSectionHidden(logicalIndex))
        return QRect();
    // The rect is in viewport coordinates, as press positions are. A column without a button gives
    // a null rect, so contains() fails in mousePressEvent.
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    return buttonRectIn(section);
}

QSize GridHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize s = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (hasFilterButton(logicalIndex))
        s.rwidth() += 20;
    return s;
}

void GridHeader::paintSection(QPainter *p, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    p->save();
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, QColor(250, 251, 253));
    g.setColorAt(1, QColor(234, 238, 244));
    p->fillRect(rect, g);
    p->setPen(QColor(200, 207, 217));
    p->drawLine(rect.topRight(), rect.bottomRight());
    p->drawLine(rect.bottomLeft(), rect.bottomRight());

    // A shown sort indicator takes another 10 pixels on the right for the arrow.
    QRect textRect = rect.adjusted(4, 2, -4, -2);
    const bool sorted = isSortIndicatorShown() && sortIndicatorSection() == logicalIndex;
    if (sorted)
        textRect.setRight(textRect.right() - 10);
    QFont f = font();
    f.setBold(true);
    const QString caption = m_model->headerData(logicalIndex, Qt::Horizontal).toString();
    const bool button = buttonShown(logicalIndex, caption, textRect, f);
    // The 16 pixels kept for the button are the same amount buttonShown subtracts when it tests
    // the fit.
    if (button)
        textRect.setRight(textRect.right() - 16);
    // Several words wrap onto a second line; a single word too long for the section shrinks down
    // to 9 pixels and is elided only then.
    // Several words shrink the same way until their longest word fits its line.
    int enUzun = 0;
    // The longest word is picked by character count, and only that word is measured while
    // shrinking.
    const QStringList kelimeler = caption.split(u' ', Qt::SkipEmptyParts);
    QString uzun;
    for (const QString &k : kelimeler)
        if (k.size() > enUzun) {
            enUzun = int(k.size());
            uzun = k;
        }
    {
        // pixelSize() is -1 for a font set in points, so QFontInfo supplies the real pixel size.
        // The loop then goes down one pixel at a time and stops at 9.
        int px = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
        while (px > 9 && QFontMetrics(f).horizontalAdvance(uzun) > textRect.width() - 2)
            f.setPixelSize(--px);
    }
    p->setFont(f);
    p->setPen(QColor(40, 48, 61));
    const QFontMetrics fm(f);
    // Wrapping is used only for a caption with spaces that is too wide on one line; anything else
    // is drawn on one line and elided at the right.
    if (caption.contains(u' ') && fm.horizontalAdvance(caption) > textRect.width())
        p->drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, caption);
    else
        p->drawText(textRect, Qt::AlignCenter, fm.elidedText(caption, Qt::ElideRight, textRect.width()));

    if (sorted) {
        // The arrow starts 4 pixels right of the narrowed text area and is 8 pixels wide, inside
        // the 10 pixels kept for it.
        const int x = textRect.right() + 4, y = rect.center().y();
        QPainterPath arrow;
        if (sortIndicatorOrder() == Qt::AscendingOrder) {
            // Ascending points up, with the apex at y - 3; descending points down.
            arrow.moveTo(x, y + 3); arrow.lineTo(x + 8, y + 3); arrow.lineTo(x + 4, y - 3);
        } else {
            arrow.moveTo(x, y - 3); arrow.lineTo(x + 8, y - 3); arrow.lineTo(x + 4, y + 3);
        }
        p->setRenderHint(QPainter::Antialiasing);
        p->fillPath(arrow, QColor(90, 102, 120));
    }
    if (button) {
        // The button is placed from the full section rect through buttonRectIn, as
        // filterButtonRect does, so the drawn funnel and the click area match.
        const QRect b = buttonRectIn(rect);
        // An active filter fills the funnel in blue; otherwise only a grey outline is drawn.
        const bool active = !m_model->filter(logicalIndex).isEmpty();
        QPainterPath funnel;
        funnel.moveTo(b.left() + 1, b.top() + 2);
        funnel.lineTo(b.right() - 1, b.top() + 2);
        funnel.lineTo(b.center().x() + 2, b.center().y() + 1);
        funnel.lineTo(b.center().x() + 2, b.bottom() - 1);
        funnel.lineTo(b.center().x() - 2, b.bottom() - 3);
        funnel.lineTo(b.center().x() - 2, b.center().y() + 1);
        funnel.closeSubpath();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(active ? QColor(23, 105, 196) : QColor(128, 138, 153), 1.2));
        p->setBrush(active ? QColor(23, 105, 196) : Qt::transparent);
        p->drawPath(funnel);
    }
    p->restore();
}

void GridHeader::mousePressEvent(QMouseEvent *e)
{
    const int logical = logicalIndexAt(e->position().toPoint());
    // logicalIndexAt gives -1 outside any section, and filterButtonRect(-1) is null, so such
    // presses go to QHeaderView.
    if (e->button() == Qt::LeftButton && filterButtonRect(logical).contains(e->position().toPoint())) {
        // The press opens the filter list instead of sorting.
        m_swallowRelease = true;
        Q_EMIT filterButtonClicked(logical);
        return;
    }
    QHeaderView::mousePressEvent(e);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *e)
{
    // std::exchange clears the flag and returns its old value, so exactly one release is swallowed
    // after a button press.
    if (std::exchange(m_swallowRelease, false))
        return;
    QHeaderView::mouseReleaseEvent(e);
}
