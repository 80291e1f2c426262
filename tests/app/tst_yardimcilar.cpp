/*
 * Data-driven checks for three helpers: Yuvarla's rounding to cents, HexCoz's reading of hex text
 * into bytes, and CommaText's joining of lines. Each `_data` slot fills a table of rows, and the
 * slot of the same name fetches each row and compares. Rounding runs under a Turkish and an
 * English locale, both passed in and set as the default, because the two use opposite decimal and
 * group separators. HexCoz answers with an optional: no value means the text was refused.
 */
#include "core/commatext.h"
#include "core/hexcoz.h"
#include "remote/yuvarla.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

class TstYardimcilar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void yuvarla_data();
    void yuvarla();
    void yuvarla_followsDefaultLocale();
    void yuvarla_keepsNonNumbers();

    void hexCoz_data();
    void hexCoz();
    void hexCoz_largePictureRoundTrip();

    void commaText_data();
    void commaText();
};

void TstYardimcilar::yuvarla_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    // 0.125 is exact in binary, so a true half rounds up to 0.13.
    QTest::newRow("half up below one") << 0.125 << 0.13;
    // Halves on negative values go away from zero: −0.375 becomes −0.38.
    QTest::newRow("half away from zero, negative") << -0.375 << -0.38;
    QTest::newRow("below half") << 0.124 << 0.12;
    QTest::newRow("rounds to zero") << 0.004 << 0.0;
    QTest::newRow("negative rounds to zero") << -0.004 << 0.0;
    // 2.675 is stored as 2.67499999…, yet 2.68 is expected, so rounding must not follow the raw
    // binary value.
    QTest::newRow("binary just below half") << 2.675 << 2.68;
    QTest::newRow("thousands") << 1234.565 << 1234.57;
    QTest::newRow("millions") << 9876543.215 << 9876543.22;
    QTest::newRow("negative thousands") << -1234567.891 << -1234567.89;
    // 999.995 carries into the integer part and gives 1000.00.
    QTest::newRow("carry") << 999.995 << 1000.0;
    QTest::newRow("whole") << 42.0 << 42.0;
    QTest::newRow("tax step") << 83.33 * 1.2 << 100.0; // 99.996
}

void TstYardimcilar::yuvarla()
{
    QFETCH(double, x);
    QFETCH(double, expected);
    // Both locales: Turkish has a decimal comma and '.' groups, English the reverse, so a missed
    // separator or a bare ",13" read as 13 shows up in one of them.
    QCOMPARE(Yuvarla(x, QLocale(QLocale::Turkish, QLocale::Turkey)), expected);
    QCOMPARE(Yuvarla(x, QLocale(QLocale::English, QLocale::UnitedStates)), expected);
}

void TstYardimcilar::yuvarla_followsDefaultLocale()
{
    // The default is restored before the comparisons because a failing QCOMPARE returns at once
    // and would leave a changed default for later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const double tr = Yuvarla(0.125);
    const double trBig = Yuvarla(1234.565);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const double en = Yuvarla(-0.375);
    QLocale::setDefault(saved);
    QCOMPARE(tr, 0.13);
    QCOMPARE(trBig, 1234.57);
    QCOMPARE(en, -0.38);
}

void TstYardimcilar::yuvarla_keepsNonNumbers()
{
    // NaN and infinity are expected to pass through unchanged, not become a number.
    QVERIFY(std::isnan(Yuvarla(std::numeric_limits<double>::quiet_NaN())));
    QCOMPARE(Yuvarla(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

void TstYardimcilar::hexCoz_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << true << QByteArray();
    QTest::newRow("pairs, both cases") << u"00FFa07f"_s << true << QByteArray("\x00\xff\xa0\x7f", 4);
    QTest::newRow("jpeg start") << u"FFD8FFE0"_s << true << QByteArray("\xff\xd8\xff\xe0", 4);
    // For odd-length text, the last digit becomes its own byte: "ABC" gives 0xAB, 0x0C.
    QTest::newRow("last single digit") << u"ABC"_s << true << QByteArray("\xab\x0c", 2);
    QTest::newRow("single digit only") << u"f"_s << true << QByteArray("\x0f", 1);
    QTest::newRow("bad first pair") << u"G0FF"_s << false << QByteArray();
    QTest::newRow("bad later pair") << u"FFD8Z0"_s << false << QByteArray();
    QTest::newRow("bad last single") << u"FFx"_s << false << QByteArray();
    // Whitespace anywhere, including a trailing newline, is refused rather than skipped.
    QTest::newRow("blank inside") << u"FF D8"_s << false << QByteArray();
    QTest::newRow("trailing newline") << u"FFD8\n"_s << false << QByteArray();
    QTest::newRow("sign") << u"-1"_s << false << QByteArray();
    // Only ASCII 0–9, a–f and A–F count; digits from other scripts are refused.
    QTest::newRow("fullwidth digits") << u"\uFF11\uFF12"_s << false << QByteArray();
    QTest::newRow("arabic-indic digits") << u"\u0661\u0662"_s << false << QByteArray();
    QTest::newRow("letter beyond F") << u"0g"_s << false << QByteArray();
}

void TstYardimcilar::hexCoz()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);
    // Empty text gives a value holding an empty array, unlike refused text, which gives no value.
    const std::optional<QByteArray> got = HexCoz(text);
    QCOMPARE(got.has_value(), ok);
    if (ok)
        QCOMPARE(*got, bytes);
}

void TstYardimcilar::hexCoz_largePictureRoundTrip()
{
    // 300 KiB of random bytes from a fixed seed cover every byte value and give the same data on
    // each run; both hex cases must round-trip exactly.
    QByteArray picture(300 * 1024, Qt::Uninitialized);
    QRandomGenerator gen(7);
    for (char &c : picture)
        c = char(gen.bounded(256));
    const std::optional<QByteArray> upper = HexCoz(QString::fromLatin1(picture.toHex().toUpper()));
    QVERIFY(upper);
    QCOMPARE(*upper, picture);
    const std::optional<QByteArray> lower = HexCoz(QString::fromLatin1(picture.toHex()));
    QVERIFY(lower);
    QCOMPARE(*lower, picture);
}

void TstYardimcilar::commaText_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two lines") << QStringList{u"Merhaba dünya"_s, u"Test"_s} << u"\"Merhaba dünya\",Test"_s;
    QTest::newRow("no lines") << QStringList{} << QString();
    QTest::newRow("one plain") << QStringList{u"Test"_s} << u"Test"_s;
    QTest::newRow("empty lines as they are") << QStringList{u"a"_s, QString(), u"b"_s} << u"a,,b"_s;
    // A single empty line gives an empty string, the same as no lines at all.
    QTest::newRow("only an empty line") << QStringList{QString()} << QString();
    QTest::newRow("comma") << QStringList{u"a,b"_s} << u"\"a,b\""_s;
    // A quoted entry doubles each quote inside it.
    QTest::newRow("inner quotes doubled") << QStringList{u"ad \"soyad\""_s} << u"\"ad \"\"soyad\"\"\""_s;
    QTest::newRow("lone quote") << QStringList{u"\""_s} << u"\"\"\"\""_s;
    // Tabs, control characters and leading blanks, all at or below code 32, force quotes.
    QTest::newRow("tab") << QStringList{u"a\tb"_s} << u"\"a\tb\""_s;
    QTest::newRow("control char") << QStringList{u"a\u0001"_s} << u"\"a\u0001\""_s;
    QTest::newRow("leading blank") << QStringList{u" x"_s} << u"\" x\""_s;
    // Letters beyond ASCII, the no-break space (U+00A0) and apostrophes stay unquoted.
    QTest::newRow("turkish letters plain") << QStringList{u"İşçiÖğün"_s} << u"İşçiÖğün"_s;
    QTest::newRow("no-break space above 32") << QStringList{u"a\u00A0b"_s} << u"a\u00A0b"_s;
    QTest::newRow("apostrophe plain") << QStringList{u"Ali'nin"_s} << u"Ali'nin"_s;
}

void TstYardimcilar::commaText()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);
    QCOMPARE(CommaText(lines), expected);
}

QTEST_GUILESS_MAIN(TstYardimcilar)
#include "tst_yardimcilar.moc"
