/*
 * The scrolling engine behind the marquees. A timer calls advance, which moves m_offset left and
 * wraps it to the right edge. contentChanged caches each item's width from the subclass and sums
 * them into m_contentWidth. paintEvent walks the cached widths from the offset and asks the
 * subclass to paint only the visible items. Nothing moves until start() is called.
 */
#include "platform/widgets/scrollingmarquee.h"

#include <QPainter>

ScrollingMarquee::ScrollingMarquee(QWidget *parent)
    : QWidget(parent)
{
    m_timer.setInterval(10);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ScrollingMarquee::advance);
    // paintEvent fills the whole rect with the background, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScrollingMarquee::start()
{
    m_timer.start();
}

void ScrollingMarquee::stop()
{
    m_timer.stop();
}

void ScrollingMarquee::setInterval(int milliseconds)
{
    m_timer.setInterval(qMax(1, milliseconds));
}

void ScrollingMarquee::setSpacing(int pixels)
{
    m_spacing = qMax(0, pixels);
    contentChanged();
}

void ScrollingMarquee::setBackgroundColor(const QColor &colour)
{
    m_background = colour;
    update();
}

int ScrollingMarquee::offset() const
{
    // Before the widget has a width, the content is reported as starting just past the right edge.
    return m_placed ? m_offset : width();
}

void ScrollingMarquee::rewind()
{
    m_offset = width();
    // Counts as placed only once there is a real width; otherwise resizeEvent or advance places
    // the content later.
    m_placed = width() > 0;
    update();
}

void ScrollingMarquee::advance()
{
    if (!m_placed)
        rewind();
    m_offset -= m_step;
    // Wraps once the content has fully left: with a width of 200 and content of 150, after 350
    // one-pixel steps offset + 150 is 0 and the offset returns to 200.
    if (m_offset + m_contentWidth <= 0)
        m_offset = width();
    update();
}

void ScrollingMarquee::contentChanged()
{
    m_widths.clear();
    m_contentWidth = 0;
    const int n = itemCount();
    for (int i = 0; i < n; ++i) {
        const int w = qMax(0, itemWidth(i));
        m_widths.append(w);
        // Spacing goes only between items: widths 40, 50 and 60 with spacing 5 give 160.
        m_contentWidth += w + (i > 0 ? m_spacing : 0);
    }
    update();
}

void ScrollingMarquee::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_placed)
        rewind();
}

void ScrollingMarquee::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    int x = offset();
    for (int i = 0; i < m_widths.size() && x < width(); ++i) {
        const int w = m_widths[i];
        // Items that end at or left of the left edge are skipped but still advance x; the loop
        // ends once x passes the right edge.
        if (x + w > 0)
            paintItem(p, i, QRect(x, 0, w, height()));
        x += w + m_spacing;
    }
}
