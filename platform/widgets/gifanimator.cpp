/*
 * A widget that shows either a GIF animation read from bytes through a QMovie, or a still QImage.
 * loadGif checks the bytes in steps and decodes the first frame before replacing anything, so
 * refused data leaves the current picture as it was. The movie reads from m_buffer, so dropMovie
 * always stops and releases the movie before the buffer is emptied. updatePlaying decides, from
 * the animated flag, visibility and frame count, whether the movie runs or is paused. applyHeight
 * sets the widget's height from the picture when autoHeight is on.
 */
#include "platform/widgets/gifanimator.h"

#include "platform/jpegdecoder.h"

#include <QImageReader>
#include <QMovie>
#include <QPainter>

using namespace Qt::StringLiterals;

GifAnimator::GifAnimator(QWidget *parent)
    : QWidget(parent)
{
}

GifAnimator::~GifAnimator()
{
    // Members are destroyed in reverse order, so m_buffer would go before m_movie, which still
    // reads from it; dropping the movie first avoids that.
    dropMovie();
}

bool GifAnimator::loadGif(const QByteArray &bytes, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = u"GIF resmi yüklenemedi: "_s + why;
        return false;
    };
    if (bytes.isEmpty())
        return fail(u"veri boş"_s);
    if (pictureFormat(bytes) != PictureFormat::Gif)
        return fail(u"veri GIF biçiminde değil"_s);
    // A GIF ends with its trailer byte; without it the data was cut short and the reader would
    // show whatever part of a frame arrived.
    if (!bytes.endsWith(char(0x3B)))
        return fail(u"veri bozuk ya da eksik"_s);
    // The logical screen, little-endian after the six signature bytes.
    const auto le16 = [&bytes](int at) { return int(uchar(bytes[at])) | int(uchar(bytes[at + 1])) << 8; };
    if (bytes.size() < 10)
        return fail(u"veri bozuk ya da eksik"_s);
    // The logical screen's width and height are bytes 6–9, little-endian. For example, 4000 x 3000
    // = 12,000,000 exceeds 3840 x 2160 = 8,294,400 and is refused. The product is taken in qint64,
    // so 65535 x 65535 cannot overflow.
    if (qint64(le16(6)) * le16(8) > MaxAnimationPixels)
        return fail(u"resim çok büyük (%1 x %2)"_s.arg(le16(6)).arg(le16(8)));
    {
        // Read the first frame before showing anything, so a damaged file changes nothing.
        QBuffer probe;
        probe.setData(bytes);
        probe.open(QIODevice::ReadOnly);
        QImageReader reader(&probe, "gif");
        const QImage first = reader.read();
        // The first frame's size is checked separately from the screen size read from the header.
        if (!first.isNull() && qint64(first.width()) * first.height() > MaxAnimationPixels)
            return fail(u"resim çok büyük (%1 x %2)"_s.arg(first.width()).arg(first.height()));
        if (first.isNull()) {
            // Qt's text is English and technical: it goes to the log, the user reads a sentence.
            qWarning("GIF: %s", qPrintable(reader.errorString()));
            return fail(u"veri bozuk ya da eksik"_s);
        }
    }

    // Only reached once the data has passed every check, so a failed load keeps what was shown.
    dropMovie();
    m_still = QImage();
    m_buffer.setData(bytes);
    m_buffer.open(QIODevice::ReadOnly);
    // The movie reads from m_buffer, not from a copy of the bytes, so the buffer must stay open
    // for as long as the movie exists.
    m_movie = std::make_unique<QMovie>(&m_buffer, QByteArray("gif"));
    connect(m_movie.get(), &QMovie::frameChanged, this, [this](int frame) {
        update();
        Q_EMIT frameChanged(frame);
    });
    // Decodes frame 0 at once, so currentImage and pictureSize are valid before any playing;
    // applyHeight depends on that.
    m_movie->jumpToFrame(0);
    updatePlaying();
    applyHeight();
    update();
    if (error)
        error->clear();
    return true;
}

void GifAnimator::setPicture(const QImage &picture)
{
    dropMovie();
    m_still = picture;
    applyHeight();
    update();
}

void GifAnimator::clear()
{
    dropMovie();
    m_still = QImage();
    applyHeight();
    update();
}

bool GifAnimator::isEmpty() const
{
    return !m_movie && m_still.isNull();
}

void GifAnimator::dropMovie()
{
    if (m_movie) {
        m_movie->stop();
        // Cuts the frameChanged connection, so a stopped movie cannot repaint or signal while it
        // is being released.
        m_movie->disconnect(this);
        m_movie.reset();
    }
    m_buffer.close();
    m_buffer.setData(QByteArray());
}

void GifAnimator::setAnimated(bool animated)
{
    m_animated = animated;
    updatePlaying();
}

void GifAnimator::setStretch(bool stretch)
{
    m_stretch = stretch;
    update();
}

void GifAnimator::setCentre(bool centre)
{
    m_centre = centre;
    update();
}

void GifAnimator::setAutoHeight(bool autoHeight)
{
    m_autoHeight = autoHeight;
    applyHeight();
}

void GifAnimator::applyHeight()
{
    if (m_autoHeight)
        setFixedHeight(pictureSize().height());
}

void GifAnimator::updatePlaying()
{
    if (!m_movie)
        return;
    // A movie whose frame count is exactly 1 is never started, because frame 0 is already shown.
    const bool play = m_animated && isVisible() && m_movie->frameCount() != 1;
    if (play && m_movie->state() != QMovie::Running)
        m_movie->start();
    else if (!play && m_movie->state() == QMovie::Running)
        m_movie->setPaused(true);
}

QSize GifAnimator::pictureSize() const
{
    if (m_movie)
        return m_movie->currentImage().size();
    return m_still.size();
}

int GifAnimator::frameCount() const
{
    return m_movie ? m_movie->frameCount() : (m_still.isNull() ? 0 : 1);
}

int GifAnimator::currentFrameNumber() const
{
    return m_movie ? m_movie->currentFrameNumber() : 0;
}

QImage GifAnimator::currentImage() const
{
    return m_movie ? m_movie->currentImage() : m_still;
}

QSize GifAnimator::sizeHint() const
{
    const QSize s = pictureSize();
    // An empty picture reports the same 28 x 27 hint as the busy spinner.
    return s.isEmpty() ? QSize(28, 27) : s;
}

void GifAnimator::paintEvent(QPaintEvent *)
{
    const QImage img = currentImage();
    if (img.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_stretch) {
        p.drawImage(rect(), img);
    } else if (m_centre) {
        // Centred: a 60-pixel-wide image in a 100-pixel widget is drawn at x = 20. A larger image
        // gets a negative offset and is cropped equally on both sides.
        p.drawImage(QPoint((width() - img.width()) / 2, (height() - img.height()) / 2), img);
    } else {
        p.drawImage(QPoint(0, 0), img);
    }
}

void GifAnimator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updatePlaying();
}

void GifAnimator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updatePlaying();
}
