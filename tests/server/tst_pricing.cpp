// Pricing, rounding and the search form of texts.

#include "server/gifwriter.h"
#include "server/pricing.h"
#include "server/searchtext.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTest>

using namespace telmora::server;

// Each slot calls the pricing, text and GIF functions directly, with no server or database, so the
// slots share no state.
class TestPricing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundCents_data()
    {
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        // Halves are rounded away from zero, on both signs.
        QTest::newRow("half up") << 0.125 << 0.13;
        QTest::newRow("half away from zero") << -0.375 << -0.38;
        // 1.005 and 2.675 are held in binary just below the half, so a plain round(x * 100) / 100
        // would give 1.00 and 2.67; roundCents must give 1.01 and 2.68.
        QTest::newRow("binary below half") << 1.005 << 1.01;
        QTest::newRow("binary below half 2") << 2.675 << 2.68;
        QTest::newRow("down") << 10.004 << 10.0;
        // At this magnitude the cents must still round correctly: 1234567.895 becomes 1234567.90.
        QTest::newRow("large") << 1234567.895 << 1234567.9;
        // A small negative amount must round to zero.
        QTest::newRow("negative zero") << -0.001 << 0.0;
    }
    void roundCents()
    {
        QFETCH(double, in);
        QFETCH(double, out);
        QCOMPARE(telmora::server::roundCents(in), out);
    }

    void priceFor_data()
    {
        QTest::addColumn<double>("list");
        QTest::addColumn<QList<double>>("rates");
        QTest::addColumn<double>("customerRate");
        QTest::addColumn<bool>("campaign");
        QTest::addColumn<bool>("entitled");
        QTest::addColumn<int>("k");
        QTest::addColumn<double>("fiyat");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("vatIncluded");
        QTest::addColumn<QString>("text");
        // 1000 -10% = 900, -5% = 855, -2% = 837.90; with 20% VAT 1005.48.
        QTest::newRow("rates in turn") << 1000.0 << QList<double>{10, 5, 2, 0} << 0.0 << false << true << 0 << 1000.0 << 837.9
                                       << 1005.48 << QStringLiteral("10+5+2");
        // A customer rate of 15 above the first rate of 10 takes its place: 1000 * 0.85 = 850,
        // with VAT 1020, and the text shows 15 alone.
        QTest::newRow("customer rate above first") << 1000.0 << QList<double>{10, 0, 0, 0} << 15.0 << false << true << 0
                                                   << 1000.0 << 850.0 << 1020.0 << QStringLiteral("15");
        // A customer rate of 5 below the first rate of 10 leaves the 10: 900, with VAT 1080;
        // together with the row before, the larger of the two is used.
        QTest::newRow("customer rate below first") << 1000.0 << QList<double>{10, 0, 0, 0} << 5.0 << false << true << 0
                                                   << 1000.0 << 900.0 << 1080.0 << QStringLiteral("10");
        // 99.99 * 0.875 = 87.49125 becomes 87.49; 87.49 * 1.2 = 104.988 becomes 104.99. The rate
        // text uses a decimal comma.
        QTest::newRow("fractional rate, cents") << 99.99 << QList<double>{12.5, 0, 0, 0} << 0.0 << false << true << 0 << 99.99
                                                << 87.49 << 104.99 << QStringLiteral("12,5");
        // With a campaign and an entitled customer, k is 1 and both fiyat and net are the campaign
        // price of 750 set in priceFor; rates and the customer rate are ignored. VAT gives 900,
        // and the text is the cut from the list price, 250 of 1000.
        QTest::newRow("campaign price replaces discounts") << 1000.0 << QList<double>{10, 5, 0, 0} << 15.0 << true << true << 1
                                                           << 750.0 << 750.0 << 900.0 << QStringLiteral("%25");
        // A campaign the customer is not entitled to falls back to the ordinary rates, with k 0.
        QTest::newRow("campaign, customer not entitled") << 1000.0 << QList<double>{10, 0, 0, 0} << 0.0 << true << false << 0
                                                         << 1000.0 << 900.0 << 1080.0 << QStringLiteral("10");
        // With no rate at all the net is the list price, 45.5 * 1.2 = 54.6 with VAT, and the
        // discount text is empty.
        QTest::newRow("no discount") << 45.5 << QList<double>{0, 0, 0, 0} << 0.0 << false << true << 0 << 45.5 << 45.5 << 54.6
                                     << QString();
    }
    void priceFor()
    {
        QFETCH(double, list);
        QFETCH(QList<double>, rates);
        QFETCH(double, customerRate);
        QFETCH(bool, campaign);
        QFETCH(bool, entitled);
        PriceInput in;
        in.listPrice = list;
        for (int i = 0; i < 4; ++i)
            in.rates[i] = rates[i];
        in.customerRate = customerRate;
        in.campaign = campaign;
        // The same campaign price serves every row; it shows in the result only when k is set, as
        // the last check requires.
        in.campaignPrice = 750;
        in.customerGetsCampaigns = entitled;
        const Price p = telmora::server::priceFor(in);
        QTEST(p.k, "k");
        QTEST(p.fiyat, "fiyat");
        QTEST(p.net, "net");
        QTEST(p.vatIncluded, "vatIncluded");
        QTEST(p.discountText, "text");
        QCOMPARE(p.listPrice, list);
        QCOMPARE(p.campaignPrice, p.k ? 750.0 : 0.0);
    }

    // The unit price is rounded before it is multiplied. 33.33 * 0.9 * 0.95 = 28.497 becomes 28.5,
    // so the net is 3 * 28.5 = 85.5 and not 85.49. The discount is 99.99 - 85.5 = 14.49, the tax
    // 85.5 * 0.2 = 17.1, and the total with tax 102.6.
    void lineAmounts_roundEachStep()
    {
        const double rates[4] = {10, 5, 0, 0};
        const LineAmounts a = telmora::server::lineAmounts(3, 33.33, rates, 20);
        QCOMPARE(a.netBirimFiyat, 28.5);  // 33.33 * 0.9 * 0.95 = 28.497...
        QCOMPARE(a.tutar, 99.99);
        QCOMPARE(a.netTutar, 85.5);
        QCOMPARE(a.indirimTutar, 14.49);
        QCOMPARE(a.vergiTutari, 17.1);
        QCOMPARE(a.kdvliTutar, 102.6);
    }

    void foldSearchText_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Turkish letters fold to plain ASCII capitals: dotted and dotless i both become I, and Ş,
        // Ç, Ğ, Ü, Ö become S, C, G, U, O.
        QTest::newRow("turkish lower") << QStringLiteral("fren balatası ön") << QStringLiteral("FREN BALATASI ON");
        QTest::newRow("turkish upper") << QStringLiteral("DEBRİYAJ SETİ ŞÇĞÜÖ") << QStringLiteral("DEBRIYAJ SETI SCGUO");
        QTest::newRow("dotted and dotless") << QStringLiteral("iıİI") << QStringLiteral("IIII");
        // Runs of blanks and tabs collapse to one space, and blanks at the ends are removed.
        QTest::newRow("blanks collapse") << QStringLiteral("  a \t  b  ") << QStringLiteral("A B");
        QTest::newRow("empty") << QString() << QString();
    }
    void foldSearchText()
    {
        QFETCH(QString, in);
        QTEST(telmora::server::foldSearchText(in), "out");
    }

    void codeKey_ignoresSeparators()
    {
        // Only letters and digits remain, in capitals; blanks, dashes and dots are dropped.
        QCOMPARE(codeKey(QStringLiteral("1K0 698 151 a")), QStringLiteral("1K0698151A"));
        QCOMPARE(codeKey(QStringLiteral("1k0-698.151A")), QStringLiteral("1K0698151A"));
        QCOMPARE(codeKey(QStringLiteral("DRF.1234.567")), QStringLiteral("DRF1234567"));
        // A text of punctuation alone gives an empty key.
        QCOMPARE(codeKey(QStringLiteral("%_'; --")), QString());
    }

    void gif_decodesToTheFramesDrawn()
    {
        QList<QImage> frames;
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        for (const QColor &c : colours) {
            // 37 x 23 is an odd size, so rows and frames do not fall on round byte counts.
            QImage img(37, 23, QImage::Format_RGB32);
            img.fill(c);
            // A pattern with many distinct runs exercises the code-width growth of the encoder.
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if ((x * 7 + y * 3) % 11 == 0)
                        img.setPixelColor(x, y, Qt::white);
            frames << img;
        }
        QByteArray gif = encodeGif(frames, 15);
        QVERIFY(gif.startsWith("GIF89a"));
        QBuffer buf(&gif);
        QImageReader reader(&buf, "gif");
        QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
        QCOMPARE(reader.imageCount(), 3);
        for (int f = 0; f < 3; ++f) {
            const QImage img = reader.read();
            QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(img.size(), QSize(37, 23));
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor expected = (x * 7 + y * 3) % 11 == 0 ? QColor(Qt::white) : colours[f];
                    // Every pixel must come back exactly, so the encoding loses no colour.
                    QCOMPARE(img.pixelColor(x, y).rgb(), expected.rgb());
                }
        }
    }

    void gif_largeNoisyFrameDecodes()
    {
        // Enough distinct codes to fill the 4096-entry table several times.
        QImage img(300, 200, QImage::Format_RGB32);
        // A fixed seed makes the noisy picture the same on every run.
        quint32 seed = 1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                seed = seed * 1103515245 + 12345;
                // The masks keep the top 3, 3 and 2 bits of red, green and blue, which gives the
                // limit of 8 x 8 x 4 = 256 colours.
                img.setPixel(x, y, qRgb((seed >> 16) & 0xe0, (seed >> 8) & 0xe0, (seed >> 24) & 0xc0));
            }
        QByteArray gif = encodeGif({img});
        QImage back;
        QVERIFY(back.loadFromData(gif, "GIF"));
        QCOMPARE(back.size(), img.size());
        int differing = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                differing += back.pixel(x, y) != img.pixel(x, y);
        // The palette holds every colour of the picture (at most 8 x 8 x 4), so nothing is lost.
        QCOMPARE(differing, 0);
    }
};

QTEST_MAIN(TestPricing)
#include "tst_pricing.moc"
