/*
 * A widget that draws a picture, or a placeholder icon when there is none, centred in its area.
 * pictureRect computes the target from the natural size, fitting, enlarge and zoom, and paintEvent
 * draws into that rect over the optional background. A left-button release inside the widget emits
 * clicked.
 */
#include "platform/widgets/picturebox.h"

#include "platform/widgets/iconassets.h"

#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
// With no picture, this size is used for layout both as the placeholder's natural size and as the
// size hint.
constexpr QSize PlaceholderSize(320, 240);
}

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent)
    , m_placeholder(assetIcon(u"placeholder"_s))
{
}

void PictureBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void PictureBox::clearPicture()
{
    m_picture = QImage();
    update();
}

void PictureBox::setPlaceholder(const QIcon &placeholder)
{
    m_placeholder = placeholder;
    update();
}

void PictureBox::setEnlarge(bool enlarge)
{
    m_enlarge = enlarge;
    update();
}

void PictureBox::setBackgroundColor(const QColor &colour)
{
    m_background = colour;
    update();
}

void PictureBox::setZoom(int percent)
{
    m_zoom = qBound(10, percent, 400);
    update();
}

QSize PictureBox::naturalSize() const
{
    return hasPicture() ? m_picture.size() : PlaceholderSize;
}

QRect PictureBox::pictureRect() const
{
    const QSize natural = naturalSize();
    QSize size = natural;
    // Fits while keeping the aspect ratio: an 800 x 600 picture in a 400 x 400 widget becomes 400
    // x 300. Smaller pictures are scaled up only when enlarge is on.
    if (m_enlarge || natural.width() > width() || natural.height() > height())
        size = natural.scaled(this->size(), Qt::KeepAspectRatio);
    if (m_zoom != 100)
        size = QSize(size.width() * m_zoom / 100, size.height() * m_zoom / 100);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QSize PictureBox::sizeHint() const
{
    return PlaceholderSize;
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_background.isValid())
        p.fillRect(rect(), m_background);
    const QRect target = pictureRect();
    // The background is still filled even when a zero-size rect draws nothing else.
    if (target.isEmpty())
        return;
    if (hasPicture()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_picture);
    } else if (!m_placeholder.isNull()) {
        m_placeholder.paint(&p, target);
    }
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Requires the release inside the widget, so a press dragged out and released elsewhere does
    // not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
