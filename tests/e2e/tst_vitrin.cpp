// The shop window against the real server with demo data: the start-up steps after the sign-in
// (marquee, banners, advert count, counters), the opening adverts, the new items, campaign items
// and announcements tabs, and the customer-type rules for a dealer.
#include "e2e/resimkaydet.h"
#include "app/anabilgi.h"
#include "app/tform1.h"
#include "basket/sepetsekmesi.h"
#include "catalogue/acilisreklam.h"
#include "catalogue/duyurularsekmesi.h"
#include "catalogue/kampanyalisekmesi.h"
#include "catalogue/stokayarinti.h"
#include "catalogue/stoklistesisekmesi.h"
#include "catalogue/vitrin.h"
#include "catalogue/yenilersekmesi.h"
#include "common/demogiris.h"
#include "common/modaldialogs.h"
#include "e2e/girislipencere.h"
#include "common/testserver.h"
#include "core/baglantiac.h"
#include "core/oturum.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridview.h"
#include "platform/grid/picturelistview.h"
#include "platform/widgets/gifanimator.h"
#include "platform/widgets/marqueelabel.h"
#include "platform/widgets/picturebox.h"
#include "platform/widgets/picturemarquee.h"
#include "platform/widgets/wholenumberspinbox.h"
#include "remote/servermethods1client.h"
#include "server/database.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The methods of the server's call log, in order, from line `ilk` on.
QStringList cagrilar(const TestServer &s, int ilk = 0)
{
    QStringList out;
    const QStringList satirlar = s.log().split(u'\n');
    for (int i = ilk; i < satirlar.size(); ++i) {
        const QString ad = satirlar[i].section(u' ', 0, 0);
        if (!ad.isEmpty())
            out << ad.section(u'/', -1);
    }
    return out;
}

int logSatiri(const TestServer &s)
{
    return int(s.log().split(u'\n').size()) - 1;
}

} // namespace

class tst_Vitrin : public QObject
{
    Q_OBJECT

    TestServer m_sunucu;

    std::unique_ptr<TForm1> pencere(const QString &istasyon, const QString &adi, const QString &sifre)
    {
        auto w = girisliPencere(m_sunucu, istasyon, adi, sifre);
        if (w)
            w->show();
        return w;
    }

    static QString baslik(TForm1 *w, const QString &sayfa)
    {
        auto *t = w->findChild<QTabWidget *>(u"sPageControl1"_s);
        return t->tabText(t->indexOf(w->findChild<QWidget *>(sayfa)));
    }

    static bool bekle(TForm1 *w)
    {
        return QTest::qWaitFor([w] { return !w->sunucuBekleniyor(); }, 30000);
    }

    // The server's own figures for the session's customer.
    QStringList sunucuSayaclari(TForm1 *w)
    {
        auto c = w->oturum()->baglanti();
        if (!BaglantiAc(*c, false))
            return {};
        TServerMethods1Client istemci(c.get());
        std::unique_ptr<ClientDataSet> ds = istemci.BalonGetir(w->oturum()->kopya());
        return ds ? BalonBasliklari(*ds) : QStringList();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        QVERIFY2(m_sunucu.start(), qPrintable(m_sunucu.errorString()));
    }

    void cleanup()
    {
        clearDialogAnswers();
        setBaglantiBekleme({});
    }

    // The start-up task: the steps in order at the server, the marquee, banners and counters, the
    // advert count, and the advert window once with "1 / 3", paged by keys, stopping at the ends.
    void baslangic_adimlarSayaclarVeReklamlar()
    {
        auto w = pencere(u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const int ilk = logSatiri(m_sunucu);

        struct Gozlem {
            int acilan = 0;
            QStringList sayfalar;
            QString baslik;
            bool resim = false;
        };
        auto g = std::make_shared<Gozlem>();
        auto reklam = whenModal<Tacilisreklam>(
            [g](Tacilisreklam *r) {
                ++g->acilan;
                auto sayfa = [r] { return r->Label2->text(); };
                auto yuklu = [r] { return QTest::qWaitFor([r] { return !r->yukleniyor(); }, 20000); };
                if (!yuklu())
                    return r->reject();
                g->sayfalar << sayfa();
                g->baslik = r->Label1->text();
                g->resim = r->cxImage1->hasPicture();
                resimKaydet(r, u"advert-window.png"_s);
                QTest::keyClick(r, Qt::Key_Left);   // first: nothing
                g->sayfalar << sayfa();
                for (int i = 0; i < 3; ++i) {
                    QTest::keyClick(r, Qt::Key_Right);
                    // A second arrow while loading is refused.
                    QTest::keyClick(r, Qt::Key_Right);
                    yuklu();
                    g->sayfalar << sayfa();
                }
                QTest::keyClick(r, Qt::Key_Left);
                yuklu();
                g->sayfalar << sayfa();
                QTest::keyClick(r, Qt::Key_Escape);
            },
            30000);
        bool bitti = false;
        BaslangicGoreviniBaslat(w.get(), baslangicAdimlari(), [&] { bitti = true; });
        QTRY_VERIFY_WITH_TIMEOUT(bitti, 60000);
        QVERIFY(*reklam);

        // The steps in their order, each once, before any advert was asked for.
        const QStringList beklenen{u"KayanYaziGetir"_s, u"BannerResimVer"_s, u"BannerResimVer2"_s,
                                   u"BannerResimVer3"_s, u"AcilisReklamAdet"_s, u"BalonGetir"_s};
        QStringList adimlar;
        for (const QString &c : cagrilar(m_sunucu, ilk))
            if (beklenen.contains(c) && adimlar.size() < beklenen.size())
                adimlar << c;
        QCOMPARE(adimlar, beklenen);

        // The advert window: opened once, on 1 of 3, and kept in bounds by the arrow keys.
        QCOMPARE(g->acilan, 1);
        QCOMPARE(g->sayfalar,
                 (QStringList{u"1 / 3"_s, u"1 / 3"_s, u"2 / 3"_s, u"3 / 3"_s, u"3 / 3"_s, u"2 / 3"_s}));
        QCOMPARE(g->baslik, u"Triger Seti Fırsatı"_s);
        QVERIFY(g->resim);
        QCOMPARE(w->_acilisadet, 3);
        QVERIFY(w->_acilisgoruldu);

        // Counters from BalonGetir; the announcements' count first came from the advert count and
        // was then written by BalonYaz.
        const QStringList sayaclar = sunucuSayaclari(w.get());
        QCOMPARE(sayaclar.size(), 5);
        QCOMPARE(baslik(w.get(), u"ssepet"_s), sayaclar[0]);
        QCOMPARE(baslik(w.get(), u"syeniler"_s), sayaclar[1]);
        QCOMPARE(baslik(w.get(), u"skampanyali"_s), sayaclar[2]);
        QCOMPARE(baslik(w.get(), u"sTabSheetduyuru"_s), sayaclar[3]);
        QCOMPARE(baslik(w.get(), u"sTabbakiyeler"_s), sayaclar[4]);
        QVERIFY(sayaclar[1].endsWith(u"=Yeni Stoklar"_s) && !sayaclar[1].startsWith(u'0'));

        // The marquee: one item, HTML drawn, no tags in what is shown; running.
        auto *kayan = w->findChild<MarqueeLabel *>(u"kayanyazi"_s);
        QCOMPARE(kayan->itemCount(), 1);
        QVERIFY(kayan->itemText(0).contains(u"<b>"_s));
        QVERIFY(!kayan->itemPlainText(0).contains(u'<'));
        QVERIFY(kayan->itemPlainText(0).startsWith(u"Telmora Otomotiv B2B sistemine hoş geldiniz."_s));
        QVERIFY(kayan->isRunning());

        // The banners: the header animation, the strip as high as its picture with several frames,
        // the bottom picture marquee shown with the panel 40 pixels higher.
        auto *ust = w->findChild<GifAnimator *>(u"RxGIFAnimator1"_s);
        QCOMPARE(ust->pictureSize(), QSize(409, 100));
        QVERIFY(ust->frameCount() > 1);
        auto *serit = w->findChild<GifAnimator *>(u"RxGIFAnimator2"_s);
        QVERIFY(serit->frameCount() > 1);
        QVERIFY(serit->pictureSize().height() > 0);
        QCOMPARE(serit->height(), serit->pictureSize().height());
        auto *alt = w->findChild<PictureMarquee *>(u"RealTimeMarquee1"_s);
        QVERIFY(alt->isVisible());
        QVERIFY(alt->isRunning());
        QVERIFY(alt->height() > 0);
        QCOMPARE(w->findChild<QWidget *>(u"Panel5"_s)->height(), alt->height() + 40);

        // Three seconds later the strip shows another frame and the marquee has moved; the header
        // animation (1.5 s a round) has turned meanwhile.
        QSignalSpy baslikKareleri(ust, &GifAnimator::frameChanged);
        const QImage serit1 = serit->grab().toImage();
        const QImage kayan1 = kayan->grab().toImage();
        resimKaydet(w.get(), u"mainwindow-startup-1.png"_s);
        QTest::qWait(3000);
        resimKaydet(w.get(), u"mainwindow-startup-2.png"_s);
        QVERIFY(serit->grab().toImage() != serit1);
        QVERIFY(kayan->grab().toImage() != kayan1);
        QVERIFY(baslikKareleri.size() > 1);

        // Once per run: the continuation does not open the adverts again.
        auto ikinci = whenModalWidget(u"advert window"_s, [](QWidget *m) {
            m->close();
            return true;
        }, 1500, OnTimeout::GiveUp);
        baslangicSonu(w.get());
        QTest::qWait(1600);
        QVERIFY(!*ikinci);
    }

    // A click on an advert's picture with an action closes the window and then starts that search;
    // a blank action closes without one.
    void reklam_resimTiklamasiAramaBaslatir()
    {
        auto w = pencere(u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s);
        QVERIFY(w);
        auto *stokListesi = w->stokListesi();
        QSignalSpy aramaBitti(stokListesi, &StokListesiSekmesi::AramaBitti);
        w->_acilisadet = 3;
        bool pencereVarken = true;
        auto reklam = whenModal<Tacilisreklam>(
            [&pencereVarken, stokListesi](Tacilisreklam *r) {
                QTest::qWaitFor([r] { return !r->yukleniyor(); }, 20000);
                QCOMPARE(r->arama(), u"TRIGER SETI"_s);
                QObject::connect(stokListesi, &StokListesiSekmesi::AramaBasladi, r, [&pencereVarken] {
                    pencereVarken = true;
                });
                pencereVarken = false;
                QTest::mouseClick(r->cxImage1, Qt::LeftButton);
            },
            30000);
        baslangicSonu(w.get());
        QVERIFY(*reklam);
        QVERIFY(aramaBitti.wait(30000));
        QVERIFY(!pencereVarken);   // the search started after the window was gone
        QCOMPARE(w->findChild<QLineEdit *>(u"araedit"_s)->text(), u"TRIGER SETI"_s);
        QCOMPARE(baslik(w.get(), u"sstoklistesi"_s), QString::number(w->stok()->rowCount()) + u"=Stok Listesi"_s);

        // The third advert has no action: a click closes the window, nothing else happens.
        Tacilisreklam r(w->oturum(), w.get());
        r.Ac();
        QTRY_VERIFY_WITH_TIMEOUT(!r.yukleniyor(), 20000);
        r.Button2Click();
        QTRY_VERIFY_WITH_TIMEOUT(!r.yukleniyor(), 20000);
        r.Button2Click();
        QTRY_VERIFY_WITH_TIMEOUT(!r.yukleniyor(), 20000);
        QCOMPARE(r.sirasi(), 3);
        QCOMPARE(r.arama(), QString());
        r.show();
        QTest::mouseClick(r.cxImage1, Qt::LeftButton);
        QCOMPARE(r.result(), int(QDialog::Rejected));
    }

    // An advert without a picture in the middle: the page still moves to it (empty, no action) and
    // on past it, both ways.
    void reklam_resimsizReklamAtlanmaz()
    {
        auto w = pencere(u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s);
        QVERIFY(w);
        const char *ikinci = "(SELECT sirano FROM duyuru WHERE acilis = 1 ORDER BY sira, sirano LIMIT 1 OFFSET 1)";
        {
            telmora::server::Database db(m_sunucu.databasePath());
            db.execScript(QByteArray("CREATE TABLE reklam_yedek AS SELECT sirano, resim FROM duyuru WHERE sirano = ")
                              .append(ikinci)
                              .append("; UPDATE duyuru SET resim = NULL WHERE sirano = (SELECT sirano FROM reklam_yedek);")
                              .constData());
        }
        const auto geriKoy = qScopeGuard([this] {
            telmora::server::Database db(m_sunucu.databasePath());
            db.execScript("UPDATE duyuru SET resim = (SELECT resim FROM reklam_yedek) "
                          "WHERE sirano = (SELECT sirano FROM reklam_yedek); DROP TABLE reklam_yedek;");
        });

        Tacilisreklam r(w->oturum(), w.get());
        r.show();
        r.Ac();
        const auto sayfa = [&r](int beklenen) {
            return QTest::qWaitFor([&] { return !r.yukleniyor(); }, 20000) && r.sirasi() == beklenen;
        };
        QVERIFY(sayfa(1));
        QVERIFY(r.cxImage1->hasPicture());
        QVERIFY(!r.arama().isEmpty());

        QTest::keyClick(&r, Qt::Key_Right);
        QVERIFY(sayfa(2));
        QCOMPARE(r.Label2->text(), u"2 / 3"_s);
        QVERIFY(!r.cxImage1->hasPicture());
        QCOMPARE(r.Label1->text(), QString());
        QCOMPARE(r.arama(), QString());
        resimKaydet(&r, u"advert-window-empty.png"_s);
        // A click on the empty page acts on nothing of the advert before it.
        QTest::mouseClick(r.cxImage1, Qt::LeftButton);
        QCOMPARE(r.result(), int(QDialog::Rejected));
        r.show();

        QTest::keyClick(&r, Qt::Key_Right);
        QVERIFY(sayfa(3));
        QCOMPARE(r.Label2->text(), u"3 / 3"_s);
        QVERIFY(r.cxImage1->hasPicture());

        QTest::keyClick(&r, Qt::Key_Left);
        QVERIFY(sayfa(2));
        QTest::keyClick(&r, Qt::Key_Left);
        QVERIFY(sayfa(1));
        QCOMPARE(r.Label2->text(), u"1 / 3"_s);
        QVERIFY(r.cxImage1->hasPicture());
    }

    // The counters step asks for the customer worked for when it runs: a customer chosen after
    // the start-up task began gets its own counts, not the previous one's.
    void balon_baslangictanSonraSecilenCari()
    {
        auto w = pencere(u"DEMO-YONETICI"_s, u"YONETICI"_s, u"YONETICI1"_s);
        QVERIFY(w);
        w->_acilisgoruldu = true;
        w->sbilgi().FCARINO = 1;
        w->oturum()->cariSecildi();
        QVERIFY(bekle(w.get()));
        const QStringList bir = sunucuSayaclari(w.get());
        QList<BaslangicAdimi> adimlar{{u"cariSec"_s, [](BaslangicBaglami &b) {
                                           b.arayuzde([](TForm1 *f) {
                                               f->sbilgi().FCARINO = 2;
                                               f->oturum()->cariSecildi();
                                           });
                                       }}};
        for (const BaslangicAdimi &a : baslangicAdimlari())
            if (a.ad == u"BalonYaz"_s)
                adimlar << a;
        QCOMPARE(adimlar.size(), 2);
        bool bitti = false;
        BaslangicGoreviniBaslat(w.get(), adimlar, [&] { bitti = true; });
        QTRY_VERIFY_WITH_TIMEOUT(bitti, 30000);
        QVERIFY(bekle(w.get()));
        const QStringList iki = sunucuSayaclari(w.get());
        QCOMPARE(iki.size(), 5);
        QVERIFY2(bir.value(4) != iki.value(4), qPrintable(iki.value(4)));   // the two customers differ
        QCOMPARE(baslik(w.get(), u"sTabbakiyeler"_s), iki[4]);
    }

    // Closing the advert window while an advert loads: the load ends without touching it.
    void reklam_yuklenirkenKapatmaGuvenli()
    {
        auto w = pencere(u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s);
        QVERIFY(w);
        auto r = std::make_unique<Tacilisreklam>(w->oturum(), w.get());
        r->Ac();
        QVERIFY(r->yukleniyor());
        QVERIFY(!r->REsimGoster(2));   // one load at a time
        r.reset();
        QTest::qWait(1500);   // the task ends; nothing to reach
        QVERIFY(w->isVisible());
    }

    // New items: loaded on showing, the caption counts them, a double-click reaches the line
    // dialog; a second showing loads again.
    void yeniler_yuklemeBaslikVeSatirDiyalogu()
    {
        auto w = pencere(u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s);
        QVERIFY(w);
        auto *sekmeler = w->findChild<QTabWidget *>(u"sPageControl1"_s);
        auto *yeni = w->findChild<YenilerSekmesi *>();
        QSignalSpy yuklendi(yeni, &KatalogSekmesi::Yuklendi);
        sekmeler->setCurrentWidget(yeni);
        QVERIFY(yuklendi.wait(30000));
        QVERIFY(yuklendi.last().first().toBool());
        const int n = w->YENILER()->rowCount();
        QVERIFY(n > 0);
        QCOMPARE(baslik(w.get(), u"syeniler"_s), QString::number(n) + u"=Yeni Stoklar"_s);
        QCOMPARE(yeni->cxGrid6()->rowCount(), n);
        QCOMPARE(yeni->cxGrid6()->footerText(u"cxGridDBColumn1"_s), QString::number(n));
        QVERIFY(yeni->cxGrid6()->isColumnVisible(u"cxGridDBTableView5KAMPFIYAT"_s));
        QVERIFY(!yeni->cxGrid6()->isColumnVisible(u"cxGridDBColumn19"_s));   // KALAN: salespeople only
        resimKaydet(w.get(), u"tab-new-items.png"_s);

        // Shown again: loaded again.
        sekmeler->setCurrentIndex(0);
        sekmeler->setCurrentWidget(yeni);
        QVERIFY(yuklendi.wait(30000));
        QCOMPARE(yuklendi.size(), 2);

        // A double-click on a row opens the basket line dialog for that stock.
        const int satir = 0;
        const QString ad = w->YENILER()->value(satir, w->YENILER()->fieldIndex(u"ADI"_s)).toString();
        QString diyalogBasligi, diyalogAdi;
        auto diyalog = whenModal<Tstokayarinti>([&](Tstokayarinti *d) {
            diyalogBasligi = d->windowTitle();
            for (QLabel *l : d->findChildren<QLabel *>())
                if (l->text() == ad)
                    diyalogAdi = ad;
            d->reject();
        });
        QTableView *tablo = yeni->cxGrid6()->tableView();
        const int gorunen = yeni->cxGrid6()->shownRows().indexOf(satir);
        const QModelIndex hucre = tablo->model()->index(gorunen, tablo->columnAt(tablo->viewport()->width() / 4));
        QTest::mouseClick(tablo->viewport(), Qt::LeftButton, {}, tablo->visualRect(hucre).center());
        QTest::mouseDClick(tablo->viewport(), Qt::LeftButton, {}, tablo->visualRect(hucre).center());
        QTRY_VERIFY_WITH_TIMEOUT(*diyalog, 30000);
        QVERIFY(bekle(w.get()));
        QVERIFY(!diyalogBasligi.isEmpty());
        QCOMPARE(diyalogAdi, ad);
    }

    // Campaign items: KampanyaliVer2 gets the customer type in `satici`; the caption says
    // "=Kampanyalı"; a stock already in the basket opens its line for change.
    void kampanyali_baslikVeSepettekiSatir()
    {
        auto w = pencere(u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s);
        QVERIFY(w);
        auto *sekmeler = w->findChild<QTabWidget *>(u"sPageControl1"_s);
        auto *kamp = w->findChild<KampanyaliSekmesi *>();
        QSignalSpy yuklendi(kamp, &KatalogSekmesi::Yuklendi);
        sekmeler->setCurrentWidget(kamp);
        QVERIFY(yuklendi.wait(30000));
        const int n = w->kampstok()->rowCount();
        QVERIFY(n > 0);
        QCOMPARE(baslik(w.get(), u"skampanyali"_s), QString::number(n) + u"=Kampanyalı"_s);
        QCOMPARE(kamp->cxkampanyali()->column(u"cxGridDBColumn52"_s).caption, u"Kampanyalı Fiyatı"_s);
        resimKaydet(w.get(), u"tab-campaign-items.png"_s);

        // Put the first stock into the basket, then double-click it again: the change dialog.
        auto ekle = whenModal<Tstokayarinti>([](Tstokayarinti *d) {
            d->adet->setValue(2);
            d->ParcaliTus1->click();
        });
        kamp->cxkampanyali()->setFocusedRow(0);
        kamp->CiftTiklama();
        QTRY_VERIFY_WITH_TIMEOUT(*ekle, 30000);
        QVERIFY(bekle(w.get()));
        QString ikinciBaslik;
        auto degistir = whenModal<Tstokayarinti>([&](Tstokayarinti *d) {
            ikinciBaslik = d->windowTitle();
            d->reject();
        });
        kamp->cxkampanyali()->setFocusedRow(0);
        QTest::keyClick(kamp->cxkampanyali()->tableView(), Qt::Key_Return);   // Enter does the same
        QTRY_VERIFY_WITH_TIMEOUT(*degistir, 30000);
        QVERIFY(bekle(w.get()));
        QCOMPARE(ikinciBaslik, u"Sepet Satırını Değiştir"_s);
    }

    // A dealer (type 4): no campaign tab, no campaign columns, and "#KAMPANYA#" does nothing.
    void bayi_kampanyaGorunmez()
    {
        auto w = pencere(u"DEMO-BAYI"_s, u"BAYI"_s, u"BAYI1"_s);
        QVERIFY(w);
        QCOMPARE(w->sbilgi().FMusteriTipi, 4);
        auto *sekmeler = w->findChild<QTabWidget *>(u"sPageControl1"_s);
        QVERIFY(!sekmeler->isTabVisible(sekmeler->indexOf(w->findChild<QWidget *>(u"skampanyali"_s))));
        auto *yeni = w->findChild<YenilerSekmesi *>();
        QSignalSpy yuklendi(yeni, &KatalogSekmesi::Yuklendi);
        sekmeler->setCurrentWidget(yeni);
        QVERIFY(yuklendi.wait(30000));
        for (const QString &k : {u"cxGridDBTableView5K"_s, u"cxGridDBTableView5KAMPFIYAT"_s}) {
            QVERIFY(!yeni->cxGrid6()->isColumnVisible(k));
            QVERIFY(!yeni->cxGrid6()->isColumnListed(k));
        }
        resimKaydet(w.get(), u"tab-new-items-dealer.png"_s);
        w->DuyuruEylemi(u"#KAMPANYA#"_s);
        QCOMPARE(sekmeler->currentWidget(), yeni);
    }

    // Announcements: four rows with pictures, in order; double-clicks act on their texts.
    void duyurular_satirlarVeEylemler()
    {
        auto w = pencere(u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s);
        QVERIFY(w);
        auto *sekmeler = w->findChild<QTabWidget *>(u"sPageControl1"_s);
        auto *duyuru = w->findChild<DuyurularSekmesi *>();
        QSignalSpy yuklendi(duyuru, &DuyurularSekmesi::Yuklendi);
        const QString onceki = baslik(w.get(), u"sTabSheetduyuru"_s);
        sekmeler->setCurrentWidget(duyuru);
        QVERIFY(yuklendi.wait(30000));
        QVERIFY(yuklendi.last().first().toBool());
        PictureListView *liste = duyuru->cxGridduyuru;
        QCOMPARE(liste->rowCount(), 4);
        QCOMPARE(liste->rowHeight(), 405);
        QCOMPARE(baslik(w.get(), u"sTabSheetduyuru"_s), onceki);   // this load writes no caption
        const QString arama = u"cxGridduyuruBandedDuyuruarama"_s;
        QStringList eylemler;
        for (int r = 0; r < 4; ++r) {
            QVERIFY(liste->hasPicture(r));
            eylemler << liste->text(r, arama);
        }
        QCOMPARE(eylemler, (QStringList{u"#KAMPANYA#"_s, u"#YENİ#"_s, u"FREN BALATASI"_s, QString()}));
        resimKaydet(w.get(), u"tab-announcements.png"_s);

        auto ciftTikla = [liste](int r) {
            liste->setCurrentIndex(liste->model()->index(r, 0));
            const QRect hucre = liste->visualRect(liste->model()->index(r, 0));
            QTest::mouseDClick(liste->viewport(), Qt::LeftButton, {}, hucre.center());
        };
        ciftTikla(0);
        QCOMPARE(sekmeler->currentWidget(), w->findChild<QWidget *>(u"skampanyali"_s));
        QVERIFY(bekle(w.get()));
        sekmeler->setCurrentWidget(duyuru);
        QVERIFY(yuklendi.wait(30000));
        ciftTikla(1);
        QCOMPARE(sekmeler->currentWidget(), w->findChild<QWidget *>(u"syeniler"_s));
        QVERIFY(bekle(w.get()));
        sekmeler->setCurrentWidget(duyuru);
        QVERIFY(yuklendi.wait(30000));
        ciftTikla(3);   // no action
        QCOMPARE(sekmeler->currentWidget(), duyuru);
        QSignalSpy aramaBitti(w->stokListesi(), &StokListesiSekmesi::AramaBitti);
        liste->setCurrentIndex(liste->model()->index(2, 0));
        QTest::keyClick(liste, Qt::Key_Return);   // Enter acts as a double-click
        QVERIFY(aramaBitti.wait(30000));
        QCOMPARE(w->findChild<QLineEdit *>(u"araedit"_s)->text(), u"FREN BALATASI"_s);
        QCOMPARE(sekmeler->currentWidget(), w->stokListesi());

        // The tag surrounded by blanks is a search text, not the tag.
        w->DuyuruEylemi(u" #KAMPANYA# "_s);
        QVERIFY(aramaBitti.wait(30000));
        QCOMPARE(sekmeler->currentWidget(), w->stokListesi());
        QCOMPARE(w->findChild<QLineEdit *>(u"araedit"_s)->text(), u" #KAMPANYA# "_s);
    }

    // The server gone: a tab load shows the connection message once and keeps its rows.
    void yeniler_sunucuYokSatirlarKalir()
    {
        auto w = pencere(u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s);
        QVERIFY(w);
        auto *sekmeler = w->findChild<QTabWidget *>(u"sPageControl1"_s);
        auto *yeni = w->findChild<YenilerSekmesi *>();
        QSignalSpy yuklendi(yeni, &KatalogSekmesi::Yuklendi);
        sekmeler->setCurrentWidget(yeni);
        QVERIFY(yuklendi.wait(30000));
        const int n = w->YENILER()->rowCount();
        const QString b = baslik(w.get(), u"syeniler"_s);
        sekmeler->setCurrentIndex(0);
        setBaglantiBekleme([](int) {});
        w->bagc().setPort(TestServer::freePort());
        auto mesaj = answerNextDialog(u"Tamam"_s, 20000);
        sekmeler->setCurrentWidget(yeni);
        QVERIFY2(waitForAnswer(mesaj, 30000), qPrintable(mesaj->error));
        QCOMPARE(mesaj->text, u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"_s);
        QCOMPARE(w->YENILER()->rowCount(), n);
        QCOMPARE(baslik(w.get(), u"syeniler"_s), b);
        QVERIFY(yeni->cxGrid6()->isEnabled());
        QVERIFY(!w->findChild<QWidget *>(u"gifyeniler"_s)->isVisible());
    }

    // The counters step after the basket has loaded: the basket's caption keeps counting the rows
    // shown, even when the server's count taken by the step differs; the other captions come from it.
    void balon_sepetYukluykenBasligiSatirlardan()
    {
        auto w = pencere(u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s);
        QVERIFY(w);
        w->findChild<QTabWidget *>(u"sPageControl1"_s)->setCurrentWidget(w->sepetSekmesi());
        QTRY_VERIFY_WITH_TIMEOUT(w->sepet()->isActive() && !w->sunucuBekleniyor(), 30000);
        const int satir = w->sepet()->rowCount();
        QVERIFY(satir > 0);
        QCOMPARE(baslik(w.get(), u"ssepet"_s), QString::number(satir) + u"=Sepet"_s);
        {
            auto c = w->oturum()->baglanti();
            QVERIFY(BaglantiAc(*c, false));
            TServerMethods1Client istemci(c.get());
            istemci.SepetHepsiniSil(w->oturum()->kopya());
        }
        const QStringList sayaclar = sunucuSayaclari(w.get());
        QCOMPARE(sayaclar.value(0), u"0=Sepet"_s);

        QList<BaslangicAdimi> adimlar;
        for (const BaslangicAdimi &a : baslangicAdimlari())
            if (a.ad == u"BalonYaz"_s)
                adimlar << a;
        QCOMPARE(adimlar.size(), 1);
        bool bitti = false;
        BaslangicGoreviniBaslat(w.get(), adimlar, [&] { bitti = true; });
        QTRY_VERIFY_WITH_TIMEOUT(bitti, 30000);
        QCOMPARE(baslik(w.get(), u"ssepet"_s), QString::number(satir) + u"=Sepet"_s);
        QCOMPARE(baslik(w.get(), u"syeniler"_s), sayaclar[1]);
        QCOMPARE(baslik(w.get(), u"sTabbakiyeler"_s), sayaclar[4]);
    }
};

QTEST_MAIN(tst_Vitrin)
#include "tst_vitrin.moc"
