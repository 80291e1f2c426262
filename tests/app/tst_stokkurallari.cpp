#include "catalogue/stoklistesikurallari.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace Qt::StringLiterals;

class tst_StokKurallari : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void harfCevir_data();
    void harfCevir();
    void yerlesim_data();
    void yerlesim();
    void fiyatMetni_data();
    void fiyatMetni();
    void zemin();
    void cizim_kenarBosluguVeZemin();
};

void tst_StokKurallari::harfCevir_data()
{
    QTest::addColumn<QString>("girdi");
    QTest::addColumn<QString>("beklenen");
    QTest::newRow("small") << u"ğüşöçı"_s << u"gusocI"_s;
    QTest::newRow("capital") << u"ĞÜŞİÖÇ"_s << u"GUSIOC"_s;
    QTest::newRow("plain i stays") << u"i"_s << u"i"_s;
    QTest::newRow("ascii and digits") << u"AbZ09-/ "_s << u"AbZ09-/ "_s;
    QTest::newRow("other accents untouched") << u"éâ"_s << u"éâ"_s;
}

void tst_StokKurallari::harfCevir()
{
    QFETCH(QString, girdi);
    QFETCH(QString, beklenen);
    QString sonuc;
    for (QChar c : girdi)
        sonuc += AraHarfCevir(c);
    QCOMPARE(sonuc, beklenen);
}

void tst_StokKurallari::yerlesim_data()
{
    QTest::addColumn<int>("genislik");
    QTest::addColumn<bool>("genis");
    QTest::addColumn<int>("satir");
    QTest::newRow("800") << 800 << false << 100;
    QTest::newRow("1152 is narrow") << 1152 << false << 100;
    QTest::newRow("1153 is wide") << 1153 << true << 60;
    QTest::newRow("1920") << 1920 << true << 60;
}

void tst_StokKurallari::yerlesim()
{
    QFETCH(int, genislik);
    QFETCH(bool, genis);
    QFETCH(int, satir);
    const StokYerlesimi y = StokListesiYerlesimi(genislik);
    QCOMPARE(y.genis, genis);
    QCOMPARE(y.satirYuksekligi, satir);
}

void tst_StokKurallari::fiyatMetni_data()
{
    QTest::addColumn<QString>("yerel");
    QTest::addColumn<double>("kamp");
    QTest::addColumn<QString>("beklenen");
    QTest::newRow("no campaign, en") << u"en_US"_s << 0.0
        << u"Liste Fiyatı: 1,234.50\r\nNetFiyat: 987.60\r\nKDV li Fiyat: 1,185.12\r\n"_s;
    QTest::newRow("campaign second, en") << u"en_US"_s << 1100.0
        << u"Liste Fiyatı: 1,234.50\r\nKampanyalı Fiyat: 1,100.00\r\nNetFiyat: 987.60\r\nKDV li Fiyat: 1,185.12\r\n"_s;
    QTest::newRow("campaign, tr") << u"tr_TR"_s << 0.5
        << u"Liste Fiyatı: 1.234,50\r\nKampanyalı Fiyat: 0,50\r\nNetFiyat: 987,60\r\nKDV li Fiyat: 1.185,12\r\n"_s;
    QTest::newRow("negative campaign price is no campaign") << u"en_US"_s << -3.0
        << u"Liste Fiyatı: 1,234.50\r\nNetFiyat: 987.60\r\nKDV li Fiyat: 1,185.12\r\n"_s;
}

void tst_StokKurallari::fiyatMetni()
{
    QFETCH(QString, yerel);
    QFETCH(double, kamp);
    QFETCH(QString, beklenen);
    QCOMPARE(FiyatBilgisiMetni(1234.5, kamp, 987.6, 1185.12, QLocale(yerel)), beklenen);
}

void tst_StokKurallari::zemin()
{
    QCOMPARE(FiyatBilgisiZemini(0, false), QColor(252, 246, 254));
    QCOMPARE(FiyatBilgisiZemini(1, false), QColor(244, 249, 255));
    QCOMPARE(FiyatBilgisiZemini(2, false), QColor(252, 246, 254));
    QCOMPARE(FiyatBilgisiZemini(0, true), QColor(210, 240, 249));
    QCOMPARE(FiyatBilgisiZemini(1, true), QColor(210, 240, 249));
}

// The text stays inside the 10-pixel margins on either side and ends at the right margin.
void tst_StokKurallari::cizim_kenarBosluguVeZemin()
{
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        FiyatBilgisiCiz(&p, QRect(0, 0, 200, 100),
                        FiyatBilgisiMetni(12, 0, 10, 12, QLocale(QLocale::English)), QColor(244, 249, 255));
    }
    const QRgb zemin = QColor(244, 249, 255).rgb();
    int enSol = 200, enSag = -1, enUst = 100, enAlt = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (img.pixel(x, y) != zemin) {
                enSol = qMin(enSol, x);
                enSag = qMax(enSag, x);
                enUst = qMin(enUst, y);
                enAlt = qMax(enAlt, y);
            }
    QVERIFY2(enSag >= 0, "no text drawn");
    QVERIFY(enSol >= 10);
    QVERIFY(enSag < 190);
    QVERIFY2(enSag >= 180, "text is not right-aligned");
    // Three lines, vertically centred: the margins above and below differ by a few pixels at most.
    QVERIFY2(qAbs(enUst - (99 - enAlt)) <= 6, qPrintable(u"top %1 bottom %2"_s.arg(enUst).arg(enAlt)));
}

QTEST_MAIN(tst_StokKurallari)
#include "tst_stokkurallari.moc"
