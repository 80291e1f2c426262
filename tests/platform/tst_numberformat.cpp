/*
 * Checks formatFloat, which renders a double through a pattern, and formatGeneral, which renders
 * it without one. A pattern has digit, grouping and decimal placeholders, quoted literals, and
 * semicolon-separated sections for negative and zero values. Each row runs under both a Turkish
 * and a US English locale. Its pattern writes the group and decimal separators as ',' and '.', and
 * the output must use the locale's own separators: '.' and ',' for Turkish.
 */
#include "platform/dataset/numberformat.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

class TstNumberFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formatFloat_data();
    void formatFloat();
    void formatGeneral_data();
    void formatGeneral();
};

void TstNumberFormat::formatFloat_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("turkish");
    QTest::addColumn<QString>("english");

    // The comma asks for thousands grouping, the single 0 forces at least one integer digit, and
    // .00 fixes two decimals.
    const QString grid = u"#,###,##0.00"_s;
    QTest::newRow("grouped") << grid << 1234567.891 << u"1.234.567,89"_s << u"1,234,567.89"_s;
    QTest::newRow("zero") << grid << 0.0 << u"0,00"_s << u"0.00"_s;
    QTest::newRow("negative grouped") << grid << -1234.5 << u"-1.234,50"_s << u"-1,234.50"_s;
    // -0.004 rounds to 0.00, and a value that rounds to zero is printed without its sign.
    QTest::newRow("tiny negative shows no minus") << grid << -0.004 << u"0,00"_s << u"0.00"_s;
    // 0.125 is exact in binary, so this is a true half, and it rounds up to 0.13. The next row
    // shows that negative halves round away from zero, -0.375 giving -0.38.
    QTest::newRow("half up") << grid << 0.125 << u"0,13"_s << u"0.13"_s;
    QTest::newRow("half away from zero") << grid << -0.375 << u"-0,38"_s << u"-0.38"_s;
    // 1.005 and 2.675 are just below the half in binary; the decimal reading rounds them up.
    QTest::newRow("decimal half 1.005") << grid << 1.005 << u"1,01"_s << u"1.01"_s;
    QTest::newRow("decimal half 2.675") << grid << 2.675 << u"2,68"_s << u"2.68"_s;
    // Rounding 999.995 carries into a new integer digit, which then needs a group separator:
    // 1,000.00.
    QTest::newRow("carry into new digit") << grid << 999.995 << u"1.000,00"_s << u"1,000.00"_s;
    QTest::newRow("exact thousand") << grid << 1000.0 << u"1.000,00"_s << u"1,000.00"_s;
    QTest::newRow("hundreds no separator") << grid << 999.0 << u"999,00"_s << u"999.00"_s;
    // 1e20 is exactly representable as a double, so all 21 integer digits are expected, grouped,
    // with no exponent.
    QTest::newRow("beyond 15 digits") << u"#,##0"_s << 1e20 << u"100.000.000.000.000.000.000"_s
                                      << u"100,000,000,000,000,000,000"_s;

    // "00" before the point forces two integer digits, so 5 becomes 05.
    const QString two = u"#,###,##00.00"_s;
    QTest::newRow("two integer digits") << two << 5.0 << u"05,00"_s << u"05.00"_s;
    QTest::newRow("two integer digits, big") << two << 12345.678 << u"12.345,68"_s << u"12,345.68"_s;

    // With no 0 before the point, a zero integer part prints nothing: 0.5 becomes ",50" in
    // Turkish.
    const QString bare = u"#,###,##.00"_s;
    QTest::newRow("no integer digit") << bare << 0.5 << u",50"_s << u".50"_s;
    QTest::newRow("no integer digit, zero") << bare << 0.0 << u",00"_s << u".00"_s;
    // The minus sign still comes first, directly before the decimal separator.
    QTest::newRow("no integer digit, negative") << bare << -0.375 << u"-,38"_s << u"-.38"_s;
    QTest::newRow("no integer digit, grouped") << bare << 1234.5 << u"1.234,50"_s << u"1,234.50"_s;

    // # decimals are optional: trailing zeros are dropped, and when no decimals remain the
    // separator goes too (2 becomes "2").
    QTest::newRow("optional decimals") << u"0.##"_s << 1.5 << u"1,5"_s << u"1.5"_s;
    QTest::newRow("optional decimals, whole") << u"0.##"_s << 2.0 << u"2"_s << u"2"_s;
    // Without a comma in the pattern no group separator is written, even for seven integer digits.
    QTest::newRow("no grouping without comma") << u"0.00"_s << 1234567.0 << u"1234567,00"_s
                                               << u"1234567.00"_s;
    // Text in single quotes is copied into the output unchanged.
    QTest::newRow("literal text") << u"0.00' TL'"_s << 3.5 << u"3,50 TL"_s << u"3.50 TL"_s;
    // The second section formats negatives and carries no minus sign, so the parentheses alone
    // mark -1500.
    QTest::newRow("negative section") << u"#,##0.00;(#,##0.00)"_s << -1500.0 << u"(1.500,00)"_s
                                      << u"(1,500.00)"_s;
    // The third section is used for zero and holds a double-quoted literal.
    QTest::newRow("zero section") << u"0.00;-0.00;\"yok\""_s << 0.0 << u"yok"_s << u"yok"_s;
    // 0.001 rounds to 0.00 under the first section, so the zero section is chosen after rounding.
    QTest::newRow("zero section after rounding") << u"0.00;-0.00;\"yok\""_s << 0.001 << u"yok"_s << u"yok"_s;
    // NaN and infinities ignore both the pattern and the locale.
    QTest::newRow("not a number") << grid << std::numeric_limits<double>::quiet_NaN() << u"NAN"_s << u"NAN"_s;
    QTest::newRow("minus infinity") << grid << -std::numeric_limits<double>::infinity() << u"-INF"_s
                                    << u"-INF"_s;
}

void TstNumberFormat::formatFloat()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, turkish);
    QFETCH(QString, english);
    // The global function needs ::, because the slot of the same name inside the class would hide
    // it.
    QCOMPARE(::formatFloat(pattern, value, QLocale(QLocale::Turkish, QLocale::Turkey)), turkish);
    QCOMPARE(::formatFloat(pattern, value, QLocale(QLocale::English, QLocale::UnitedStates)), english);
}

void TstNumberFormat::formatGeneral_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("turkish");
    QTest::addColumn<QString>("english");
    QTest::newRow("fraction") << 1.5 << u"1,5"_s << u"1.5"_s;
    QTest::newRow("no grouping") << 1234567.0 << u"1234567"_s << u"1234567"_s;
    // 0.1 + 0.2 is stored as 0.30000000000000004. The shortest text that reads back to the same
    // double is 0.3, and that is what must be shown.
    QTest::newRow("binary noise dropped") << 0.1 + 0.2 << u"0,3"_s << u"0.3"_s;
    QTest::newRow("small") << 0.0001 << u"0,0001"_s << u"0.0001"_s;
    QTest::newRow("negative") << -2.25 << u"-2,25"_s << u"-2.25"_s;
    QTest::newRow("zero") << 0.0 << u"0"_s << u"0"_s;
    // Large magnitudes switch to an exponent with an explicit plus sign and no zero padding. The
    // next row shows that very small values do the same with E-7.
    QTest::newRow("huge") << 1.5e20 << u"1,5E+20"_s << u"1.5E+20"_s;
    QTest::newRow("very small") << 1e-7 << u"1E-7"_s << u"1E-7"_s;
}

void TstNumberFormat::formatGeneral()
{
    QFETCH(double, value);
    QFETCH(QString, turkish);
    QFETCH(QString, english);
    QCOMPARE(::formatGeneral(value, QLocale(QLocale::Turkish, QLocale::Turkey)), turkish);
    QCOMPARE(::formatGeneral(value, QLocale(QLocale::English, QLocale::UnitedStates)), english);
}

QTEST_GUILESS_MAIN(TstNumberFormat)
#include "tst_numberformat.moc"
