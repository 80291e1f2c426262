/*
 * A scrolling marquee whose items are text lines. Each item holds its source text and its own
 * QTextDocument, laid out as HTML or as plain text. The base class asks for each item's width
 * through itemWidth and, on each repaint, for each item's drawing through paintItem. Adding,
 * clearing and font changes all end in contentChanged, so the base class measures the widths
 * again.
 */
#include "platform/widgets/marqueelabel.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QTextDocument>

// Kept behind unique_ptr because QTextDocument is a QObject and cannot be copied or moved.
struct MarqueeLabel::Item
{
    QString text;
    QTextDocument document;
};

MarqueeLabel::MarqueeLabel(QWidget *parent)
    : ScrollingMarquee(parent)
{
}

MarqueeLabel::~MarqueeLabel() = default;

void MarqueeLabel::addItem(const QString &text, bool html)
{
    auto item = std::make_unique<Item>();
    item->text = text;
    // With no margin, idealWidth is the width of the text alone, so spacing between items comes
    // only from the base class.
    item->document.setDocumentMargin(0);
    item->document.setDefaultFont(font());
    if (html)
        item->document.setHtml(text);
    else
        item->document.setPlainText(text);
    m_items.push_back(std::move(item));
    contentChanged();
}

void MarqueeLabel::clearItems()
{
    m_items.clear();
    contentChanged();
}

QString MarqueeLabel::itemText(int item) const
{
    return item >= 0 && item < itemCount() ? m_items[size_t(item)]->text : QString();
}

QString MarqueeLabel::itemPlainText(int item) const
{
    return item >= 0 && item < itemCount() ? m_items[size_t(item)]->document.toPlainText() : QString();
}

void MarqueeLabel::setTextColor(const QColor &colour)
{
    m_textColor = colour;
    update();
}

QSize MarqueeLabel::sizeHint() const
{
    return {200, fontMetrics().height() + 8};
}

int MarqueeLabel::itemWidth(int item) const
{
    // Rounds up, so a text 120.2 pixels wide gets 121 pixels and is not clipped.
    return qCeil(m_items[size_t(item)]->document.idealWidth());
}

void MarqueeLabel::paintItem(QPainter &painter, int item, const QRect &rect)
{
    QTextDocument &doc = m_items[size_t(item)]->document;
    const qreal h = doc.size().height();
    painter.save();
    // Centres the document vertically: a 27-pixel rect and a 17-pixel document give an offset of
    // 5.
    painter.translate(rect.left(), rect.top() + (rect.height() - h) / 2);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // Only the palette's Text role changes, so markup that sets its own colour keeps it.
    context.palette.setColor(QPalette::Text, m_textColor);
    context.clip = QRectF(0, 0, rect.width(), h);
    doc.documentLayout()->draw(&painter, context);
    painter.restore();
}

void MarqueeLabel::changeEvent(QEvent *event)
{
    ScrollingMarquee::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Each document keeps a copy of the font, so a new widget font has to be pushed into every
        // item before the widths are measured again.
        for (auto &item : m_items)
            item->document.setDefaultFont(font());
        contentChanged();
    }
}
