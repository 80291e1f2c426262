/*
 * Draws cell text that must stay readable. drawFittedText shrinks the font one pixel at a time and
 * elides only once it reaches the floor. drawFittedDate splits a date that is too wide at its
 * first blank into two fitted lines. Both restore the painter's state afterwards.
 */
#include "platform/grid/celltext.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

void drawFittedText(QPainter *p, const QRect &r, int alignment, const QString &text, int minPixels)
{
    QFont f = p->font();
    // pixelSize() is -1 for a font set in points, so QFontInfo supplies the resolved pixel size to
    // shrink from.
    int px = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    // A little slack: eliding counts the glyphs' bearings too.
    while (px > minPixels && QFontMetrics(f).horizontalAdvance(text) > r.width() - 2)
        f.setPixelSize(--px);
    p->save();
    p->setFont(f);
    p->drawText(r, alignment, QFontMetrics(f).elidedText(text, Qt::ElideRight, r.width()));
    p->restore();
}

void drawFittedDate(QPainter *p, const QRect &r, int alignment, const QString &text)
{
    const QFontMetrics fm(p->font());
    const qsizetype blank = text.indexOf(u' ');
    // With no blank, a leading blank, a line that already fits or a cell shorter than two lines,
    // the date is drawn on one line.
    if (blank <= 0 || fm.horizontalAdvance(text) <= r.width() - 2 || r.height() < 2 * fm.height()) {
        drawFittedText(p, r, alignment, text);
        return;
    }
    const int horizontal = alignment & Qt::AlignHorizontal_Mask;
    QRect top = r, bottom = r;
    top.setBottom(r.center().y());
    bottom.setTop(r.center().y() + 1);
    drawFittedText(p, top, horizontal | Qt::AlignBottom, text.left(blank));
    drawFittedText(p, bottom, horizontal | Qt::AlignTop, text.mid(blank + 1).trimmed());
}
