// The account windows without a server: the totals and their formats, the seller's note, the
// column and menu rules of each opener and customer type, the balance and price dialogs.
#include "account/ayrintisiparis.h"
#include "account/bakiyedegistir.h"
#include "account/bakiyesiparisler.h"
#include "account/fiyatdegistir.h"
#include "account/siparisdipi.h"
#include "account/tekrarsiparis.h"
#include "account/tumsiparisler.h"
#include "core/oturum.h"
#include "remote/toplamkurali.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/wholenumberspinbox.h"
#include "remote/baglantiu.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using Satirlar = QList<ToplamSatiri>;

class tst_SiparisPencereleri : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void toplamlar_genelToplamIkiBasamak_data()
    {
        QTest::addColumn<Satirlar>("satirlar");
        QTest::addColumn<QLocale>("yerel");
        QTest::addColumn<QStringList>("metinler");
        const QLocale tr(QLocale::Turkish, QLocale::Turkey);
        const QLocale en(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("no lines") << Satirlar{} << tr << QStringList{u"0,00"_s, u"0,00"_s, u"0,00"_s, u"0,00"_s, u"00,00"_s};
        // 4.58 net, tax round(5.496) - 4.58 = 0.92, grand total 5.50.
        QTest::newRow("5.50 -> 05.50") << Satirlar{{4.58, 0.0}} << en
                                       << QStringList{u"4.58"_s, u"0.00"_s, u"4.58"_s, u"0.92"_s, u"05.50"_s};
        QTest::newRow("every line counts, rounded per line")
            << Satirlar{{1000.126, 100.0}, {250.126, QVariant()}, {QVariant(), 10.0}} << tr
            << QStringList{u"1.250,26"_s, u"110,00"_s, u"1.140,26"_s, u"228,05"_s, u"1.368,31"_s};
    }
    void toplamlar_genelToplamIkiBasamak()
    {
        QFETCH(Satirlar, satirlar);
        QFETCH(QLocale, yerel);
        QFETCH(QStringList, metinler);
        const ToplamMetinleri m = ToplamBicimle(ToplamHesapla(satirlar), QString::fromUtf16(genelToplamDeseni), yerel);
        QCOMPARE((QStringList{m.aratoplaml, m.indiriml, m.nettutarl, m.vergil, m.geneltoplaml}), metinler);
    }

    void ayrinti_tumSatirlarToplanirVeSaticiNotu()
    {
        Tayrinti_siparis d;
        d.sepet->setFields({{u"SEC"_s, FieldType::Int32}, {u"TUTAR"_s, FieldType::Float}, {u"INDIRIMTUTAR"_s, FieldType::Float}});
        d.sepet->open();
        // No selection flag counts: a SEC of 0 is an order line like any other.
        d.sepet->appendRow({0, 100.0, 10.0});
        d.sepet->appendRow({1, 50.0, 0.0});
        d.SepetHesapla();
        QCOMPARE(d.dip->aratoplaml->text(), u"150,00"_s);
        QCOMPARE(d.dip->nettutarl->text(), u"140,00"_s);
        QCOMPARE(d.dip->geneltoplaml->text(), u"168,00"_s);

        d.asagi->FBizimMesaj = u"Kargoya verildi."_s;
        d.asagi->FSaticiNotu = u"   "_s;
        d.asagi->FDurumu = u"Alındı"_s;
        d.asagi->FSizinMesaj = u"Acil"_s;
        d.DipYaz();
        QCOMPARE(d.dip->_bizim->toPlainText(), u"Kargoya verildi."_s);
        QCOMPARE(d.dip->_sipdurun->text(), u"Alındı"_s);
        QCOMPARE(d.dip->_sizin->toPlainText(), u"Acil"_s);
        d.asagi->FSaticiNotu = u" ara "_s;
        d.DipYaz();
        QCOMPARE(d.dip->_bizim->toPlainText(), u"Kargoya verildi.\n----------------------\nSatıcı Notu:\n ara "_s);
        QCOMPARE(BizimNotu(QString(), u"x"_s), u"----------------------\nSatıcı Notu:\nx"_s);
    }

    void tumSiparisler_musteriTipiKolonlari_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<bool>("eldeki");
        QTest::addColumn<bool>("durum");
        QTest::newRow("1") << 1 << true << true;
        QTest::newRow("2") << 2 << true << true;
        QTest::newRow("3") << 3 << false << false;
        QTest::newRow("4") << 4 << false << true;
    }
    void tumSiparisler_musteriTipiKolonlari()
    {
        QFETCH(int, tip);
        Ttumsiparisler w(tip);
        QTEST(w.cxGrid1->isColumnVisible(u"cxGridDBTableView1ELDEKI"_s), "eldeki");
        QTEST(w.cxGrid1->isColumnListed(u"cxGridDBTableView1ELDEKI"_s), "eldeki");
        QTEST(w.cxGrid1->isColumnVisible(u"cxGridDBTableView1DURUM"_s), "durum");
        QTEST(w.cxGrid1->isColumnListed(u"cxGridDBTableView1DURUM"_s), "durum");
        QCOMPARE(w.windowTitle(), u"Sipariş Hareketleri"_s);
    }

    void bakiyeler_acanaGoreKurallar_data()
    {
        QTest::addColumn<int>("acilis");
        QTest::addColumn<int>("tip");
        QTest::addColumn<bool>("ilkFiyatVeF1");
        QTest::addColumn<bool>("eldeki");
        QTest::addColumn<bool>("siparisler");
        QTest::addColumn<bool>("durum");
        using A = Tbakiyesiparisler::Acilis;
        QTest::newRow("tab, 2") << int(A::Sekme) << 2 << true << true << true << true;
        QTest::newRow("tab, 1") << int(A::Sekme) << 1 << false << true << true << true;
        QTest::newRow("tab, 3") << int(A::Sekme) << 3 << false << false << false << false;
        QTest::newRow("tab, 4") << int(A::Sekme) << 4 << false << false << false << true;
        QTest::newRow("previous orders, 2") << int(A::Onceki) << 2 << true << true << false << true;
        QTest::newRow("previous orders, 1") << int(A::Onceki) << 1 << false << true << false << true;
        QTest::newRow("previous orders, 3") << int(A::Onceki) << 3 << false << false << false << false;
        QTest::newRow("desk, 2") << int(A::Masa) << 2 << true << true << true << true;
        QTest::newRow("desk, 1") << int(A::Masa) << 1 << false << true << true << true;
    }
    void bakiyeler_acanaGoreKurallar()
    {
        QFETCH(int, acilis);
        QFETCH(int, tip);
        Oturum oturum;
        oturum.sbilgi().FMusteriTipi = tip;
        Tbakiyesiparisler w(&oturum, 7, Tbakiyesiparisler::Acilis(acilis));
        const QString v = u"cxGridDBTableView1"_s;
        QTEST(w.cxGrid2->isColumnVisible(v + u"ILKFIYAT"_s), "ilkFiyatVeF1");
        QTEST(w.cxGrid2->isColumnListed(v + u"ILKFIYAT"_s), "ilkFiyatVeF1");
        QTEST(w.F1->isVisible(), "ilkFiyatVeF1");
        QTEST(w.cxGrid2->isColumnVisible(v + u"ELDEKI"_s), "eldeki");
        QTEST(w.cxGrid2->isColumnVisible(v + u"ALINANSIPARIS"_s), "siparisler");
        QTEST(w.cxGrid2->isColumnListed(v + u"VERILENSIPARIS"_s), "siparisler");
        QTEST(w.cxGrid2->isColumnVisible(v + u"DURUM"_s), "durum");
        QTEST(w.cxGrid2->isColumnListed(v + u"DURUM"_s), "durum");
        QStringList menu;
        for (QAction *a : w.PopupMenu1->actions())
            menu << (a->isSeparator() ? u"-"_s : a->objectName() + u'=' + a->text());
        QCOMPARE(menu, (QStringList{u"B1=Bakiyeyi Sil"_s, u"-"_s, u"B2=Bakiye Değiştir"_s, u"-"_s, u"F1=Fiyat Değiştir"_s}));
        QCOMPARE(w.carino(), 7);
    }

    void bakiyeler_bosListe()
    {
        Oturum oturum;
        Tbakiyesiparisler w(&oturum, 7, Tbakiyesiparisler::Acilis::Onceki);
        w.BakiyeToplamYaz();
        QCOMPARE(w.dip->geneltoplaml->text(), u"00,00"_s);
        QVERIFY(w.dip->_sipdurun->text().isEmpty());
        QVERIFY(w.dip->_bizim->toPlainText().isEmpty());
        // No line: the menu's actions do nothing (no dialog, no call).
        w.B1Click();
        w.B2Click();
        w.F1Click();
        QCOMPARE(oturum.bekleyenIsler(), 0);
    }

    void bakiyeDegistir_eskiBakiyedenBaslar_data()
    {
        QTest::addColumn<double>("kalan");
        QTest::addColumn<int>("baslangic");
        QTest::newRow("7") << 7.0 << 7;
        QTest::newRow("0 -> 1") << 0.0 << 1;
        QTest::newRow("2.6 -> 3") << 2.6 << 3;
        QTest::newRow("5000 -> 1000") << 5000.0 << 1000;
    }
    void bakiyeDegistir_eskiBakiyedenBaslar()
    {
        QFETCH(double, kalan);
        Tbakiyedegistir d;
        d.setEskiBakiye(kalan);
        QTEST(d.adet->value(), "baslangic");
        QCOMPARE(d.adet->minimum(), 1);
        QCOMPARE(d.adet->maximum(), 1000);
    }

    void bakiyeDegistir_enter()
    {
        Tbakiyedegistir d;
        d.setEskiBakiye(4);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(QApplication::focusWidget(), d.adet);
        // A text that is no whole number in range: Enter is consumed and nothing closes.
        d.adet->selectAll();
        QTest::keyClicks(d.adet, u"0"_s);
        QTest::keyClick(d.adet, Qt::Key_Return);
        QVERIFY(d.isVisible());
        d.adet->selectAll();
        QTest::keyClicks(d.adet, u"3"_s);
        QTest::keyClick(d.adet, Qt::Key_Return);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.adet->value(), 3);
    }

    void fiyatDegistir_onizlemeVeRed_data()
    {
        QTest::addColumn<QString>("fiyat");
        QTest::addColumn<QString>("oran");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("kdvli");
        QTest::addColumn<bool>("kabul");
        QTest::newRow("200, 10") << u"200"_s << u"10"_s << u"180,00"_s << u"216,00"_s << true;
        QTest::newRow("200, 0") << u"200"_s << u"0"_s << u"200,00"_s << u"240,00"_s << true;
        QTest::newRow("5, 0: two integer digits") << u"5"_s << u"0"_s << u"05,00"_s << u"06,00"_s << true;
        QTest::newRow("200, -5 ignored") << u"200"_s << u"-5"_s << u"200,00"_s << u"240,00"_s << false;
        QTest::newRow("200, 150") << u"200"_s << u"150"_s << u"-100,00"_s << u"-120,00"_s << false;
        QTest::newRow("price 0") << u"0"_s << u"10"_s << u"00,00"_s << u"00,00"_s << false;
        QTest::newRow("no price") << QString() << u"10"_s << u"00,00"_s << u"00,00"_s << false;
    }
    void fiyatDegistir_onizlemeVeRed()
    {
        QFETCH(QString, fiyat);
        QFETCH(QString, oran);
        QFETCH(bool, kabul);
        Tfiyatdegistir d;
        d.setDegerler(123.45, 5);
        QCOMPARE(d.LBLNET->text(), u"117,28"_s);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        for (auto [kutu, metin] : {std::pair{d._fiyat, fiyat}, std::pair{d._iskonto, oran}}) {
            kutu->selectAll();
            QTest::keyClick(kutu, Qt::Key_Backspace);
            QTest::keyClicks(kutu, metin);
        }
        QTEST(d.LBLNET->text(), "net");
        QTEST(d.LABELKDV->text(), "kdvli");
        QCOMPARE(d.Button1->isEnabled(), kabul);
        QCOMPARE(d.uyari->text().isEmpty(), kabul);
        d.Button1->click();
        QCOMPARE(d.isVisible(), !kabul);
    }

    void tekrarSiparisMesaji_data()
    {
        QTest::addColumn<int>("eklenen");
        QTest::addColumn<QString>("atlananlar");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("all") << 3 << QString() << u"3 satır sepete eklendi !"_s;
        QTest::newRow("some") << 2 << u"A - X (stokta yok)"_s
                              << u"2 satır sepete eklendi.\r\nStokta olmayan ya da satıştan kalkan şu stoklar eklenmedi:\r\nA - X (stokta yok)"_s;
        QTest::newRow("none") << 0 << u"A - X (stokta yok)\r\nB - Y (satıştan kalktı)"_s
                              << u"Sepete hiçbir satır eklenmedi.\r\nStokta olmayan ya da satıştan kalkan şu stoklar eklenmedi:\r\nA - X (stokta yok)\r\nB - Y (satıştan kalktı)"_s;
        QTest::newRow("nothing") << 0 << QString() << u"Siparişte sepete eklenecek satır bulunamadı !"_s;
    }
    void tekrarSiparisMesaji()
    {
        QFETCH(int, eklenen);
        QFETCH(QString, atlananlar);
        QTEST(TekrarSiparisMesaji(eklenen, atlananlar), "mesaj");
    }
};

QTEST_MAIN(tst_SiparisPencereleri)
#include "tst_siparispencereleri.moc"
