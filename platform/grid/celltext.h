#pragma once

#include <QString>

class QPainter;
class QRect;

// Draws one line of text in `r`: when it does not fit, the painter's font shrinks a pixel at a time
// down to `minPixels`, and only then is the text elided. A figure cut short reads as another
// figure, so amounts shrink rather than lose digits.
void drawFittedText(QPainter *p, const QRect &r, int alignment, const QString &text, int minPixels = 9);

// A date (with its time) in `r`: cut short it would read as another date, so one that does not fit
// on one line goes onto two at its first blank (the day over the time) when `r` is high enough,
// and each line shrinks as drawFittedText does.
void drawFittedDate(QPainter *p, const QRect &r, int alignment, const QString &text);
