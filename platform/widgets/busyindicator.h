#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A small spinner for work in progress; hidden until shown, and it turns only while visible.
class BusyIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit BusyIndicator(QWidget *parent = nullptr);

    void setColor(const QColor &colour);
    QColor color() const { return m_colour; }
    bool isSpinning() const { return m_timer.isActive(); }
    int angle() const { return m_angle; }

    QSize sizeHint() const override { return {28, 27}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    QColor m_colour = QColor(47, 116, 200);
    int m_angle = 0;
};
