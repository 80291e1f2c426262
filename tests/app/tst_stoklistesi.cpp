#include "app/tform1.h"
#include "basket/sepetsekmesi.h"
#include "catalogue/stoklistesisekmesi.h"
#include "core/oturum.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/upperlineedit.h"

#include <QTabWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// The width-dependent layout of the stock grid on the real tab page.
class tst_StokListesi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void yerlesim_data();
    void yerlesim();
    void musteriTipi4_kampanyaFiyatiGizliKalir();
    void aramaKutusu_harfCevirmeYalnizYazilana();
    void musteriTipi_gercekSekmelereUygulanir_data();
    void musteriTipi_gercekSekmelereUygulanir();
};

namespace {
const QString on = u"cxGrid1DBTableView1"_s;

struct Kurulum {
    Oturum oturum;
    ClientDataSet stok, sepet;
    StokListesiSekmesi sekme{&oturum, &stok, &sepet};
    int genislik;
    explicit Kurulum(int g) : genislik(g)
    {
        sekme.resize(genislik - 20, 500);
        sekme.show();
    }
};
} // namespace

void tst_StokListesi::yerlesim_data()
{
    QTest::addColumn<int>("genislik");
    QTest::addColumn<bool>("genis");
    QTest::newRow("1152 narrow") << 1152 << false;
    QTest::newRow("1153 wide") << 1153 << true;
}

void tst_StokListesi::yerlesim()
{
    QFETCH(int, genislik);
    QFETCH(bool, genis);
    Kurulum k(genislik);
    GridView *g = k.sekme.cxGrid1;
    k.sekme.StokListesiDuzenle(k.genislik);
    for (const char *alan : {"LISTEFIYAT1", "KAMPFIYAT", "NETFIYAT", "KDVDAHIL"})
        QCOMPARE(g->isColumnVisible(on + QLatin1String(alan)), genis);
    QCOMPARE(g->isColumnVisible(on + u"FiyatBilgisi"_s), !genis);
    QCOMPARE(g->rowHeight(), genis ? 60 : 100);
    if (!genis) {
        QCOMPARE(g->columnWidth(on + u"FiyatBilgisi"_s), 150);
        QCOMPARE(g->columnWidth(on + u"OEM1"_s), 80);
        // Everything fits: the price cell is not pushed out of sight.
        int toplam = 0;
        for (const QString &ad : g->visibleColumnsInViewOrder())
            toplam += g->columnWidth(ad);
        QVERIFY2(toplam <= g->width() - 30, qPrintable(QString::number(toplam)));
    } else {
        // The weighted rule over the columns the wide layout shows.
        int toplam = 0;
        for (const QString &ad : g->visibleColumnsInViewOrder())
            toplam += g->column(ad).weight;
        const int birim = (g->width() - 30) / toplam;
        QCOMPARE(g->columnWidth(on + u"ADI"_s), 4 * birim);
        QCOMPARE(g->columnWidth(on + u"KDVDAHIL"_s), 3 * birim);
    }
}

void tst_StokListesi::musteriTipi4_kampanyaFiyatiGizliKalir()
{
    Kurulum k(1400);
    GridView *g = k.sekme.cxGrid1;
    g->setColumnVisible(on + u"KAMPFIYAT"_s, false);
    g->setColumnListed(on + u"KAMPFIYAT"_s, false);
    k.sekme.StokListesiDuzenle(k.genislik);
    QVERIFY(!g->isColumnVisible(on + u"KAMPFIYAT"_s));
    QVERIFY(g->isColumnVisible(on + u"NETFIYAT"_s));
}

void tst_StokListesi::aramaKutusu_harfCevirmeYalnizYazilana()
{
    // The main window's search box.
    TForm1 form;
    auto *araedit = form.findChild<UpperLineEdit *>(u"araedit"_s);
    QVERIFY(araedit);
    for (QChar c : u"şüğıi"_s)
        QTest::sendKeyEvent(QTest::Click, araedit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(araedit->text(), u"SUGII"_s);
    // Pasted or set text keeps its letters (upper-cased only).
    araedit->clear();
    araedit->insert(u"şü"_s);
    QCOMPARE(araedit->text(), u"ŞÜ"_s);
}

void tst_StokListesi::musteriTipi_gercekSekmelereUygulanir_data()
{
    QTest::addColumn<int>("tipi");
    QTest::addColumn<bool>("kalan");
    QTest::addColumn<bool>("kampanya");
    QTest::addColumn<bool>("sepetDurum");
    QTest::newRow("salesperson") << 1 << true << true << true;
    QTest::newRow("senior salesperson") << 2 << true << true << true;
    QTest::newRow("customer") << 3 << false << true << false;
    QTest::newRow("dealer") << 4 << false << false << true;
}

// The adaptation reaches the grids of the real tabs, and the stock list's layouts keep it: a
// dealer sees no campaign price or campaign column, wide or narrow.
void tst_StokListesi::musteriTipi_gercekSekmelereUygulanir()
{
    QFETCH(int, tipi);
    QFETCH(bool, kalan);
    QFETCH(bool, kampanya);
    QFETCH(bool, sepetDurum);
    TForm1 form;
    form.MusteriTipineUyarla(tipi);
    GridView *stok = form.stokListesi()->cxGrid1;
    GridView *sepet = form.sepetSekmesi()->cxGrid2;
    for (int genislik : {1400, 1100}) {
        form.stokListesi()->StokListesiDuzenle(genislik);
        QCOMPARE(stok->isColumnVisible(on + u"KALAN"_s), kalan);
        QCOMPARE(stok->isColumnVisible(on + u"K"_s), kampanya);
        QCOMPARE(stok->isColumnVisible(on + u"KAMPFIYAT"_s), kampanya && genislik > 1152);
        QCOMPARE(stok->isColumnListed(on + u"KAMPFIYAT"_s), kampanya);
    }
    QCOMPARE(sepet->isColumnVisible(u"cxGridDBTableView1KALAN"_s), kalan);
    QCOMPARE(sepet->isColumnVisible(u"cxGridDBTableView1DURUM"_s), sepetDurum);
}

QTEST_MAIN(tst_StokListesi)
#include "tst_stoklistesi.moc"
