#pragma once

#include <QLocale>
#include <QString>

// Number formatting with the desktop platform's pattern syntax, in a given locale:
//   "#,###,##0.00"   grouped thousands, at least one integer digit, two decimals
//   "#,###,##00.00"  the same with at least two integer digits
//   "#,###,##.00"    no forced integer digit (0.5 -> ",50" in Turkish, ".50" in English)
// '0' forces a digit, '#' shows one when needed, ',' anywhere in the integer part turns grouping on,
// '.' places the decimal separator. Rounding is half away from zero on the decimal value.
QString formatFloat(const QString &pattern, double value, const QLocale &locale = QLocale());

// The general format: no grouping, only the digits needed (up to 15 significant digits).
QString formatGeneral(double value, const QLocale &locale = QLocale());
