/*
 * A small busy spinner that stays hidden until shown and ignores the mouse. Its timer runs only
 * between showEvent and hideEvent, and each tick turns the drawing by 30 degrees and repaints.
 * paintEvent draws twelve spokes, starting at the current angle, each fainter than the one before.
 */
#include "platform/widgets/busyindicator.h"

#include <QPainter>

BusyIndicator::BusyIndicator(QWidget *parent)
    : QWidget(parent)
{
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Calls the base setVisible directly, so the widget starts hidden and the timer starts only
    // when it is first shown.
    QWidget::setVisible(false);
}

void BusyIndicator::setColor(const QColor &colour)
{
    m_colour = colour;
    update();
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const qreal radius = side / 2.0 - 1;
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(m_angle);
    // Twelve spokes fading behind the leading one.
    const qreal inner = radius * 0.45;
    QPen pen(m_colour, qMax<qreal>(1.5, side / 10.0), Qt::SolidLine, Qt::RoundCap);
    // Spoke i has alpha 1 - i/13, so the leading spoke is opaque and the last (i = 11) keeps 2/13.
    // Each spoke is drawn 30 degrees back from the one before, so the fading tail trails the
    // direction of turning.
    for (int i = 0; i < 12; ++i) {
        QColor c = m_colour;
        c.setAlphaF(1.0 - i / 13.0);
        pen.setColor(c);
        p.setPen(pen);
        p.drawLine(QPointF(0, -inner), QPointF(0, -radius + pen.widthF() / 2));
        p.rotate(-30);
    }
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}
