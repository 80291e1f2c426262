#include "platform/grid/celltext.h"

#include <QFontInfo>
#include <QPainter>

void drawFittedText(QPainter *p, const QRect &r, int alignment, const QString &text, int minPixels)
{
    QFont f = p->font();
    int px = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    // A little slack: eliding counts the glyphs' bearings too.
    while (px > minPixels && QFontMetrics(f).horizontalAdvance(text) > r.width() - 2)
        f.setPixelSize(--px);
    p->save();
    p->setFont(f);
    p->drawText(r, alignment, QFontMetrics(f).elidedText(text, Qt::ElideRight, r.width()));
    p->restore();
}
