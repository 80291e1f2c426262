/*
 * Turns doubles into text, either by a pattern of '0', '#', ',', '.' and quoted literals in up to
 * three ';'-separated sections for positive, negative and zero values, or in a general form. A
 * value is first written as at most 15 significant decimal digits, rounded on those digits half
 * away from zero. It is then laid out with the locale's group separator, decimal point and minus
 * sign. NaN and infinities give fixed texts.
 */
#include "platform/dataset/numberformat.h"

#include <QStringList>

#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// A double as at most 15 significant decimal digits: value = 0.digits × 10^(exponent + 1).
// Working on this decimal form (and not on the binary value) makes 1.005 round to 1.01, as a
// user reading the number expects.
struct Decimal {
    QByteArray digits; // no leading zeros; empty for zero
    int exponent = 0;  // power of ten of the first digit
    bool negative = false;
};

Decimal toDecimal(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0.0) {
        d.exponent = -1; // no integer digit of its own: "#.00" gives ",00"
        return d;
    }
    char buf[40];
    // E.g. 1234.5 prints as "1.23450000000000e+03": the digits become "12345" once the zeros are
    // chopped, with exponent 3.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // "d.dddddddddddddde±XX"
    const QByteArray text(buf);
    const qsizetype e = text.indexOf('e');
    d.digits = text.left(1) + text.mid(2, e - 2);
    d.exponent = text.mid(e + 1).toInt();
    while (d.digits.endsWith('0'))
        d.digits.chop(1);
    return d;
}

// Rounds half away from zero to `decimals` places.
void roundTo(Decimal &d, int decimals)
{
    // keep counts the digits that survive: for 1.005 at 2 places the digits are "1005" with
    // exponent 0, so keep is 3, and the '5' at index 3 rounds up to "101", i.e. 1.01.
    const qsizetype keep = qsizetype(d.exponent) + 1 + decimals;
    if (keep >= d.digits.size())
        return;
    // The first digit lies beyond the place after the last kept one, so the value rounds to zero,
    // e.g. 0.009 at one place.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits.at(keep) >= '5';
    d.digits.truncate(keep);
    // keep can be 0: 0.006 at 2 places empties the digits, then the carry prepends '1' at exponent
    // -2, giving 0.01; 9.995 at 2 places carries to "1" at exponent 1, i.e. 10.
    if (up) {
        qsizetype i = d.digits.size() - 1;
        while (i >= 0 && d.digits.at(i) == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.prepend('1');
            ++d.exponent;
        } else {
            d.digits[i] = char(d.digits.at(i) + 1);
        }
    }
    while (d.digits.endsWith('0'))
        d.digits.chop(1);
}

// One section of a pattern: placeholders and the literal text around them.
struct Section {
    // For "#,##0.0#" parsing gives minInt 1, minFrac 1, maxFrac 2 and grouping set.
    QString prefix;
    QString suffix;
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
    bool grouping = false;
    bool hasPlaceholder = false;
};

Section parseSection(const QString &text)
{
    Section s;
    bool afterPoint = false;
    auto literal = [&s](QStringView lit) {
        if (s.hasPlaceholder)
            s.suffix += lit;
        else
            s.prefix += lit;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype end = text.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the section as literal text.
            const qsizetype stop = end < 0 ? text.size() : end;
            literal(QStringView(text).mid(i + 1, stop - i - 1));
            i = stop;
        } else if (c == u'0' || c == u'#') {
            s.hasPlaceholder = true;
            if (afterPoint) {
                ++s.maxFrac;
                // minFrac becomes the position of the last '0', so "0.#0" requires both places.
                if (c == u'0')
                    s.minFrac = s.maxFrac;
            } else if (c == u'0') {
                ++s.minInt;
            }
        } else if (c == u'.') {
            if (afterPoint)
                literal(u"."); // a second point is plain text
            afterPoint = true;
            s.hasPlaceholder = true;
        } else if (c == u',') {
            // A comma anywhere before the point turns grouping on; groups are always three digits,
            // and commas after the point vanish.
            if (!afterPoint)
                s.grouping = true;
        } else {
            // Literal text goes to the suffix once any placeholder was seen, so text between
            // placeholders ends up after the digits.
            literal(QStringView(&text.constData()[i], 1));
        }
    }
    return s;
}

// Splits on ';' outside quoted literals.
QStringList splitSections(const QString &pattern)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            // Quote characters are kept in the section text so parseSection still sees the
            // literals.
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

QString digitsText(const Decimal &d, const Section &s, const QLocale &locale)
{
    // Integer digits: those with a power of ten >= 0.
    QString intPart;
    for (int p = d.exponent; p >= 0; --p) {
        // Positions past the stored digits print '0', so 1200 (digits "12", exponent 3) gives
        // "1200".
        const qsizetype idx = d.exponent - p;
        intPart += QLatin1Char(idx < d.digits.size() ? d.digits.at(idx) : '0');
    }
    while (intPart.size() < s.minInt)
        intPart.prepend(u'0');

    QString frac;
    for (int p = -1; p >= -s.maxFrac; --p) {
        // Negative indexes are leading zeros: 0.05 (exponent -2) gives "0" and then "5".
        const qsizetype idx = qsizetype(d.exponent) - p;
        frac += QLatin1Char(idx >= 0 && idx < d.digits.size() ? d.digits.at(idx) : '0');
    }
    // Trailing zeros from '#' places are dropped, but never below minFrac.
    while (frac.size() > s.minFrac && frac.endsWith(u'0'))
        frac.chop(1);

    if (s.grouping && intPart.size() > 3) {
        const QString sep = locale.groupSeparator();
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, sep);
    }
    // E.g. 0 with "#.##" yields no digits at all, so "0" is returned.
    if (intPart.isEmpty() && frac.isEmpty())
        return u"0"_s;
    return frac.isEmpty() ? intPart : intPart + locale.decimalPoint() + frac;
}

} // namespace

QString formatFloat(const QString &pattern, double value, const QLocale &locale)
{
    if (std::isnan(value))
        return u"NAN"_s;
    if (std::isinf(value))
        return value < 0 ? u"-INF"_s : u"INF"_s;
    if (pattern.isEmpty())
        return formatGeneral(value, locale);

    const QStringList sections = splitSections(pattern);
    Section pos = parseSection(sections.at(0));
    if (!pos.hasPlaceholder && sections.size() == 1)
        return pos.prefix; // a pattern of literal text only

    Decimal d = toDecimal(value);
    // The positive section's places decide whether the value rounds to zero.
    roundTo(d, pos.maxFrac);
    const bool zero = d.digits.isEmpty();
    const bool negative = d.negative && !zero; // never "-0,00"

    // E.g. 0.004 with "0.00;;Zero" rounds to zero and gives "Zero"; an empty third section falls
    // through to the others.
    if (zero && sections.size() >= 3 && !sections.at(2).isEmpty()) {
        const Section z = parseSection(sections.at(2));
        return z.prefix + (z.hasPlaceholder ? digitsText(d, z, locale) : QString()) + z.suffix;
    }
    if (negative && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        // The negative section carries its own sign characters (e.g. "(#,##0.00)").
        const Section n = parseSection(sections.at(1));
        // Rounded again with the negative section's own places; no locale minus sign is added on
        // this path.
        Decimal dn = toDecimal(value);
        roundTo(dn, n.maxFrac);
        return n.prefix + digitsText(dn, n, locale) + n.suffix;
    }
    const QString sign = negative ? locale.negativeSign() : QString();
    return sign + pos.prefix + digitsText(d, pos, locale) + pos.suffix;
}

QString formatGeneral(double value, const QLocale &locale)
{
    if (std::isnan(value))
        return u"NAN"_s;
    if (std::isinf(value))
        return value < 0 ? u"-INF"_s : u"INF"_s;
    const Decimal d = toDecimal(value);
    if (d.digits.isEmpty())
        return u"0"_s;
    const QString sign = d.negative ? locale.negativeSign() : QString();
    const QString point = locale.decimalPoint();

    // 1.5e20 gives "1.5E+20" and 1e-6 gives "1E-6" (with the locale's point), while 0.00001, at
    // exponent -5, stays "0.00001".
    if (d.exponent >= 15 || d.exponent < -5) {
        QString m(QLatin1Char(d.digits.at(0)));
        if (d.digits.size() > 1)
            m += point + QString::fromLatin1(d.digits.mid(1));
        const QString exp = d.exponent < 0 ? u"-"_s + QString::number(-d.exponent)
                                           : u"+"_s + QString::number(d.exponent);
        return sign + m + u'E' + exp;
    }
    QString intPart;
    QString frac;
    if (d.exponent >= 0) {
        intPart = QString::fromLatin1(d.digits.left(d.exponent + 1));
        while (intPart.size() < d.exponent + 1)
            intPart += u'0';
        frac = QString::fromLatin1(d.digits.mid(d.exponent + 1));
    } else {
        intPart = u"0"_s;
        frac = QString(-d.exponent - 1, u'0') + QString::fromLatin1(d.digits);
    }
    return sign + (frac.isEmpty() ? intPart : intPart + point + frac);
}
