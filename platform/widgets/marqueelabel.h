#pragma once

#include "platform/widgets/scrollingmarquee.h"

#include <memory>
#include <vector>

class QTextDocument;

// The scrolling text line: items of HTML-formatted text (Qt's rich-text subset: <b>, <i>, <u>,
// <font color=..>, <span style=..>, <br> ...) or plain text, drawn in the widget's font with the
// text colour where the markup sets none, vertically centred.
class MarqueeLabel : public ScrollingMarquee
{
    Q_OBJECT

public:
    explicit MarqueeLabel(QWidget *parent = nullptr);
    ~MarqueeLabel() override;

    void addItem(const QString &text, bool html = true);
    void clearItems();
    int itemCount() const override { return int(m_items.size()); }
    QString itemText(int item) const;
    QString itemPlainText(int item) const; // as drawn, without markup

    void setTextColor(const QColor &colour);
    QColor textColor() const { return m_textColor; }

    QSize sizeHint() const override;

protected:
    int itemWidth(int item) const override;
    void paintItem(QPainter &painter, int item, const QRect &rect) override;
    void changeEvent(QEvent *event) override;

private:
    struct Item;
    std::vector<std::unique_ptr<Item>> m_items;
    QColor m_textColor = Qt::black;
};
