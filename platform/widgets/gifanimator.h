#pragma once

#include <QBuffer>
#include <QImage>
#include <QWidget>

#include <memory>

class QMovie;

// Shows a GIF animation given as bytes (banners, busy animations), or a still picture.
// Drawing: stretched to the whole area, or at its own size centred (or at the top left).
// With autoHeight the widget takes the picture's height (0 when empty).
// Bytes that are not a readable GIF are refused with an error text; what was shown stays.
// An animation whose screen is larger than MaxAnimationPixels is refused before any frame is read:
// every frame is drawn on a picture of the whole screen, so a few bytes claiming a huge screen
// would cost a huge picture per frame.
inline constexpr qint64 MaxAnimationPixels = 3840LL * 2160;

class GifAnimator : public QWidget
{
    Q_OBJECT

public:
    explicit GifAnimator(QWidget *parent = nullptr);
    ~GifAnimator() override;

    bool loadGif(const QByteArray &bytes, QString *error = nullptr);
    void setPicture(const QImage &picture);
    void clear();
    bool isEmpty() const;

    void setAnimated(bool animated);
    bool isAnimated() const { return m_animated; }
    void setStretch(bool stretch);
    bool stretch() const { return m_stretch; }
    void setCentre(bool centre);
    bool centre() const { return m_centre; }
    void setAutoHeight(bool autoHeight);
    bool autoHeight() const { return m_autoHeight; }

    QSize pictureSize() const;
    int frameCount() const;
    int currentFrameNumber() const;
    QImage currentImage() const;
    QMovie *movie() const { return m_movie.get(); }

    QSize sizeHint() const override;

Q_SIGNALS:
    void frameChanged(int frame);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void dropMovie();
    void applyHeight();
    void updatePlaying();

    std::unique_ptr<QMovie> m_movie;
    QBuffer m_buffer;
    QImage m_still;
    bool m_animated = true;
    bool m_stretch = false;
    bool m_centre = true;
    bool m_autoHeight = false;
};
