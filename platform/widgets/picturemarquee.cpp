/*
 * A marquee whose items are pictures produced by a handler. The handler is asked for the picture
 * both when widths are measured and each time an item is drawn. The item count and the handler
 * both trigger contentChanged.
 */
#include "platform/widgets/picturemarquee.h"

#include <QPainter>

PictureMarquee::PictureMarquee(QWidget *parent)
    : ScrollingMarquee(parent)
{
}

void PictureMarquee::setDrawItemHandler(DrawItemHandler handler)
{
    m_handler = std::move(handler);
    contentChanged();
}

void PictureMarquee::setItemCount(int count)
{
    // A negative count is clamped to 0.
    m_count = qMax(0, count);
    contentChanged();
}

QImage PictureMarquee::picture(int item) const
{
    return m_handler ? m_handler(item) : QImage();
}

int PictureMarquee::itemWidth(int item) const
{
    // Without a handler every item is a null image, 0 pixels wide.
    return picture(item).width();
}

void PictureMarquee::paintItem(QPainter &painter, int item, const QRect &rect)
{
    const QImage img = picture(item);
    if (img.isNull())
        return;
    painter.drawImage(QPoint(rect.left(), rect.top() + (rect.height() - img.height()) / 2), img);
}
