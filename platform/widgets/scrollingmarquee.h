#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A strip whose items scroll from right to left: the content enters at the right edge, moves
// step pixels every interval milliseconds (1 pixel every 10 ms by default), and starts again at
// the right edge once it has left on the left. Items stand spacing pixels apart.
// Subclasses supply the items; they call contentChanged() when items or their widths change.
class ScrollingMarquee : public QWidget
{
    Q_OBJECT

public:
    explicit ScrollingMarquee(QWidget *parent = nullptr);

    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

    void setInterval(int milliseconds);
    int interval() const { return m_timer.interval(); }
    void setStep(int pixels) { m_step = pixels; }
    int step() const { return m_step; }
    void setSpacing(int pixels);
    int spacing() const { return m_spacing; }
    void setBackgroundColor(const QColor &colour);
    QColor backgroundColor() const { return m_background; }

    // Left edge of the first item, in widget coordinates.
    int offset() const;
    int contentWidth() const { return m_contentWidth; }
    // One step of the animation (what the timer does).
    void advance();
    // Puts the content back at the right edge.
    void rewind();

    virtual int itemCount() const = 0;

protected:
    virtual int itemWidth(int item) const = 0;
    virtual void paintItem(QPainter &painter, int item, const QRect &rect) = 0;
    void contentChanged();

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QTimer m_timer;
    QList<int> m_widths;
    int m_contentWidth = 0;
    int m_offset = 0;
    bool m_placed = false;  // offset set from the width once the widget has one
    int m_step = 1;
    int m_spacing = 5;
    QColor m_background = Qt::white;
};
