// Rules of the shop window that need no server: the counters' captions, the marquee and banner
// steps on their widgets, the announcements' pictures, the opening advert's picture and the web
// site address.
#include "catalogue/acilisreklam.h"
#include "catalogue/duyurularsekmesi.h"
#include "catalogue/vitrin.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/gifanimator.h"
#include "platform/widgets/marqueelabel.h"
#include "platform/widgets/picturebox.h"
#include "platform/widgets/picturemarquee.h"
#include "remote/mobilstokunit.h"
#include "requests/websitesi.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds an in-memory dataset with the five counter columns the caption tests read. Every inner
// list needs at least five values, since s[0]..s[4] are read unchecked; an empty outer list gives
// the fields but no rows.
std::unique_ptr<ClientDataSet> sayaclar(const QList<QList<double>> &satirlar)
{
    auto ds = std::make_unique<ClientDataSet>();
    ds->setFields({{u"SEPET"_s, FieldType::Int32},
                  {u"YENI"_s, FieldType::Int32},
                  {u"KAMPANYA"_s, FieldType::Int32},
                  {u"DUYURU"_s, FieldType::Int32},
                  {u"BAKIYE"_s, FieldType::Float}});
    for (const QList<double> &s : satirlar)
        ds->appendRow({s[0], s[1], s[2], s[3], s[4]});
    return ds;
}

// Encodes a solid-coloured image of the given size in the named Qt format (such as "PNG", "BMP" or
// "JPEG") into memory, so tests get real picture bytes of a known size without touching files.
QByteArray resimBaytlari(const char *bicim, QSize boy)
{
    QImage img(boy, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 30));
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, bicim);
    return b;
}

} // namespace

class TstVitrinKurallari : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void balonBasliklari_data();
    void balonBasliklari();
    void balonBasliklari_bosCevap();

    void kayanYazi_bosMetinBosAmaCalisir();
    void kayanYazi_htmlIsaretsizGorunur();

    void ustBanner_boyutSifirSeridiKapatir();
    void altBanner_kurallari();

    void duyurular_bozukHexYuklemeyiDurdurur();
    void reklamResmi_bozukHexVeyaResimDegil();
    void reklamResmi_yakinlastirma();

    void webSitesi_data();
    void webSitesi();
};

void TstVitrinKurallari::balonBasliklari_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("bakiye");
    QTest::addColumn<QString>("bakiyeBasligi");
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("decimal comma") << tr << 1250.5 << u"1250,5=Bakiyeler"_s;
    QTest::newRow("decimal point") << en << 1250.5 << u"1250.5=Bakiyeler"_s;
    // Only the locale's decimal separator is expected, never group separators: 1234567.25 under
    // Turkish gives "1234567,25", not "1.234.567,25".
    QTest::newRow("no grouping in millions") << tr << 1234567.25 << u"1234567,25=Bakiyeler"_s;
    QTest::newRow("whole number") << tr << 300.0 << u"300=Bakiyeler"_s;
    QTest::newRow("zero") << tr << 0.0 << u"0=Bakiyeler"_s;
    QTest::newRow("large, no exponent") << en << 12345678901.5 << u"12345678901.5=Bakiyeler"_s;
    QTest::newRow("negative") << tr << -75.4 << u"-75,4=Bakiyeler"_s;
    // 0.1 + 0.2 is 0.30000000000000004 as a double, so the caption must be cut to a short decimal
    // and not printed at full precision.
    QTest::newRow("binary rest of a sum") << tr << 0.1 + 0.2 << u"0,3=Bakiyeler"_s;
    // At most two decimals with trailing zeros dropped: 1250.504999 rounds to 1250.50 and shows as
    // "1250,5".
    QTest::newRow("past the cents") << tr << 1250.504999 << u"1250,5=Bakiyeler"_s;
    // -0.001 rounds to -0.00, and the caption is expected to show plain "0" with no minus sign.
    QTest::newRow("minus zero after rounding") << tr << -0.001 << u"0=Bakiyeler"_s;
}

void TstVitrinKurallari::balonBasliklari()
{
    QFETCH(QLocale, locale);
    QFETCH(double, bakiye);
    QFETCH(QString, bakiyeBasligi);
    // The first four counters are fixed at 4, 10, 2 and 7; only the fifth, the balance, comes from
    // the row, so only its formatting varies.
    const auto ds = sayaclar({{4, 10, 2, 7, bakiye}});
    QCOMPARE(BalonBasliklari(*ds, locale), (QStringList{u"4=Sepet"_s, u"10=Yeni Stoklar"_s, u"2=Kampanyalı"_s,
                                                       u"7=Duyurular"_s, bakiyeBasligi}));
}

void TstVitrinKurallari::balonBasliklari_bosCevap()
{
    // With no rows, the list is expected to be empty rather than five zero captions; this call
    // uses the form that takes no locale.
    QVERIFY(BalonBasliklari(*sayaclar({})).isEmpty());
    // Several rows: the last one stays in the captions.
    QCOMPARE(BalonBasliklari(*sayaclar({{1, 1, 1, 1, 1}, {5, 6, 7, 8, 9.5}}), QLocale(QLocale::English)).value(0),
             u"5=Sepet"_s);
}

void TstVitrinKurallari::kayanYazi_bosMetinBosAmaCalisir()
{
    MarqueeLabel m;
    m.addItem(u"eski"_s);
    // Text of blanks and tabs counts as empty. The old item is removed, but the marquee is still
    // expected to be running, with interval 10 and step 1.
    KayanYaziYaz(&m, u"   \t "_s);
    QCOMPARE(m.itemCount(), 0);
    QVERIFY(m.isRunning());
    QCOMPARE(m.interval(), 10);
    QCOMPARE(m.step(), 1);
}

void TstVitrinKurallari::kayanYazi_htmlIsaretsizGorunur()
{
    MarqueeLabel m;
    const QString html = u"  <b>Telmora</b> <font color=\"#c00000\">indirim!</font> "_s;
    KayanYaziYaz(&m, html);
    QCOMPARE(m.itemCount(), 1);
    // The plain-text form has no tags left but keeps the visible words in their order.
    QCOMPARE(m.itemText(0), html);   // kept as received
    QVERIFY(!m.itemPlainText(0).contains(u'<'));
    QVERIFY(m.itemPlainText(0).contains(u"Telmora indirim!"_s));
}

void TstVitrinKurallari::ustBanner_boyutSifirSeridiKapatir()
{
    GifAnimator serit;
    serit.setAutoHeight(true);
    serit.setPicture(QImage(100, 30, QImage::Format_RGB32));
    // Size 0 clears the strip, and with auto height on its height is expected to drop to 0.
    UstBannerYaz(&serit, 0, {});
    QVERIFY(serit.isEmpty());
    QCOMPARE(serit.height(), 0);
    // Bytes that are no GIF change nothing.
    serit.setPicture(QImage(100, 30, QImage::Format_RGB32));
    // A non-zero size with bytes that are not a GIF leaves the earlier 100×30 picture in place.
    UstBannerYaz(&serit, 20, QByteArray(20, 'x'));
    QCOMPARE(serit.pictureSize(), QSize(100, 30));
}

void TstVitrinKurallari::altBanner_kurallari()
{
    QWidget panel;
    // The panel starts at 123 so the test can see AltBannerYaz set its height: 40 with no banner,
    // 40 plus the picture height once a BMP shows.
    panel.setFixedHeight(123);
    PictureMarquee m(&panel);
    m.hide();
    QLabel image3(&panel);

    AltBannerYaz(&m, &image3, &panel, 0, {});
    QCOMPARE(panel.height(), 40);
    QVERIFY(m.isHidden());

    // Ten bytes are expected to be too short for a banner, so neither the marquee nor the panel
    // changes.
    AltBannerYaz(&m, &image3, &panel, 10, QByteArray(10, 'B'));   // too short: ignored
    QVERIFY(m.isHidden());
    QCOMPARE(panel.height(), 40);

    // Real PNG bytes are refused as well; only BMP data is expected to show.
    AltBannerYaz(&m, &image3, &panel, 5000, resimBaytlari("PNG", {300, 44}));   // not a BMP
    QVERIFY(m.isHidden());

    const QByteArray bmp = resimBaytlari("BMP", {300, 44});
    // A 300×44 BMP with its true size shows and runs the marquee. The marquee is 44 high and the
    // panel 40 + 44 = 84, with one item at least as wide as the picture.
    AltBannerYaz(&m, &image3, &panel, bmp.size(), bmp);
    QVERIFY(!m.isHidden());
    QVERIFY(m.isRunning());
    QCOMPARE(m.height(), 44);
    QCOMPARE(panel.height(), 84);
    QCOMPARE(m.itemCount(), 1);
    QCOMPARE(m.contentWidth() >= 300, true);
}

void TstVitrinKurallari::duyurular_bozukHexYuklemeyiDurdurur()
{
    TAcilisEkranlariki kayit;
    // Builds one announcement record from picture hex and action text, with a title derived from
    // the action.
    auto ekran = [](const QString &resim, const QString &arama) {
        TAcilisEkran e;
        e.FResim = resim;
        e.FArama = arama;
        e.FBaslik = u"Başlık "_s + arama;
        return e;
    };
    // Records carry pictures as hex text, so a real 60×40 JPEG is hex-encoded here in lower case.
    const QString jpeg = QString::fromLatin1(resimBaytlari("JPEG", {60, 40}).toHex());
    // Four rows in order: a good picture, no picture, hex with non-hex letters, and a good picture
    // again.
    kayit.items() = {ekran(jpeg, u"#YENİ#"_s), ekran(QString(), u"FREN"_s), ekran(u"FFD8ZZ"_s, u"X"_s),
                     ekran(jpeg, u"Y"_s)};
    std::vector<Duyuru> d;
    // Decoding stops at the bad third row and returns false. The rows before it are kept and the
    // fourth is never reached.
    QVERIFY(!DuyurulariCoz(kayit, &d));
    QCOMPARE(d.size(), size_t(2));   // the rows before the bad one stay
    QCOMPARE(d[0].resim.size(), QSize(60, 40));
    QCOMPARE(d[0].arama, u"#YENİ#"_s);
    QVERIFY(d[1].resim.isNull());    // no picture, the action still there
    QCOMPARE(d[1].arama, u"FREN"_s);

    // With the bad row (index 2) removed, all three remaining rows decode and the call returns
    // true.
    kayit.items().erase(kayit.items().begin() + 2);
    d.clear();
    QVERIFY(DuyurulariCoz(kayit, &d));
    QCOMPARE(d.size(), size_t(3));
}

void TstVitrinKurallari::reklamResmi_bozukHexVeyaResimDegil()
{
    // An empty string, non-hex text and valid hex that is no image are all expected to give a null
    // image.
    QVERIFY(ReklamResmi(QString()).isNull());
    QVERIFY(ReklamResmi(u"GG"_s).isNull());
    QVERIFY(ReklamResmi(u"0102030405"_s).isNull());
    // Upper-case hex decodes like lower case, giving back the 32×24 size.
    const QString jpeg = QString::fromLatin1(resimBaytlari("JPEG", {32, 24}).toHex().toUpper());
    QCOMPARE(ReklamResmi(jpeg).size(), QSize(32, 24));
    // Truncated picture data gives a null image, not a partly drawn one.
    QVERIFY(ReklamResmi(jpeg.left(jpeg.size() / 2)).isNull());   // cut short
}

void TstVitrinKurallari::reklamResmi_yakinlastirma()
{
    PictureBox b;
    b.resize(300, 200);
    b.setEnlarge(true);
    b.setPicture(QImage(600, 200, QImage::Format_RGB32));
    // A 600×200 picture in a 300×200 box keeps its 3:1 ratio, so it is 300×100, centred at y =
    // (200 − 100) / 2 = 50.
    QCOMPARE(b.pictureRect(), QRect(0, 50, 300, 100));
    b.setZoom(150);
    // Zoom 150 scales 300×100 to 450×150 and keeps the centre (150, 100): x = 150 − 225 = −75, y =
    // 100 − 75 = 25.
    QCOMPARE(b.pictureRect(), QRect(-75, 25, 450, 150));   // around the centre
    b.setZoom(1000);
    // Zoom values above the limit are clamped to 400.
    QCOMPARE(b.zoom(), 400);
}

void TstVitrinKurallari::webSitesi_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("adres");   // empty: nothing opened
    QTest::newRow("name only") << u"www.telmora.example"_s << u"http://www.telmora.example/"_s;
    QTest::newRow("with slash") << u"http://www.telmora.example/"_s << u"http://www.telmora.example/"_s;
    // A repeated scheme prefix is expected to collapse to one.
    QTest::newRow("scheme twice") << u"http://http://www.telmora.example"_s << u"http://www.telmora.example/"_s;
    QTest::newRow("https kept") << u"https://b2b.telmora.example"_s << u"https://b2b.telmora.example/"_s;
    // Runs of slashes in the path collapse to one.
    QTest::newRow("doubled slashes") << u"http://telmora.example//b2b//"_s << u"http://telmora.example/b2b/"_s;
    QTest::newRow("port") << u" http://127.0.0.1:9091 "_s << u"http://127.0.0.1:9091/"_s;
    // The scheme and the host are lower-cased.
    QTest::newRow("upper-case scheme") << u"HTTP://Telmora.example"_s << u"http://telmora.example/"_s;
    // Only http and https are accepted. The ftp, file and mailto rows must give no address.
    QTest::newRow("ftp refused") << u"ftp://telmora.example"_s << QString();
    QTest::newRow("file refused") << u"file:///etc/passwd"_s << QString();
    QTest::newRow("user info refused") << u"mailto:a@b.example"_s << QString();
    QTest::newRow("empty") << u"  "_s << QString();
    // A scheme with no host gives no address.
    QTest::newRow("scheme only") << u"http://"_s << QString();
}

void TstVitrinKurallari::webSitesi()
{
    QFETCH(QString, site);
    QFETCH(QString, adres);
    const QUrl u = WebSitesiAdresi(site);
    // An empty expected address means any invalid or empty URL passes; on failure, the URL's text
    // is printed.
    if (adres.isEmpty())
        QVERIFY2(!u.isValid() || u.isEmpty(), qPrintable(u.toString()));
    else
        QCOMPARE(u.toString(), adres);
}

QTEST_MAIN(TstVitrinKurallari)
#include "tst_vitrinkurallari.moc"
