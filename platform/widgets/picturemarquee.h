#pragma once

#include "platform/widgets/scrollingmarquee.h"

#include <QImage>

#include <functional>

// A scrolling strip of owner-drawn picture items: each time an item is drawn, the handler gives
// the picture to show (drawn at its own size, vertically centred). Call refresh() when the
// pictures change size.
class PictureMarquee : public ScrollingMarquee
{
    Q_OBJECT

public:
    using DrawItemHandler = std::function<QImage(int item)>;

    explicit PictureMarquee(QWidget *parent = nullptr);

    void setDrawItemHandler(DrawItemHandler handler);
    void setItemCount(int count);
    int itemCount() const override { return m_count; }
    void refresh() { contentChanged(); }

protected:
    int itemWidth(int item) const override;
    void paintItem(QPainter &painter, int item, const QRect &rect) override;

private:
    QImage picture(int item) const;

    DrawItemHandler m_handler;
    int m_count = 0;
};
