// The order road end to end: stock search, the basket line dialog, the basket tab and the order,
// on the real tab pages against the real server with a demo database.
#include "app/tform1.h"
#include "core/baglantiac.h"
#include "basket/onaysip.h"
#include "basket/secenekgrubu.h"
#include "basket/sepetsekmesi.h"
#include "catalogue/stokayarinti.h"
#include "catalogue/stokayarintiislem.h"
#include "catalogue/stoklistesisekmesi.h"
#include "common/modaldialogs.h"
#include "common/demogiris.h"
#include "common/testserver.h"
#include "common/xlsreadback.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/picturebox.h"
#include "platform/widgets/upperlineedit.h"
#include "platform/widgets/wholenumberspinbox.h"
#include "remote/baglantiu.h"
#include "remote/connection.h"
#include "remote/servermethods1client.h"
#include "server/database.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;
using telmora::server::Database;
using telmora::server::Statement;
using telmora::server::queryInt;

namespace {
// Exact text of the connection-error message box; arama_sunucuYokListeyiBosaltir compares the
// dialog it answers against it, together with the title "Hata".
const QString baglantiHatasi = u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"_s;

// The main window with its parts under the names the tests use; no sign-in, the session record
// is filled from the demo account.
struct AnaPencere : TForm1 {
    // Member initializers run after the TForm1 base constructor, so each lookup finds a child the
    // window has already built; a child with a different object name leaves the pointer null.
    UpperLineEdit *araedit = findChild<UpperLineEdit *>(u"araedit"_s);
    QToolButton *SpeedButton2 = findChild<QToolButton *>(u"SpeedButton2"_s);
    QToolButton *SpeedButton1 = findChild<QToolButton *>(u"SpeedButton1"_s);
    BusyIndicator *gifstokara = findChild<BusyIndicator *>(u"gifstokara"_s);
    QTabWidget *sPageControl1 = findChild<QTabWidget *>(u"sPageControl1"_s);
    // References and pointers to the window's own data sets and tab pages, taken once at
    // construction, so tests read the same rows the grids and tab captions are built from.
    ClientDataSet &stok = *TForm1::stok();
    ClientDataSet &sepet = *TForm1::sepet();
    DSConnection &bagc = TForm1::bagc();
    TSonucBilgisi &sbilgi = TForm1::sbilgi();
    StokListesiSekmesi *stokListesi = TForm1::stokListesi();
    SepetSekmesi *sepetSekmesi = TForm1::sepetSekmesi();

    // Caption of the tab page holding w; tests compare it with texts such as "3=Sepet", where the
    // number is the row count of that page's data set.
    QString sekmeBasligi(QWidget *w) const { return sPageControl1->tabText(sPageControl1->indexOf(w)); }
};

// Types text key by key, Turkish letters included.
void yaz(QWidget *w, const QString &metin)
{
    // Each character goes as its own key event carrying only text (Key_unknown), so the edit's key
    // handling sees every letter; setText would skip it. This is how "balatası" is checked to come
    // out as "BALATASI".
    for (QChar c : metin)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Column index of a field by name; tests that cannot be sure a column exists check the result with
// ">= 0" before using it.
int alan(const ClientDataSet &ds, const char *ad)
{
    return ds.fieldIndex(QLatin1String(ad));
}
} // namespace

// QtTest runs the private slots in declaration order, and all of them share one window, one server
// and the customer's server-side basket, so each test starts from the basket and stock list the
// earlier ones left behind.
class tst_OrderRoad : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Runs after every test, so a failed test cannot leave queued dialog answers, a retry hook or
    // the unreachable port behind for the next one.
    void cleanup();

    void arama_basligiVeSatirlar();
    void arama_eslesmeYok();
    void arama_sunucuYokListeyiBosaltir();
    void temizle_aramaSurerkenEtkisiz();
    // Adds the first basket line with quantity 4; ayniStok_sepetSatiriniDegistirir relies on that
    // line and quantity.
    void satirEkle_tutarVeTuslar();
    void ayniStok_sepetSatiriniDegistirir();
    void vazgec_hicbirSeyGondermez();
    // Expects three basket lines: the one added earlier plus two it adds itself; it deletes one,
    // which leaves two.
    void sepet_secimToplamlarVeSil();
    void sepet_kargoFirmaKurali();
    void gonder_uyarilar();
    // Adds one more line to get back to three, then orders two of them.
    void gonder_onayliSiparis();
    void sepet_excelKaydet();
    void ekranGoruntuleri();

private:
    bool ara(const QString &yazi);
    bool bekle();
    bool satirEkle(int satir, int miktar);
    int stokSatiri(bool resimli, bool kampanyali);
    void sepetiBosalt();
    void sepetSekmesiniGoster();
    QList<qint64> sunucuSepetStoklari();

    // Started once in initTestCase; its database file is also opened directly to check what the
    // client really stored.
    TestServer m_sunucu;
    // Created only after the server is running, so it can be pointed at the server's host and port
    // before signing in.
    std::unique_ptr<AnaPencere> w;
};

void tst_OrderRoad::initTestCase()
{
    // Turkish default locale, so the QLocale() used by the tests and by the window format amounts
    // the same way, with a decimal comma as in "0,00".
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QVERIFY2(m_sunucu.start(), qPrintable(m_sunucu.errorString()));
    w = std::make_unique<AnaPencere>();
    w->bagc.setHostName(m_sunucu.host());
    w->bagc.setPort(m_sunucu.port());
    QString hata;
    // The session record sbilgi is filled from the demo account over the connection; on failure
    // hata carries the reason into the test output.
    QVERIFY2(demoGirisi(w->bagc, w->sbilgi, u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s, &hata), qPrintable(hata));
    w->resize(1300, 800);
    w->show();
    // Focus and key events in the tests only take effect once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Clears whatever basket a previous run left on the server, so the basket counts checked later
    // start from zero.
    sepetiBosalt();
}

void tst_OrderRoad::cleanup()
{
    clearDialogAnswers();
    // Removes the retry-wait hook installed by arama_sunucuYokListeyiBosaltir.
    setBaglantiBekleme({});
    // Points the connection back at the test server after a test that switched it to an unused
    // port.
    w->bagc.setPort(m_sunucu.port());
}

// Until no window waits for the server any more.
bool tst_OrderRoad::bekle()
{
    // Polls for up to 30 s while processing events; the result is checked again so that a timeout
    // returns false instead of passing.
    QTest::qWaitFor([this] { return !w->sunucuBekleniyor(); }, 30000);
    return !w->sunucuBekleniyor();
}

// A line added the way a user adds it: the row's dialog, the quantity, "Sipariş ekle".
bool tst_OrderRoad::satirEkle(int satir, int miktar)
{
    // The handler is registered before the row is opened, so it is in place when the modal dialog
    // appears; the returned flag becomes true once it has run.
    auto ekle = whenModal<Tstokayarinti>([miktar](Tstokayarinti *d) {
        d->adet->setValue(miktar);
        d->ParcaliTus1->click();
    });
    // Focus the row first: the double-click handler works on the focused row, not on a row it is
    // given.
    w->stokListesi->cxGrid1->setFocusedRow(satir);
    w->stokListesi->cxGrid1DBTableView1DblClick();
    QTest::qWaitFor([&] { return *ekle; }, 20000);
    // The dialog closing is not enough; bekle also waits for the server round trip that stores the
    // line.
    return *ekle && bekle();
}

bool tst_OrderRoad::ara(const QString &yazi)
{
    // The spy exists before Enter is pressed, so even a fast AramaBitti is caught; its first
    // argument is the success flag returned here.
    QSignalSpy bitti(w->stokListesi, &StokListesiSekmesi::AramaBitti);
    w->araedit->setText(yazi);
    w->araedit->setFocus();
    QTest::keyClick(w->araedit, Qt::Key_Return);
    if (!bitti.wait(30000))
        return false;
    return bitti.first().first().toBool();
}

// Index of the first stock row whose RESIM==1 matches resimli and whose K>0 matches kampanyali, or
// -1. Example: (true, false) gives a row with a picture and no campaign, the one whose dialog
// shows "Fiyat:".
int tst_OrderRoad::stokSatiri(bool resimli, bool kampanyali)
{
    const ClientDataSet &s = w->stok;
    for (int r = 0; r < s.rowCount(); ++r)
        if ((s.doubleValue(r, alan(s, "RESIM")) == 1) == resimli && (s.doubleValue(r, alan(s, "K")) > 0) == kampanyali)
            return r;
    return -1;
}

void tst_OrderRoad::sepetiBosalt()
{
    // Empties the basket straight through the server method, outside the basket tab. The call
    // takes ownership of its session record, so it gets a copy and the window keeps its own
    // sbilgi.
    w->bagc.open();
    TServerMethods1Client istemci(&w->bagc);
    auto kopya = std::make_unique<TSonucBilgisi>();
    kopya->Kopyala(w->sbilgi);
    istemci.SepetHepsiniSil(std::move(kopya));
    w->bagc.close();
}

QList<qint64> tst_OrderRoad::sunucuSepetStoklari()
{
    // Reads the sepet table from the database file, not from the client, and sorts by stokno so
    // the result can be compared with lists regardless of insertion order.
    Database db(m_sunucu.databasePath());
    Statement st(db, "SELECT stokno FROM sepet WHERE carino = ? ORDER BY stokno");
    st.bind(1, w->sbilgi.FCARINO);
    QList<qint64> l;
    while (st.step())
        l << st.int64(0);
    return l;
}

void tst_OrderRoad::sepetSekmesiniGoster()
{
    // Going through the stock list first makes the change to the basket tab happen even when that
    // tab is already current; setting the current widget to itself does nothing.
    w->sPageControl1->setCurrentWidget(w->stokListesi);
    w->sPageControl1->setCurrentWidget(w->sepetSekmesi);
    // The tab starts a server load when it is shown; it is finished once no window waits for the
    // server.
    QVERIFY(bekle());
}

void tst_OrderRoad::arama_basligiVeSatirlar()
{
    // Typed Turkish letters are folded; the box shows upper case.
    w->araedit->clear();
    w->araedit->setFocus();
    // Lower-case input including the dotless ı; the edit is expected to show it upper-cased as
    // "BALATASI".
    yaz(w->araedit, u"balatası"_s);
    QCOMPARE(w->araedit->text(), u"BALATASI"_s);

    QSignalSpy bitti(w->stokListesi, &StokListesiSekmesi::AramaBitti);
    QTest::keyClick(w->araedit, Qt::Key_Return);
    // Checked right after Enter, before the result arrives: the edit is locked and the busy
    // indicator shows, but the grid stays usable.
    QVERIFY(!w->araedit->isEnabled());
    QVERIFY(w->gifstokara->isVisible());
    QVERIFY(w->stokListesi->cxGrid1->isEnabled());
    QVERIFY(bitti.wait(30000));
    QVERIFY(bitti.first().first().toBool());

    const int n = w->stok.rowCount();
    QVERIFY(n > 0);
    QCOMPARE(w->sekmeBasligi(w->stokListesi), QString::number(n) + u"=Stok Listesi"_s);
    QCOMPARE(w->stokListesi->cxGrid1->rowCount(), n);
    QVERIFY(w->araedit->isEnabled());
    QVERIFY(!w->gifstokara->isVisible());
    // After a search the whole search text is selected, so typing replaces it.
    QCOMPARE(w->araedit->selectedText(), u"BALATASI"_s);
    QVERIFY(alan(w->stok, "IND1") >= 0);
    // Every name found holds the searched word.
    const int adi = alan(w->stok, "ADI");
    for (int r = 0; r < n; ++r)
        QVERIFY2(w->stok.textValue(r, adi).contains(u"BALATA"_s), qPrintable(w->stok.textValue(r, adi)));

    // The search button does the same as Enter.
    QSignalSpy ikinci(w->stokListesi, &StokListesiSekmesi::AramaBitti);
    // Setting the text does not search; only the button click starts the second search.
    w->araedit->setText(u"DEBRİYAJ SETİ"_s);
    w->SpeedButton2->click();
    QVERIFY(ikinci.wait(30000));
    QVERIFY(w->stok.rowCount() > 0);
    QCOMPARE(w->sekmeBasligi(w->stokListesi), QString::number(w->stok.rowCount()) + u"=Stok Listesi"_s);
}

void tst_OrderRoad::arama_eslesmeYok()
{
    // A search with no match still reports success; it yields zero rows and a caption with count
    // 0.
    QVERIFY(ara(u"QQZZXXWW"_s));
    QCOMPARE(w->stok.rowCount(), 0);
    QCOMPARE(w->sekmeBasligi(w->stokListesi), u"0=Stok Listesi"_s);
}

void tst_OrderRoad::arama_sunucuYokListeyiBosaltir()
{
    QVERIFY(ara(u"BALATA"_s));
    QVERIFY(w->stok.rowCount() > 0);

    int bekleme = 0;
    // The hook runs once for each wait between connection attempts and only counts them here.
    setBaglantiBekleme([&bekleme](int) { ++bekleme; });
    // An unused port makes every connection attempt fail, so the search ends in the error dialog.
    w->bagc.setPort(TestServer::freePort());
    // Queued before the search with a 30 s limit, because the dialog only comes after all retries.
    auto cevap = answerNextDialog(u"Tamam"_s, 30000);
    QVERIFY(!ara(u"BALATA"_s));
    QVERIFY2(waitForAnswer(cevap), qPrintable(cevap->error));
    QCOMPARE(cevap->text, baglantiHatasi);
    QCOMPARE(cevap->title, u"Hata"_s);
    QCOMPARE(w->stok.rowCount(), 0);
    QCOMPARE(w->stokListesi->cxGrid1->rowCount(), 0);
    // After a failed search the caption loses its count entirely, unlike the "0=Stok Listesi" of a
    // search with no match.
    QCOMPARE(w->sekmeBasligi(w->stokListesi), u"Stok Listesi"_s);
    QVERIFY(w->araedit->isEnabled());
    QCOMPARE(bekleme, 11); // a wait after each of the eleven attempts
}

void tst_OrderRoad::temizle_aramaSurerkenEtkisiz()
{
    QVERIFY(ara(u"BALATA"_s));
    // While a search runs the search and clear buttons do nothing.
    QSignalSpy bitti(w->stokListesi, &StokListesiSekmesi::AramaBitti);
    // The button click starts a new search; the clear and search clicks that follow land while it
    // runs.
    w->araedit->setText(u"FILTRE"_s);
    w->SpeedButton2->click();
    w->SpeedButton1->click();
    w->SpeedButton2->click();
    QCOMPARE(w->araedit->text(), u"FILTRE"_s);
    QVERIFY(bitti.wait(30000));
    // A short wait after the first signal, so a second search started by the later clicks would
    // have shown up in the count.
    QTest::qWait(100);
    QCOMPARE(bitti.count(), 1);
    QVERIFY(w->stok.rowCount() > 0);

    // Clearing from the basket tab empties the list, drops the count from the caption, brings the
    // stock list tab to the front and empties the search text.
    w->sPageControl1->setCurrentWidget(w->sepetSekmesi);
    w->SpeedButton1->click();
    QCOMPARE(w->stok.rowCount(), 0);
    QCOMPARE(w->sekmeBasligi(w->stokListesi), u"Stok Listesi"_s);
    QCOMPARE(w->sPageControl1->currentWidget(), w->stokListesi);
    QVERIFY(w->araedit->text().isEmpty());
}

void tst_OrderRoad::satirEkle_tutarVeTuslar()
{
    QVERIFY(ara(u"BALATA"_s));
    // A row with a picture and no campaign, so the dialog shows the plain price caption and a
    // picture.
    const int r = stokSatiri(true, false);
    QVERIFY(r >= 0);
    const ClientDataSet &s = w->stok;
    const double kdvDahil = s.doubleValue(r, alan(s, "KDVDAHIL"));
    const qint64 stokno = qint64(s.doubleValue(r, alan(s, "STOK_STOKNO")));

    // Values read inside the dialog are kept here and compared only after it closes; the shared
    // pointer lets the stored handler and the test body use the same object.
    struct Gozlem {
        QString baslik, barkod, fiyatBasligi, indirimBasligi;
        bool resim = false;
        double tutar1 = 0, tutar4 = 0, kdvli = 0;
        bool fiyattaEnterKapatmadi = false;
    };
    auto g = std::make_shared<Gozlem>();
    auto surucu = whenModal<Tstokayarinti>([g](Tstokayarinti *d) {
        g->baslik = d->windowTitle();
        g->barkod = d->barkod->text();
        g->fiyatBasligi = d->Label2->text();
        g->indirimBasligi = d->indirimoran->text();
        g->resim = d->Image1->hasPicture();
        g->kdvli = d->kdvlifiyat;
        g->tutar1 = d->geneltutar->value();
        // With 4 pieces the total must be four times the price with VAT: for 12.50 that is 50.00,
        // compared in cents with qRound64 to avoid floating-point noise.
        d->adet->setValue(4);
        g->tutar4 = d->geneltutar->value();
        // Enter in the unit price field must leave the dialog open; Enter in the quantity field
        // then closes it and adds the line.
        QTest::keyClick(d->birimfiyat, Qt::Key_Return);
        g->fiyattaEnterKapatmadi = d->isVisible();
        d->adet->setFocus();
        QTest::keyClick(d->adet, Qt::Key_Return);
    });
    w->stokListesi->cxGrid1->setFocusedRow(r);
    // The S2 action opens the same dialog as a double click on the row.
    w->stokListesi->S2->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(*surucu, 20000);
    QVERIFY(bekle());

    QCOMPARE(g->baslik, u"Sepete Ekle"_s);
    QCOMPARE(g->barkod, s.textValue(r, alan(s, "BARKOD")));
    QCOMPARE(g->fiyatBasligi, u"Fiyat:"_s);
    QCOMPARE(g->indirimBasligi, u"İndirim: %"_s + s.textValue(r, alan(s, "INDIRIMYAZI")));
    QVERIFY(g->resim);
    QCOMPARE(g->kdvli, kdvDahil);
    QCOMPARE(g->tutar1, kdvDahil);
    QCOMPARE(qRound64(g->tutar4 * 100), qRound64(kdvDahil * 4 * 100));
    QVERIFY(g->fiyattaEnterKapatmadi);

    QCOMPARE(sunucuSepetStoklari(), QList<qint64>{stokno});
    QCOMPARE(w->sepet.rowCount(), 1);
    QCOMPARE(w->sepet.doubleValue(0, alan(w->sepet, "MIKTAR")), 4.0);
    QCOMPARE(w->sekmeBasligi(w->sepetSekmesi), u"1=Sepet"_s);

    // A campaign row of the list shows the campaign captions.
    const int kr = stokSatiri(true, true) >= 0 ? stokSatiri(true, true) : stokSatiri(false, true);
    if (kr >= 0) {
        auto basliklar = std::make_shared<QStringList>();
        auto kampanya = whenModal<Tstokayarinti>([basliklar](Tstokayarinti *d) {
            *basliklar << d->Label2->text() << d->indirimoran->text();
            // ParcaliTus2 closes without adding; only the captions are wanted here.
            d->ParcaliTus2->click();
        });
        w->stokListesi->cxGrid1->setFocusedRow(kr);
        w->stokListesi->cxGrid1DBTableView1DblClick();
        QTRY_VERIFY_WITH_TIMEOUT(*kampanya, 20000);
        QVERIFY(bekle());
        QCOMPARE(*basliklar, (QStringList{u"Kampanyalı Fiyat:"_s,
                                          u"Kampanyalı "_s + s.textValue(kr, alan(s, "INDIRIMYAZI"))}));
    }
}

void tst_OrderRoad::ayniStok_sepetSatiriniDegistirir()
{
    // The same row as in satirEkle_tutarVeTuslar, whose stock is already in the basket.
    const int r = stokSatiri(true, false);
    const qint64 stokno = qint64(w->stok.doubleValue(r, alan(w->stok, "STOK_STOKNO")));
    auto adet = std::make_shared<int>(0);
    auto birim = std::make_shared<double>(0);
    auto surucu = whenModal<Tstokayarinti>([adet, birim](Tstokayarinti *d) {
        *adet = d->adet->value();
        *birim = d->birimfiyat->value();
        d->adet->setValue(6);
        d->ParcaliTus1->click();
    });
    w->stokListesi->cxGrid1->setFocusedRow(r);
    w->stokListesi->cxGrid1DBTableView1DblClick();
    QTRY_VERIFY_WITH_TIMEOUT(*surucu, 20000);
    QVERIFY(bekle());
    // The dialog opens with the basket's quantity of 4 and price instead of defaults; confirming
    // with 6 updates that line, so the basket still holds one stock and one row.
    QCOMPARE(*adet, 4);
    QCOMPARE(*birim, w->sepet.doubleValue(0, alan(w->sepet, "BIRIMFIYAT")));
    QCOMPARE(sunucuSepetStoklari(), QList<qint64>{stokno});
    QCOMPARE(w->sepet.rowCount(), 1);
    QCOMPARE(w->sepet.doubleValue(0, alan(w->sepet, "MIKTAR")), 6.0);
}

void tst_OrderRoad::vazgec_hicbirSeyGondermez()
{
    // A row without a picture, so the dialog shows the placeholder.
    const int r = stokSatiri(false, false);
    QVERIFY(r >= 0);
    const QList<qint64> once = sunucuSepetStoklari();
    // Any reload of the basket data set would emit structureChanged; it must stay at zero after
    // cancelling.
    QSignalSpy yeniden(&w->sepet, &ClientDataSet::structureChanged);
    auto resim = std::make_shared<bool>(true);
    auto surucu = whenModal<Tstokayarinti>([resim](Tstokayarinti *d) {
        *resim = d->Image1->hasPicture();
        d->adet->setValue(3);
        // ParcaliTus2 cancels, so quantity 3 is never sent.
        d->ParcaliTus2->click();
    });
    w->stokListesi->cxGrid1->setFocusedRow(r);
    w->stokListesi->cxGrid1DBTableView1DblClick();
    QTRY_VERIFY_WITH_TIMEOUT(*surucu, 20000);
    QVERIFY(bekle());
    QVERIFY(!*resim); // no picture: the placeholder, and no message came before the dialog
    QCOMPARE(sunucuSepetStoklari(), once);
    QCOMPARE(yeniden.count(), 0); // no reload
}

void tst_OrderRoad::sepet_secimToplamlarVeSil()
{
    // Two more lines, from the list.
    int eklenen = 0;
    // Adds at most two lines, skipping stock already in the server basket, so the basket ends with
    // three lines with the one from the earlier tests.
    for (int r = 0; r < w->stok.rowCount() && eklenen < 2; ++r) {
        const qint64 no = qint64(w->stok.doubleValue(r, alan(w->stok, "STOK_STOKNO")));
        if (sunucuSepetStoklari().contains(no))
            continue;
        QVERIFY(satirEkle(r, 2));
        ++eklenen;
    }
    sepetSekmesiniGoster();
    SepetSekmesi *t = w->sepetSekmesi;
    ClientDataSet &sp = w->sepet;
    QCOMPARE(sp.rowCount(), 3);
    QCOMPARE(w->sekmeBasligi(t), u"3=Sepet"_s);

    const QLocale tr;
    // Sums a column over all rows or only rows with SEC==1 and formats it in Turkish with two
    // decimals; 12.5 and 7.25 give "19,75".
    auto toplam = [&](const char *kolon, bool yalnizSecili) {
        double d = 0;
        for (int r = 0; r < sp.rowCount(); ++r)
            if (!yalnizSecili || sp.doubleValue(r, alan(sp, "SEC")) == 1)
                d += sp.doubleValue(r, alan(sp, kolon));
        return tr.toString(d, 'f', 2);
    };
    QCOMPARE(t->aratoplaml->text(), toplam("TUTAR", true));

    // Double-click on "Seç" toggles the line, the server keeps it, the totals follow.
    auto sunucuSec = [&](int sirano) {
        Database db(m_sunucu.databasePath());
        Statement st(db, "SELECT sec FROM sepet WHERE sirano = ?");
        st.bind(1, sirano);
        return st.step() ? st.int32(0) : -1;
    };
    const int sirano0 = int(sp.doubleValue(0, alan(sp, "SIRANO")));
    t->cxGrid2->setFocusedRow(0);
    // The toggle acts on the focused cell, so row and SEC column are focused first.
    t->cxGrid2->setFocusedColumn(u"cxGridDBTableView1SEC"_s);
    t->Deitir1Click();
    // The local flag and totals change at once; the server copy only after the request ends, hence
    // bekle before reading it.
    QCOMPARE(sp.doubleValue(0, alan(sp, "SEC")), 0.0);
    QCOMPARE(t->aratoplaml->text(), toplam("TUTAR", true));
    QVERIFY(bekle());
    QCOMPARE(sunucuSec(sirano0), 0);
    t->Deitir1Click();
    QVERIFY(bekle());
    QCOMPARE(sunucuSec(sirano0), 1);

    // None selected: zero totals, while the footer still sums every line.
    t->Button5->click();
    QVERIFY(bekle());
    for (int r = 0; r < sp.rowCount(); ++r)
        QCOMPARE(sunucuSec(int(sp.doubleValue(r, alan(sp, "SIRANO")))), 0);
    for (QLabel *l : {t->aratoplaml, t->indiriml, t->nettutarl, t->vergil, t->geneltoplaml})
        QCOMPARE(l->text(), u"0,00"_s);
    QCOMPARE(t->cxGrid2->footerText(u"cxGridDBTableView1MIKTAR"_s), toplam("MIKTAR", false));
    QCOMPARE(t->cxGrid2->footerText(u"cxGridDBTableView1NETTUTAR"_s),
             QLocale().toString(QLocale().toDouble(toplam("NETTUTAR", false)), 'f', 2));
    // Button4 selects every line again, so the later tests start with all lines selected.
    t->Button4->click();
    QCOMPARE(t->aratoplaml->text(), toplam("TUTAR", false));
    QVERIFY(bekle());

    // Delete: No keeps the line, Yes deletes it and says so.
    t->cxGrid2->setFocusedRow(2);
    t->cxGrid2->setFocusedColumn(u"cxGridDBTableView1BARKOD"_s);
    // Answered No, the question box is the only dialog and the line stays.
    auto hayir = answerNextDialog(u"Hayır"_s);
    t->SatrSil1Click();
    QVERIFY2(hayir->answered, qPrintable(hayir->error));
    QCOMPARE(hayir->text, u"Satırı silmek istiyor musunuz "_s);
    QCOMPARE(hayir->title, u"Soru"_s);
    QCOMPARE(sp.rowCount(), 3);

    // STOKNO of the line about to be deleted, read before its row disappears.
    const qint64 silinen = qint64(sp.doubleValue(2, alan(sp, "STOKNO")));
    // Two answers queued in order: Yes for the question, then OK for the message saying the line
    // was deleted.
    auto evet = answerNextDialog(u"Evet"_s);
    auto tamam = answerNextDialog(u"Tamam"_s);
    t->SatrSil1Click();
    QVERIFY2(evet->answered, qPrintable(evet->error));
    QVERIFY2(waitForAnswer(tamam, 30000), qPrintable(tamam->error));
    QVERIFY(bekle());
    QCOMPARE(tamam->text, u"Satır silindi !"_s);
    QCOMPARE(sp.rowCount(), 2);
    QVERIFY(!sunucuSepetStoklari().contains(silinen));
    QCOMPARE(w->sekmeBasligi(t), u"2=Sepet"_s);

    // "Hepsini Sil" answered No deletes nothing.
    auto hepsiHayir = answerNextDialog(u"Hayır"_s);
    t->HepsiniSil1Click();
    QVERIFY2(hepsiHayir->answered, qPrintable(hepsiHayir->error));
    QCOMPARE(hepsiHayir->text, u"Tüm Sepeti Silmek İstiyor musunuz "_s);
    QCOMPARE(sunucuSepetStoklari().size(), 2);
}

void tst_OrderRoad::sepet_kargoFirmaKurali()
{
    sepetSekmesiniGoster();
    SepetSekmesi *t = w->sepetSekmesi;
    // Three delivery choices with the second preselected, and no cargo type chosen yet.
    QCOMPARE(t->teslimbox->Sayi(), 3);
    QCOMPARE(t->teslimbox->ItemIndex(), 1);
    QCOMPARE(t->boxkargo->ItemIndex(), -1);

    // Clicks the radio button whose text matches item i, so the tab reacts as to a user's click,
    // which SetItemIndex alone does not trigger.
    auto tikla = [t](int i) {
        const QList<QAbstractButton *> l = t->boxkargo->findChildren<QAbstractButton *>();
        for (QAbstractButton *b : l)
            if (b->text() == t->boxkargo->Metin(i))
                b->click();
    };
    // One firm ("Ambar"): it is chosen and its warning shown.
    tikla(2);
    QVERIFY(bekle());
    QCOMPARE(t->kargocombo->count(), 2);
    QCOMPARE(t->kargocombo->itemText(0), u" "_s);
    QCOMPARE(t->kargocombo->currentIndex(), 1);
    QCOMPARE(t->kargocombo->currentText(), u"MARMARA AMBARI"_s);
    QVERIFY(t->uyarikargo->text().startsWith(u"Ambar teslimleri"_s));

    // Several firms: the blank item stays; choosing a firm shows its warning.
    tikla(0);
    QVERIFY(bekle());
    QCOMPARE(t->kargocombo->count(), 4);
    QCOMPARE(t->kargocombo->currentIndex(), 0);
    QVERIFY(t->uyarikargo->text().isEmpty());
    t->kargocombo->setCurrentIndex(2);
    QCOMPARE(t->uyarikargo->text(), u"Cumartesi günleri teslimat yapılmamaktadır."_s);
    t->kargocombo->setCurrentIndex(0);
    QVERIFY(t->uyarikargo->text().isEmpty());
}

void tst_OrderRoad::gonder_uyarilar()
{
    sepetSekmesiniGoster();
    SepetSekmesi *t = w->sepetSekmesi;
    // Counts orders in the database file, so refusals can be shown to store nothing.
    auto siparisSayisi = [this] {
        Database db(m_sunucu.databasePath());
        return queryInt(db, "SELECT COUNT(*) FROM siparis");
    };
    const qint64 once = siparisSayisi();
    // Queues an OK answer, presses send and checks that a warning with the expected text came
    // instead of an order.
    auto uyari = [t](const QString &beklenen) {
        auto c = answerNextDialog(u"Tamam"_s);
        t->Button1->click();
        QVERIFY2(c->answered, qPrintable(c->error));
        QCOMPARE(c->title, u"Uyarı"_s);
        QCOMPARE(c->text, beklenen);
    };

    // With no line selected the send button refuses before checking anything else.
    t->Button5->click();
    QVERIFY(bekle());
    uyari(u"Gönderilecek Parça Yok "_s);
    t->Button4->click();
    QVERIFY(bekle());
    // Right after the tab is shown no cargo type is chosen.
    uyari(u"Lütfen Kargo Türünü Seçiniz !"_s);
    // With the cargo type still unset, clearing the delivery choice gives the delivery warning
    // instead.
    t->teslimbox->SetItemIndex(-1);
    uyari(u"Lütfen Teslim Durumu Seçiniz !"_s);
    t->teslimbox->SetItemIndex(1);
    t->boxkargo->SetItemIndex(0);
    t->boxkargoClick();
    QVERIFY(bekle());
    // Focus starts in the note, so the check below shows that the warning moved it to the firm
    // combo.
    t->aciklamagir->setFocus();
    uyari(u"Lütfen Kargo  Seçiniz !"_s);
    QCOMPARE(w->focusWidget(), t->kargocombo);

    // "Hayır" in the confirmation sends nothing and keeps the note.
    t->kargocombo->setCurrentIndex(1);
    t->aciklamagir->setPlainText(u"not"_s);
    // Refusing the order confirmation keeps the note and stores no order.
    auto hayir = answerNextDialog(u"Hayır"_s);
    t->Button1->click();
    QVERIFY2(hayir->answered, qPrintable(hayir->error));
    QCOMPARE(hayir->title, u"Sipariş Onay"_s);
    QCOMPARE(t->aciklamagir->toPlainText(), u"not"_s);
    QCOMPARE(siparisSayisi(), once);
}

void tst_OrderRoad::gonder_onayliSiparis()
{
    // Three lines, the middle one not selected.
    for (int r = 0; r < w->stok.rowCount(); ++r) {
        if (sunucuSepetStoklari().contains(qint64(w->stok.doubleValue(r, alan(w->stok, "STOK_STOKNO")))))
            continue;
        QVERIFY(satirEkle(r, 5));
        break;
    }
    SepetSekmesi *t = w->sepetSekmesi;
    // Created before the tab is shown so a warning sent while it loads is not missed.
    QSignalSpy uyariGeldi(t, &SepetSekmesi::UyariGeldi);
    sepetSekmesiniGoster();
    ClientDataSet &sp = w->sepet;
    QCOMPARE(sp.rowCount(), 3);
    // Unselecting the second row leaves two selected lines, which must become the order.
    t->cxGrid2->setFocusedRow(1);
    t->cxGrid2->setFocusedColumn(u"cxGridDBTableView1SEC"_s);
    t->Deitir1Click();
    QVERIFY(bekle());
    QList<qint64> secili;
    qint64 secilmeyen = 0;
    for (int r = 0; r < sp.rowCount(); ++r) {
        const qint64 no = qint64(sp.doubleValue(r, alan(sp, "STOKNO")));
        if (sp.doubleValue(r, alan(sp, "SEC")) == 1)
            secili << no;
        else
            secilmeyen = no;
    }
    // Sorted to match the order lines read from the database by stokno.
    std::sort(secili.begin(), secili.end());
    QCOMPARE(secili.size(), 2);

    t->boxkargo->SetItemIndex(0);
    t->boxkargoClick();
    QVERIFY(bekle());
    t->kargocombo->setCurrentIndex(t->kargocombo->findText(u"ANADOLU KARGO"_s));
    const QString not_ = u"birinci satır\nikinci satır"_s;
    t->aciklamagir->setPlainText(not_);
    // The warning may already have arrived; it only waits when the spy has nothing yet.
    QVERIFY(uyariGeldi.count() > 0 || uyariGeldi.wait(10000));
    QVERIFY(!t->lbluyarbakiye->text().isEmpty()); // this customer has an overdue balance

    auto ozet = std::make_shared<QStringList>();
    // Records the confirmation dialog's summary and warning labels, then confirms with Button1.
    auto onay = whenModal<TONAYSIP>([ozet](TONAYSIP *d) {
        *ozet << d->Label2->text() << d->Label3->text();
        d->Button1->click();
    });
    auto tamam = answerNextDialog(u"Tamam"_s, 30000);
    // The total is read before sending because the basket is reloaded afterwards.
    const QString tutar = t->geneltoplaml->text();
    // Enter in the note inserts a line break instead of sending: one break becomes two. The note
    // is then put back as it was.
    QTest::keyClick(t->aciklamagir, Qt::Key_Return); // the note takes Enter for itself
    QCOMPARE(t->aciklamagir->toPlainText().count(u'\n'), 2);
    t->aciklamagir->setPlainText(not_);
    t->Button1->setFocus();
    // Enter in another field of the tab sends the order and opens the confirmation.
    QTest::keyClick(t->teslimbox, Qt::Key_Return); // Enter elsewhere in the tab sends
    QVERIFY(*onay);
    QVERIFY2(waitForAnswer(tamam), qPrintable(tamam->error));
    // The message names the new order on its second line.
    QCOMPARE(tamam->text.split(u"\r\n"_s).first(), u"Siparişiniz Gönderildi !"_s);
    QVERIFY(bekle());

    // The summary has seven lines split by "\r\n"; the second is not checked.
    const QStringList satirlar = ozet->at(0).split(u"\r\n"_s);
    QCOMPARE(satirlar.size(), 7);
    QCOMPARE(satirlar[0], u"Kullanıcı: "_s + w->sbilgi.FADI);
    QCOMPARE(satirlar[2], u"Teslim   : Kargo ile Gönderilsin"_s);
    QCOMPARE(satirlar[3], u"Kargo    : Alıcı Ödemeli"_s);
    QCOMPARE(satirlar[4], u"Tutar    : "_s + tutar);
    QCOMPARE(satirlar[5], u"Kargo    : ANADOLU KARGO"_s);
    QCOMPARE(satirlar[6], u"Açıklama : "_s + not_); // the note's own line break kept
    QCOMPARE(ozet->at(1), t->lbluyarbakiye->text());

    // The server holds one new order with exactly the selected lines; the basket keeps the rest.
    Database db(m_sunucu.databasePath());
    // The newest order of this customer, which must be the one just sent.
    Statement sip(db, "SELECT idno, teslimid, kargoid, kargofirma, aciklama FROM siparis WHERE carino = ? "
                      "ORDER BY idno DESC LIMIT 1");
    sip.bind(1, w->sbilgi.FCARINO);
    QVERIFY(sip.step());
    // Stored values for the delivery, cargo type and firm chosen above, and the note with its line
    // break.
    QCOMPARE(sip.int32(1), 2);
    QCOMPARE(sip.int32(2), 1);
    QCOMPARE(sip.int32(3), 2);
    QCOMPARE(sip.text(4), not_);
    Statement satir(db, "SELECT stokno FROM siparissatir WHERE idno = ? ORDER BY stokno");
    satir.bind(1, sip.int64(0));
    QList<qint64> siparistekiler;
    while (satir.step())
        siparistekiler << satir.int64(0);
    QCOMPARE(siparistekiler, secili);
    // Only the unselected line stays on the server and in the basket, and the note is emptied.
    QCOMPARE(sunucuSepetStoklari(), QList<qint64>{secilmeyen});
    QCOMPARE(sp.rowCount(), 1);
    QCOMPARE(w->sekmeBasligi(t), u"1=Sepet"_s);
    QVERIFY(t->aciklamagir->toPlainText().isEmpty());
}

void tst_OrderRoad::sepet_excelKaydet()
{
    SepetSekmesi *t = w->sepetSekmesi;
    QVERIFY(w->sepet.rowCount() > 0);
    QTemporaryDir dir;
    const QString hedef = dir.filePath(u"sepet"_s);
    QStringList filtreler;
    // Answers the next save-file dialog with hedef and captures the filters it offered.
    auto kaydet = answerFileDialog(hedef, &filtreler);
    t->Button2->click();
    QVERIFY(*kaydet);
    QCOMPARE(filtreler, QStringList{u"Excel (*.xls*)"_s});
    // The saved file gets ".xls" added to the name given in the dialog.
    const QString dosya = hedef + u".xls"_s;
    QVERIFY(QFile::exists(dosya));

    // Without an XLS reader only the file's existence is checked.
    SKIP_WITHOUT_XLS_READER();
    QString hata;
    const QJsonArray satirlar = xlsRows(dosya, &hata);
    QVERIFY2(hata.isEmpty(), qPrintable(hata));
    // Header row, the lines, and the footer band as the last row.
    QCOMPARE(satirlar.size(), w->sepet.rowCount() + 2);
    const QStringList kolonlar = t->cxGrid2->visibleColumnsInViewOrder();
    // Each cell is an object whose "v" member holds its value.
    auto deger = [](const QJsonValue &hucre) { return hucre.toObject().value(u"v"_s); };
    const QJsonArray baslik = satirlar[0].toArray();
    QCOMPARE(baslik.size(), kolonlar.size());
    for (int c = 0; c < kolonlar.size(); ++c)
        QCOMPARE(deger(baslik[c]).toString(), t->cxGrid2->column(kolonlar[c]).effectiveCaption());
    const int barkod = kolonlar.indexOf(u"cxGridDBTableView1BARKOD"_s);
    const int miktar = kolonlar.indexOf(u"cxGridDBTableView1MIKTAR"_s);
    QVERIFY(barkod >= 0 && miktar >= 0);
    // Grid rows in shown order mapped to data set rows, so a sorted grid is still compared line by
    // line.
    const QList<int> sira = t->cxGrid2->shownRows();
    for (int i = 0; i < sira.size(); ++i) {
        const QJsonArray hucre = satirlar[i + 1].toArray();
        QCOMPARE(deger(hucre[barkod]).toString(), w->sepet.textValue(sira[i], alan(w->sepet, "BARKOD")));
        QCOMPARE(deger(hucre[miktar]).toDouble(), w->sepet.doubleValue(sira[i], alan(w->sepet, "MIKTAR")));
    }
    QCOMPARE(deger(satirlar.last().toArray()[miktar]).toString(),
             t->cxGrid2->footerText(u"cxGridDBTableView1MIKTAR"_s));
}

// Pictures of the windows for the documentation, written only when TELMORA_SCREENSHOT_DIR is set.
void tst_OrderRoad::ekranGoruntuleri()
{
    const QString klasor = qEnvironmentVariable("TELMORA_SCREENSHOT_DIR");
    if (klasor.isEmpty())
        QSKIP("TELMORA_SCREENSHOT_DIR not set");
    // Two window widths; each short wait lets the layout settle before the grab.
    w->resize(1300, 760);
    QVERIFY(ara(u"BALATA"_s));
    QTest::qWait(200);
    QVERIFY(w->grab().save(klasor + u"/stocklist-wide.png"_s));
    w->resize(1100, 760);
    QTest::qWait(200);
    QVERIFY(w->grab().save(klasor + u"/stocklist-narrow.png"_s));

    const int r = stokSatiri(true, false);
    // The line dialog is grabbed with quantity 3 and then closed with ParcaliTus2, which adds
    // nothing.
    auto dialog = whenModal<Tstokayarinti>([klasor](Tstokayarinti *d) {
        d->adet->setValue(3);
        QTest::qWait(100);
        d->grab().save(klasor + u"/linedialog.png"_s);
        d->ParcaliTus2->click();
    });
    w->stokListesi->cxGrid1->setFocusedRow(r + 1);
    w->stokListesi->cxGrid1DBTableView1DblClick();
    QTRY_VERIFY_WITH_TIMEOUT(*dialog, 20000);
    QVERIFY(bekle());

    // Adds three lines, rows 5 to 7 with quantities 1 to 3, so the list needs at least eight rows.
    for (int i = 0; i < 3; ++i)
        QVERIFY(satirEkle(i + 5, i + 1));
    w->resize(1300, 760);
    sepetSekmesiniGoster();
    SepetSekmesi *t = w->sepetSekmesi;
    t->boxkargo->SetItemIndex(0);
    t->boxkargoClick();
    QVERIFY(bekle());
    t->kargocombo->setCurrentIndex(2);
    t->aciklamagir->setPlainText(u"Öğleden önce teslim rica ederiz."_s);
    QSignalSpy uyari(t, &SepetSekmesi::UyariGeldi);
    // Waits up to 3 s for the balance warning; a timeout is not treated as a failure here.
    uyari.wait(3000);
    QTest::qWait(200);
    QVERIFY(w->grab().save(klasor + u"/basket.png"_s));

    // Grabs the order confirmation and closes it with Button2, not the Button1 that confirms in
    // gonder_onayliSiparis.
    auto onay = whenModal<TONAYSIP>([klasor](TONAYSIP *d) {
        QTest::qWait(100);
        d->grab().save(klasor + u"/confirm.png"_s);
        d->Button2->click();
    });
    t->Button1->click();
    QVERIFY(*onay);
}

// Creates the QApplication the widgets need and runs the test slots; the moc include follows
// because the Q_OBJECT class is defined in this file.
QTEST_MAIN(tst_OrderRoad)
#include "tst_orderroad.moc"
