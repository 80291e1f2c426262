#pragma once

#include <QString>

class QPainter;
class QRect;

// Draws one line of text in `r`: when it does not fit, the painter's font shrinks a pixel at a time
// down to `minPixels`, and only then is the text elided. A figure cut short reads as another
// figure, so amounts shrink rather than lose digits.
void drawFittedText(QPainter *p, const QRect &r, int alignment, const QString &text, int minPixels = 9);
