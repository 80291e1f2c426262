#include "remote/yuvarla.h"

#include "platform/dataset/numberformat.h"

using namespace Qt::StringLiterals;

double Yuvarla(double x, const QLocale &locale)
{
    QString text = formatFloat(u"#,###,##.00"_s, x, locale);
    text.remove(locale.groupSeparator());
    // The pattern forces no integer digit: 0.13 prints as ",13" in Turkish. Put the zero back
    // before reading, whatever the parser of the locale would make of a bare separator.
    const QString point = locale.decimalPoint();
    const QString minus = locale.negativeSign();
    if (text.startsWith(point))
        text.prepend(u'0');
    else if (text.startsWith(minus + point))
        text.insert(minus.size(), u'0');
    bool ok = false;
    const double v = locale.toDouble(text, &ok);
    return ok ? v : x; // NaN and infinities come back as they went in
}
