#pragma once

#include <QLocale>

// Money rounding to two decimals, half away from zero (0.125 -> 0.13, -0.375 -> -0.38).
// Goes through the display pattern "#,###,##.00" in `locale` and reads the text back, so the
// result is exactly what the user sees on screen.
double Yuvarla(double x, const QLocale &locale = QLocale());
