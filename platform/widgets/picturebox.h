#pragma once

#include <QIcon>
#include <QImage>
#include <QWidget>

// A picture area: the picture centred and scaled proportionally to fit (smaller pictures keep
// their size unless enlarge is on). Without a picture it shows the placeholder (by default
// ":/icons/placeholder.svg").
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    void clearPicture();
    QImage picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }

    void setPlaceholder(const QIcon &placeholder);
    void setEnlarge(bool enlarge);
    bool enlarge() const { return m_enlarge; }
    void setBackgroundColor(const QColor &colour);
    // Zoom in percent (10 to 400) of the fitted size, around the centre; 100 by default.
    void setZoom(int percent);
    int zoom() const { return m_zoom; }

    // Where the picture (or placeholder) is drawn for the current size.
    QRect pictureRect() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QSize naturalSize() const;

    QImage m_picture;
    QIcon m_placeholder;
    QColor m_background;
    bool m_enlarge = false;
    int m_zoom = 100;
};
