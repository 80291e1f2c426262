// After the order, end to end on the real windows against the real server: the order sent from
// the basket in the previous orders, its detail, the stock order history, the outstanding balances
// with their dialogs, the reorder, and the desk's and the customer change's effects.
#include "account/ayrintisiparis.h"
#include "account/bakiyedegistir.h"
#include "account/bakiyelersekmesi.h"
#include "account/bakiyesiparisler.h"
#include "account/fiyatdegistir.h"
#include "account/oncekisiparislersekmesi.h"
#include "account/siparisdipi.h"
#include "account/tumsiparisler.h"
#include "app/tform1.h"
#include "basket/onaysip.h"
#include "basket/secenekgrubu.h"
#include "basket/sepetsekmesi.h"
#include "catalogue/kampanyalisekmesi.h"
#include "catalogue/stoklistesisekmesi.h"
#include "catalogue/yenilersekmesi.h"
#include "common/demogiris.h"
#include "common/modaldialogs.h"
#include "common/testserver.h"
#include "common/xlsreadback.h"
#include "remote/toplamkurali.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/wholenumberspinbox.h"
#include "remote/baglantiu.h"
#include "remote/connection.h"
#include "remote/servermethods1client.h"
#include "server/database.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;
using telmora::server::Database;
using telmora::server::Statement;

namespace {
// The member initializer runs after TForm1's constructor, so findChild sees the children that
// constructor created; the pointer stays null if no QTabWidget has that object name.
struct AnaPencere : TForm1 {
    QTabWidget *sPageControl1 = findChild<QTabWidget *>(u"sPageControl1"_s);
};

// Looks up a column index by name, with the name given as a Latin-1 C string.
int alan(const ClientDataSet &ds, const char *ad)
{
    return ds.fieldIndex(QLatin1String(ad));
}

double deger(const ClientDataSet &ds, int satir, const char *ad)
{
    return ds.doubleValue(satir, alan(ds, ad));
}

// Linear scan that returns the first row whose value equals the one sought exactly, or -1 when the
// dataset is inactive or no row matches; exact equality is sound here because only whole-number
// ids are searched.
int satirBul(const ClientDataSet &ds, const char *ad, double aranan)
{
    for (int r = 0; ds.isActive() && r < ds.rowCount(); ++r)
        if (deger(ds, r, ad) == aranan)
            return r;
    return -1;
}

// Rounds to two decimals, halves away from zero: 7.125 becomes 712.5, then 713, then 7.13.
double kurus(double d)
{
    return std::round(d * 100) / 100;
}

// A line sent with the order, as the basket showed it.
struct Satir {
    // The stokno and kod come from the stok table; miktar is the quantity put in the basket for
    // that stock.
    qint32 stokno;
    QString kod;
    double miktar;
};
} // namespace

// The private slots below run once each, top to bottom, against one server, one main window and
// one customer session, so later tests rely on the state that earlier ones leave behind:
// m_gonderilen, m_idno, the balance changed to 3 and the basket refilled by the reorder.
class tst_SiparisGecmisi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Runs after every test function, so an answer queued by a test that failed early cannot
    // answer a dialog opened by the next test.
    void cleanup();

    // This test must pass first: it fills m_gonderilen, m_idno, m_net and m_vergi, and every later
    // test reads them.
    void gonder_oncekilerdeIlkSirada();
    void ayrinti_gonderilenSatirlarVeExcel();
    void siparisHareketleri_stokListesindenVeTumu();
    void bakiye_degistir3();
    void fiyat_musteriHesabiReddedilir();
    void tekrarSiparis_tukenenAtlanir();
    void masadan_bakiyelerEnBuyuk();
    void cariDegisince_eskiSatirlarGider();
    void bakiye_diyalogAltindaSekmeGitmez();
    void cariDegisince_katalogSekmeleriBosalir();
    void ekranGoruntuleri();

private:
    bool bekle();
    void sekmeyiGoster(QWidget *sekme);
    // The caller owns the returned connection.
    std::unique_ptr<DSConnection> baglanti();
    Tbakiyesiparisler *bakiyePenceresi();
    bool satiraOdaklan(GridView *g, const char *ad, double aranan);

    TestServer m_sunucu;
    std::unique_ptr<AnaPencere> w;
    // The three lines sent in the first test, in the order the stok query returned them.
    QList<Satir> m_gonderilen;
    // Stays 0 until the first test reads the new order's idno; later tests check it is positive
    // before using it.
    qint32 m_idno = 0;
    // Sums of NETTUTAR and VERGITUTARI over the basket's rows just before sending; they are
    // compared only after rounding to two decimals.
    double m_net = 0, m_vergi = 0;
};

void tst_SiparisGecmisi::initTestCase()
{
    // With the Turkish locale as default, QLocale() writes a decimal comma, which the expected
    // texts such as "6,00" and the formatted totals depend on.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QVERIFY2(m_sunucu.start(), qPrintable(m_sunucu.errorString()));
    w = std::make_unique<AnaPencere>();
    // The connection must point at the test server before the login below uses it.
    w->bagc().setHostName(m_sunucu.host());
    w->bagc().setPort(m_sunucu.port());
    QString hata;
    QVERIFY2(demoGirisi(w->bagc(), w->sbilgi(), u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s, &hata), qPrintable(hata));
    // Every later check of hidden columns and refused actions assumes this account has customer
    // type 3.
    QCOMPARE(w->sbilgi().FMusteriTipi, 3);
    w->MusteriTipineUyarla(3);
    // One fixed size keeps the window the same for every test, including the screenshots taken at
    // the end.
    w->resize(1366, 768);
    w->show();
    // Clicks and grabs act only on a window that is actually exposed.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void tst_SiparisGecmisi::cleanup()
{
    clearDialogAnswers();
}

bool tst_SiparisGecmisi::bekle()
{
    // The return value of qWaitFor is not used; the state is read again afterwards, so the helper
    // gives false if the window is still waiting after 30 s.
    QTest::qWaitFor([this] { return !w->sunucuBekleniyor(); }, 30000);
    return !w->sunucuBekleniyor();
}

void tst_SiparisGecmisi::sekmeyiGoster(QWidget *sekme)
{
    // Calling setCurrentWidget on the tab that is already current changes nothing, so the stock
    // list is shown first; switching back then counts as a real tab change.
    if (w->sPageControl1->currentWidget() == sekme)
        w->sPageControl1->setCurrentWidget(w->stokListesi());
    w->sPageControl1->setCurrentWidget(sekme);
    // A failed QVERIFY inside this void helper marks the test as failed and leaves only the
    // helper, so the caller goes on running.
    QVERIFY(bekle());
}

std::unique_ptr<DSConnection> tst_SiparisGecmisi::baglanti()
{
    // Cloned from the window's connection and opened, so the test can call the server directly
    // without going through the window.
    auto c = w->bagc().clone();
    c->open();
    return c;
}

Tbakiyesiparisler *tst_SiparisGecmisi::bakiyePenceresi()
{
    // Returns null when the balances tab has no embedded window, which the reorder test expects
    // once another tab is shown.
    return w->bakiyeler()->benimbakiyesiparisler();
}

bool tst_SiparisGecmisi::satiraOdaklan(GridView *g, const char *ad, double aranan)
{
    // A grid without a dataset counts as no match.
    const int r = g->dataSet() ? satirBul(*g->dataSet(), ad, aranan) : -1;
    if (r < 0)
        return false;
    g->setFocusedRow(r);
    // True only if the grid accepted the focus on the row that was found.
    return g->focusedRow() == r;
}

void tst_SiparisGecmisi::gonder_oncekilerdeIlkSirada()
{
    // Three lines of stocks in stock, put into the basket on the server.
    {
        Database db(m_sunucu.databasePath());
        // ORDER BY stokno keeps the choice the same on every run, and OFFSET 700 skips the first
        // 700 stocks that qualify; durum = 1 is the condition the reorder test later breaks for
        // one of these stocks.
        Statement st(db, "SELECT stokno, kod FROM stok WHERE durum = 1 AND listefiyat > 0 ORDER BY stokno LIMIT 3 OFFSET 700");
        // Paired with the rows by position; together they add up to 6, which the detail footer
        // later shows as "6,00".
        const double miktar[] = {2, 3, 1};
        // LIMIT 3 keeps i within the three quantities.
        for (int i = 0; st.step(); ++i)
            m_gonderilen << Satir{st.int32(0), st.text(1), miktar[i]};
    }
    QCOMPARE(m_gonderilen.size(), 3);
    {
        auto c = baglanti();
        TServerMethods1Client istemci(c.get());
        const TSonucBilgisi &b = w->sbilgi();
        // The basket is emptied first, so the basket tab then holds exactly these three lines.
        istemci.SepetHepsiniSil(OturumKopyasi(b));
        for (const Satir &s : m_gonderilen)
            QCOMPARE(istemci.SepetEkle2(OturumKopyasi(b), b.FCARINO, s.stokno, s.kod, QString(), s.miktar, 20, 0, 0,
                                        b.FSirano, 0, 0, 0, 0),
                     1);
    }

    // Sent from the basket tab the way a user sends it.
    SepetSekmesi *t = w->sepetSekmesi();
    sekmeyiGoster(t);
    const ClientDataSet &sp = *w->sepet();
    QCOMPARE(sp.rowCount(), 3);
    for (int r = 0; r < sp.rowCount(); ++r) {
        m_net += deger(sp, r, "NETTUTAR");
        m_vergi += deger(sp, r, "VERGITUTARI");
    }
    // The click handler is called directly after the index is set, and it may call the server, so
    // the test waits for the window afterwards.
    t->boxkargo->SetItemIndex(0);
    t->boxkargoClick();
    QVERIFY(bekle());
    t->kargocombo->setCurrentIndex(1);
    // This note comes back in the previous orders grid, in the detail footer and in the balances
    // footer.
    t->aciklamagir->setPlainText(u"Öğleden önce lütfen"_s);
    std::shared_ptr<DialogAnswer> tamam;
    // The handler queues "Tamam" for the message box that follows before it confirms, because that
    // message would otherwise block the send; tamam is captured by reference and filled in there.
    auto onay = whenModal<TONAYSIP>([&tamam](TONAYSIP *d) {
        tamam = answerNextDialog(u"Tamam"_s, 30000);
        d->Button1->click();
    });
    // The confirmation opens modally inside this click, and the click returns only after it
    // closes.
    t->Button1->click();
    QVERIFY(*onay);
    QVERIFY(tamam);
    // The send may take a while on the server, so the queued answer is given up to 40 s, and its
    // error text explains a timeout.
    QVERIFY2(waitForAnswer(tamam, 40000), qPrintable(tamam->error));
    QVERIFY(bekle());

    Database db(m_sunucu.databasePath());
    // The highest idno for this customer is taken as the order just sent.
    Statement sip(db, "SELECT idno, tarih FROM siparis WHERE carino = ? ORDER BY idno DESC LIMIT 1");
    sip.bind(1, w->sbilgi().FCARINO);
    QVERIFY(sip.step());
    m_idno = sip.int32(0);
    // The message names the new order and when it was made.
    const QString tarih = QLocale().toString(ClientDataSet::daysToDateTime(sip.real(1)), u"dd.MM.yyyy HH:mm"_s);
    QCOMPARE(tamam->title, u"Bilgi"_s);
    // The text must match exactly, including the \r\n and the three spaces.
    QCOMPARE(tamam->text, u"Siparişiniz Gönderildi !\r\nSipariş No: "_s + QString::number(m_idno) + u"   Tarih: "_s + tarih);

    // The previous orders show it first and focused, with the basket's totals.
    OncekiSiparislerSekmesi *o = w->oncekiSiparisler();
    // The spy is created before the tab is shown, so a Yuklendi emitted during sekmeyiGoster is
    // already counted and the wait is skipped.
    QSignalSpy yuklendi(o, &OncekiSiparislerSekmesi::Yuklendi);
    sekmeyiGoster(o);
    QVERIFY(yuklendi.count() > 0 || yuklendi.wait(30000));
    const ClientDataSet &on = *w->ONCEKILER();
    // shownRows lists rows in view order, so its first entry is the top row as shown, whatever the
    // dataset order is.
    const QList<int> sira = o->cxGrid3->shownRows();
    QVERIFY(!sira.isEmpty());
    QCOMPARE(qint32(deger(on, sira.first(), "IDNO")), m_idno);
    QCOMPARE(o->cxGrid3->focusedRow(), sira.first());
    // The server's totals must equal the basket sums once both are rounded to two decimals; TUTAR
    // is net plus tax.
    QCOMPARE(deger(on, sira.first(), "NETTUTAR"), kurus(m_net));
    QCOMPARE(deger(on, sira.first(), "VERGI"), kurus(m_vergi));
    QCOMPARE(deger(on, sira.first(), "TUTAR"), kurus(m_net + m_vergi));
    // The cell must show two decimals with the locale's decimal comma.
    QCOMPARE(on.displayText(sira.first(), alan(on, "NETTUTAR")), QLocale().toString(kurus(m_net), 'f', 2));
    QCOMPARE(on.textValue(sira.first(), alan(on, "VERENINNOTU")), u"Öğleden önce lütfen"_s);
    QCOMPARE(o->cxGrid3->columnWidth(u"cxGridDBTableView2VERENINNOTU"_s), 200);
}

void tst_SiparisGecmisi::ayrinti_gonderilenSatirlarVeExcel()
{
    QVERIFY(m_idno > 0);
    OncekiSiparislerSekmesi *o = w->oncekiSiparisler();
    QVERIFY(satiraOdaklan(o->cxGrid3, "IDNO", m_idno));

    // The dialog closes inside the handler, so everything to be checked is copied into this
    // struct; the shared_ptr capture keeps it alive whenever the handler runs.
    struct Gozlem {
        QString baslik, sipdurum, sizin, genel, ara, vergi, alt;
        QList<std::pair<qint32, double>> satirlar;
        QString dosya, kaydetHatasi;
        QStringList baslikSatiri;
        QJsonArray xls;
    };
    auto g = std::make_shared<Gozlem>();
    QTemporaryDir klasor;
    // No extension is given; the export adds ".xls", which is checked further down.
    const QString hedef = klasor.filePath(u"siparis"_s);
    auto ayrinti = whenModal<Tayrinti_siparis>([g, hedef](Tayrinti_siparis *d) {
        g->baslik = d->windowTitle();
        g->sipdurum = d->dip->_sipdurun->text();
        g->sizin = d->dip->_sizin->toPlainText();
        g->genel = d->dip->geneltoplaml->text();
        g->ara = d->dip->nettutarl->text();
        g->vergi = d->dip->vergil->text();
        g->alt = d->cxGrid2->footerText(u"cxGridDBTableView1MIKTAR"_s);
        const ClientDataSet &s = *d->sepet;
        for (int r = 0; r < s.rowCount(); ++r)
            g->satirlar << std::pair{qint32(deger(s, r, "STOK_STOKNO")), deger(s, r, "MIKTAR")};
        // Handles the save dialog that Button2 opens: it picks the target file and accepts through
        // the meta-object so the modal loop can end.
        auto kaydet = whenModal<QFileDialog>([hedef](QFileDialog *f) {
            f->selectFile(hedef);
            QMetaObject::invokeMethod(f, "accept");
        });
        d->Button2->click();
        // Captions are read in view order, the order the workbook's header row is expected to
        // follow.
        for (const QString &k : d->cxGrid2->visibleColumnsInViewOrder())
            g->baslikSatiri << d->cxGrid2->column(k).effectiveCaption();
        // Closes the detail window, which ends the outer whenModal.
        d->Button1->click();
    });
    o->S1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(*ayrinti, 30000);
    QVERIFY(bekle());

    QCOMPARE(g->baslik, u"Sipariş Ayrıntısı"_s);
    QList<std::pair<qint32, double>> beklenen;
    for (const Satir &s : m_gonderilen)
        beklenen << std::pair{s.stokno, s.miktar};
    // Both lists are sorted because the detail may list lines in a different order from the one
    // they were sent in.
    std::sort(g->satirlar.begin(), g->satirlar.end());
    std::sort(beklenen.begin(), beklenen.end());
    QCOMPARE(g->satirlar, beklenen);
    QCOMPARE(g->sipdurum, u"Alındı"_s);
    QCOMPARE(g->sizin, u"Öğleden önce lütfen"_s);
    // The footer adds up the quantities 2 + 3 + 1 = 6.
    QCOMPARE(g->alt, u"6,00"_s);
    // The expected grand total text is built by ToplamHesapla and ToplamBicimle from one line
    // holding the rounded net.
    const Toplamlar t = ToplamHesapla(QList<ToplamSatiri>{{kurus(m_net), 0.0}});
    QCOMPARE(g->ara, QLocale().toString(kurus(m_net), 'f', 2));
    QCOMPARE(g->genel, ToplamBicimle(t, QString::fromUtf16(genelToplamDeseni)).geneltoplaml);

    // The grid's workbook, read back by an independent reader.
    const QString dosya = hedef + u".xls"_s;
    QVERIFY(QFile::exists(dosya));
    // The rest needs an external xls reader and is skipped without one; the file's existence has
    // already been checked.
    SKIP_WITHOUT_XLS_READER();
    QString hata;
    const QJsonArray satirlar = xlsRows(dosya, &hata);
    QVERIFY2(hata.isEmpty(), qPrintable(hata));
    // Five rows: the header, the three lines and the footer band.
    QCOMPARE(satirlar.size(), 3 + 2); // header, the lines, the footer band
    const QJsonArray baslik = satirlar[0].toArray();
    QCOMPARE(baslik.size(), g->baslikSatiri.size());
    for (int c = 0; c < baslik.size(); ++c)
        QCOMPARE(baslik[c].toObject().value(u"v"_s).toString(), g->baslikSatiri[c]);
    // Columns are found by caption, so a change in column order does not break the read-back.
    const int barkod = g->baslikSatiri.indexOf(u"Barkod"_s);
    const int miktar = g->baslikSatiri.indexOf(u"Miktar"_s);
    QVERIFY(barkod >= 0 && miktar >= 0);
    QList<std::pair<QString, double>> okunan, gonderilen;
    // The Barkod column is expected to hold the stock's kod, so the read pairs are compared with
    // the sent (kod, quantity) pairs, both sorted.
    for (int r = 1; r <= 3; ++r) {
        const QJsonArray h = satirlar[r].toArray();
        okunan << std::pair{h[barkod].toObject().value(u"v"_s).toString(), h[miktar].toObject().value(u"v"_s).toDouble()};
    }
    for (const Satir &s : m_gonderilen)
        gonderilen << std::pair{s.kod, s.miktar};
    std::sort(okunan.begin(), okunan.end());
    std::sort(gonderilen.begin(), gonderilen.end());
    QCOMPARE(okunan, gonderilen);
}

void tst_SiparisGecmisi::siparisHareketleri_stokListesindenVeTumu()
{
    QVERIFY(m_idno > 0);
    const Satir &s = m_gonderilen.first();
    StokListesiSekmesi *liste = w->stokListesi();
    // The spy is created before the search starts, so the end of a quick search is not missed.
    QSignalSpy bitti(liste, &StokListesiSekmesi::AramaBitti);
    w->sPageControl1->setCurrentWidget(liste);
    QVERIFY(liste->Ara(s.kod));
    QVERIFY(bitti.wait(30000));
    // Focuses the first sent stock, the stock whose history S3 opens.
    QVERIFY(satiraOdaklan(liste->cxGrid1, "STOK_STOKNO", s.stokno));

    struct Gozlem {
        QString baslik;
        QSet<qint32> stoklar, siparisler;
        bool durum = true, eldeki = true;
    };
    // Builds one handler for each Gozlem; the raw pointer is fine because each Gozlem is a local
    // that outlives its QTRY wait.
    auto oku = [](Gozlem *g) {
        return [g](Ttumsiparisler *d) {
            g->baslik = d->windowTitle();
            const ClientDataSet &b = *d->bakiyesepet;
            for (int r = 0; r < b.rowCount(); ++r) {
                g->stoklar << qint32(deger(b, r, "STOK_STOKNO"));
                g->siparisler << qint32(deger(b, r, "SIPARISNO"));
            }
            g->durum = d->cxGrid1->isColumnVisible(u"cxGridDBTableView1DURUM"_s);
            g->eldeki = d->cxGrid1->isColumnVisible(u"cxGridDBTableView1ELDEKI"_s);
            d->Button1->click();
        };
    };
    Gozlem tek;
    auto hareket = whenModal<Ttumsiparisler>(oku(&tek));
    liste->S3->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(*hareket, 30000);
    QVERIFY(bekle());
    QCOMPARE(tek.baslik, u"Sipariş Hareketleri"_s);
    // Opened from a focused stock, the history holds that one stock only, though it may include
    // other orders of it.
    QCOMPARE(tek.stoklar, QSet<qint32>{s.stokno});
    QVERIFY(tek.siparisler.contains(m_idno));
    QVERIFY(!tek.durum);  // a customer account (type 3) sees no status column
    QVERIFY(!tek.eldeki);

    // "Tüm Siparişler" of the previous orders: every stock of the customer.
    sekmeyiGoster(w->oncekiSiparisler());
    Gozlem tum;
    auto hepsi = whenModal<Ttumsiparisler>(oku(&tum));
    // T1 opens the history for all of the customer's stocks, so every sent stock has to appear, in
    // more than one order.
    w->oncekiSiparisler()->T1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(*hepsi, 30000);
    QVERIFY(bekle());
    for (const Satir &g : m_gonderilen)
        QVERIFY(tum.stoklar.contains(g.stokno));
    QVERIFY(tum.siparisler.size() > 1);
}

void tst_SiparisGecmisi::bakiye_degistir3()
{
    BakiyelerSekmesi *b = w->bakiyeler();
    // Showing the tab creates the balances window embedded in it.
    sekmeyiGoster(b);
    Tbakiyesiparisler *p = bakiyePenceresi();
    QVERIFY(p);
    QVERIFY(p->isVisible());
    QVERIFY(!p->Button1->isVisible()); // no "Kapat" inside the tab
    QVERIFY(!p->F1->isVisible());
    // The line of the order's first stock (2 ordered, nothing delivered).
    const Satir &s = m_gonderilen.first();
    const ClientDataSet &bs = *p->bakiyesepet;
    int satir = -1;
    // Picks the line of the new order for the first sent stock; if more than one matched, the last
    // would win.
    for (int r = 0; r < bs.rowCount(); ++r)
        if (qint32(deger(bs, r, "IDNO")) == m_idno && qint32(deger(bs, r, "STOK_STOKNO")) == s.stokno)
            satir = r;
    QVERIFY(satir >= 0);
    // STOKHAR_NO is the key that the database check below looks up as siparissatir.sirano.
    const qint32 siparisSatiri = qint32(deger(bs, satir, "STOKHAR_NO"));
    p->cxGrid2->setFocusedRow(satir);
    // The footer follows the focused line's order.
    QTRY_COMPARE_WITH_TIMEOUT(p->dip->_sizin->toPlainText(), u"Öğleden önce lütfen"_s, 10000);

    // The question has the focus on "Hayır": Enter on it changes nothing.
    struct Soru {
        QString metin, odak;
    };
    auto soru = std::make_shared<Soru>();
    // Catches the question box as a plain QDialog: it reads its text property and presses Return
    // on whatever widget has the focus.
    auto enter = whenModal<QDialog>([soru](QDialog *d) {
        soru->metin = d->property("mesajMetni").toString();
        if (auto *odak = qobject_cast<QAbstractButton *>(d->focusWidget()))
            soru->odak = odak->text().remove(u'&');
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    p->B2Click();
    QVERIFY(*enter);
    QCOMPARE(soru->metin, u"Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?"_s);
    QCOMPARE(soru->odak, u"Hayır"_s);
    // After the refusal, no modal is left open and no server job is pending.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(w->oturum()->bekleyenIsler(), 0);

    struct Gozlem {
        int baslangic = 0;
        bool elimizde = true;
        QString eski;
        std::shared_ptr<DialogAnswer> bilgi;
    };
    auto g = std::make_shared<Gozlem>();
    // This time "Evet" is queued for the question, so the balance dialog opens next.
    auto evet = answerNextDialog(u"Evet"_s);
    auto dialog = whenModal<Tbakiyedegistir>([g](Tbakiyedegistir *d) {
        g->baslangic = d->adet->value();
        g->elimizde = d->elimizde->isVisible();
        g->eski = d->eskibakiye->text();
        // The information message is answered from inside the dialog's handler, before OK is
        // pressed.
        g->bilgi = answerNextDialog(u"Tamam"_s, 30000);
        d->adet->setValue(3);
        d->Button1->click();
    });
    p->B2Click();
    QVERIFY(evet->answered);
    QVERIFY(*dialog);
    QCOMPARE(g->baslangic, 2); // the line's balance, not 1
    QCOMPARE(g->eski, u"2"_s);
    QVERIFY(!g->elimizde);     // the stock in hand is not shown to a customer account
    QVERIFY2(waitForAnswer(g->bilgi, 40000), qPrintable(g->bilgi->error));
    QCOMPARE(g->bilgi->text, u"Bakiye Değiştirildi !"_s);
    QVERIFY(bekle());

    Database db(m_sunucu.databasePath());
    Statement st(db, "SELECT kalan FROM siparissatir WHERE sirano = ?");
    st.bind(1, siparisSatiri);
    QVERIFY(st.step());
    // The database now holds 3 for this line instead of the 2 that was ordered.
    QCOMPARE(st.real(0), 3.0);
    // The grid was reloaded, so the line is found again by its key; it may be on another row now,
    // and the focus must have followed it there.
    const int yeni = satirBul(*p->bakiyesepet, "STOKHAR_NO", siparisSatiri);
    QVERIFY(yeni >= 0);
    QCOMPARE(deger(*p->bakiyesepet, yeni, "KALAN"), 3.0);
    QCOMPARE(p->cxGrid2->focusedRow(), yeni);
}

void tst_SiparisGecmisi::fiyat_musteriHesabiReddedilir()
{
    Tbakiyesiparisler *p = bakiyePenceresi();
    QVERIFY(p);
    // The second sent stock, ordered with quantity 3.
    const Satir &s = m_gonderilen[1];
    int satir = -1;
    for (int r = 0; r < p->bakiyesepet->rowCount(); ++r)
        if (qint32(deger(*p->bakiyesepet, r, "IDNO")) == m_idno && qint32(deger(*p->bakiyesepet, r, "STOK_STOKNO")) == s.stokno)
            satir = r;
    QVERIFY(satir >= 0);
    const qint32 siparisSatiri = qint32(deger(*p->bakiyesepet, satir, "STOKHAR_NO"));
    p->cxGrid2->setFocusedRow(satir);
    auto fiyatVe = [&] {
        Database db(m_sunucu.databasePath());
        Statement st(db, "SELECT birimfiyat, ind1 FROM siparissatir WHERE sirano = ?");
        st.bind(1, siparisSatiri);
        // (-1, -1) stands for a missing row, so the comparison further down fails if the line
        // disappears.
        return st.step() ? std::pair{st.real(0), st.real(1)} : std::pair{-1.0, -1.0};
    };
    const auto once = fiyatVe();

    auto uyari = std::make_shared<std::shared_ptr<DialogAnswer>>();
    auto dialog = whenModal<Tfiyatdegistir>([uyari](Tfiyatdegistir *d) {
        // Enters new values and queues "Tamam" for the warning the refusal brings up.
        d->setDegerler(99.99, 12.5);
        *uyari = answerNextDialog(u"Tamam"_s, 30000);
        d->Button1->click();
    });
    // The item is only shown to the senior salesperson; the server refuses anyone else.
    p->F1Click();
    QVERIFY(*dialog);
    QVERIFY2(waitForAnswer(*uyari, 40000), qPrintable((*uyari)->error));
    QCOMPARE((*uyari)->title, u"Uyarı"_s);
    QCOMPARE((*uyari)->text, u"Fiyat Değiştirilemedi !"_s);
    QVERIFY(bekle());
    // The refusal must leave both stored values as they were.
    QCOMPARE(fiyatVe(), once);
}

void tst_SiparisGecmisi::tekrarSiparis_tukenenAtlanir()
{
    // The last sent stock, ordered with quantity 1, loses durum = 1 and so no longer counts as in
    // stock.
    const Satir &tukenen = m_gonderilen.last();
    {
        Database db(m_sunucu.databasePath());
        Statement st(db, "UPDATE stok SET durum = 0 WHERE stokno = ?");
        st.bind(1, tukenen.stokno);
        st.run();
        auto c = baglanti();
        TServerMethods1Client istemci(c.get());
        // The basket is emptied so that after the reorder it holds only what the reorder added.
        istemci.SepetHepsiniSil(OturumKopyasi(w->sbilgi()));
    }
    OncekiSiparislerSekmesi *o = w->oncekiSiparisler();
    sekmeyiGoster(o);
    QVERIFY(!bakiyePenceresi()); // the balances window went with its tab
    QVERIFY(satiraOdaklan(o->cxGrid3, "IDNO", m_idno));
    // Answers are queued in the order the dialogs come: the question first, then the result.
    auto soru = answerNextDialog(u"Evet"_s);
    auto sonuc = answerNextDialog(u"Tamam"_s, 30000);
    o->TekrarSiparisVer1->trigger();
    QVERIFY2(soru->answered, qPrintable(soru->error));
    QCOMPARE(soru->text, QString::number(m_idno) + u" nolu siparişin satırları güncel fiyatlarıyla sepete eklensin mi ?"_s);
    QVERIFY2(waitForAnswer(sonuc, 40000), qPrintable(sonuc->error));
    QVERIFY(bekle());
    QCOMPARE(sonuc->title, u"Uyarı"_s);
    // Two of the three lines were added; the message names the skipped stock's code and ends with
    // "(stokta yok)".
    QVERIFY2(sonuc->text.startsWith(u"2 satır sepete eklendi.\r\n"_s), qPrintable(sonuc->text));
    QVERIFY2(sonuc->text.contains(tukenen.kod + u" - "_s) && sonuc->text.endsWith(u"(stokta yok)"_s), qPrintable(sonuc->text));

    // The basket was reloaded: the other two stocks, once each, with the ordered quantities (the
    // first line's is 3 since its balance was changed to 3).
    const ClientDataSet &sp = *w->sepet();
    // Quantities are summed per stock, so a stock added twice would show up as a larger sum.
    QMap<qint32, double> sepette;
    for (int r = 0; r < sp.rowCount(); ++r)
        sepette[qint32(deger(sp, r, "STOKNO"))] += deger(sp, r, "MIKTAR");
    QCOMPARE(sp.rowCount(), 2);
    QCOMPARE(sepette, (QMap<qint32, double>{{m_gonderilen[0].stokno, 3.0},
                                            {m_gonderilen[1].stokno, m_gonderilen[1].miktar}}));
}

void tst_SiparisGecmisi::masadan_bakiyelerEnBuyuk()
{
    // The desk asks through the session; the frame opens the window for the desk's customer.
    struct Gozlem {
        bool enBuyuk = false, siparisler = false, eldeki = false;
        qint32 carino = 0;
        QSet<qint32> carinolar;
    };
    auto g = std::make_shared<Gozlem>();
    // The desk's customer 2 is within reach of salespeople only: ask as the senior salesperson,
    // then go back to the customer's session.
    struct OturumGeri {
        // Saves the session token and restores it in the destructor, so the customer session
        // returns on any exit from the test, a failed QVERIFY included.
        DSConnection &bag;
        // Initialized from bag, so bag has to stay declared before this member.
        QString token = bag.settings().token;
        ~OturumGeri() { bag.settings().token = token; }
    } geri{w->bagc()};
    TSonucBilgisi yonetici;
    // Logging in as the senior salesperson replaces the token on the window's connection until
    // geri restores it.
    QVERIFY(demoGirisi(w->bagc(), yonetici, u"DEMO-YONETICI"_s, u"YONETICI"_s, u"YONETICI1"_s));
    auto pencere = whenModal<Tbakiyesiparisler>([g](Tbakiyesiparisler *d) {
        // The window loads its data after opening; the values are read only once it has finished
        // or 30 s have passed.
        QTest::qWaitFor([d] { return !d->yukleniyor(); }, 30000);
        g->enBuyuk = d->windowState() & Qt::WindowMaximized;
        g->carino = d->carino();
        g->siparisler = d->cxGrid2->isColumnVisible(u"cxGridDBTableView1ALINANSIPARIS"_s);
        g->eldeki = d->cxGrid2->isColumnVisible(u"cxGridDBTableView1ELDEKI"_s);
        const ClientDataSet &b = *d->bakiyesepet;
        for (int r = 0; r < b.rowCount(); ++r)
            g->carinolar << qint32(deger(b, r, "CARINO"));
        d->Button1->click();
    });
    // Asks for customer 2; the window is expected to open modally and maximized.
    w->oturum()->bakiyeleriGoster(w.get(), 2);
    QVERIFY(*pencere);
    QVERIFY(g->enBuyuk);
    QCOMPARE(g->carino, 2);
    // Every loaded row has to belong to customer 2.
    QCOMPARE(g->carinolar, QSet<qint32>{2});
    // Both columns that a customer account does not see are visible to the senior salesperson.
    QVERIFY(g->siparisler);
    QVERIFY(g->eldeki);
}

void tst_SiparisGecmisi::cariDegisince_eskiSatirlarGider()
{
    OncekiSiparislerSekmesi *o = w->oncekiSiparisler();
    sekmeyiGoster(o);
    QVERIFY(w->ONCEKILER()->rowCount() > 0);
    const qint32 eski = w->sbilgi().FCARINO;
    // A load of the old customer still running when another is chosen shows nothing.
    o->soncekiShow();
    w->sbilgi().FCARINO = 0;
    w->oturum()->cariSecildi();
    // The rows go at once, and the load that finishes after that must not bring them back.
    QCOMPARE(w->ONCEKILER()->rowCount(), 0);
    QVERIFY(bekle());
    QCOMPARE(w->ONCEKILER()->rowCount(), 0);
    // Restores the customer and reloads, so the tests after this one see its data again.
    w->sbilgi().FCARINO = eski;
    w->oturum()->cariSecildi();
    QVERIFY(bekle());
}

// The balances window inside its tab while its "Bakiye Değiştir" dialog runs: an advert's tab
// switch waits for the dialog, and a switch that happens anyway hides the window without deleting
// it under the dialog; it goes once the dialog has closed.
void tst_SiparisGecmisi::bakiye_diyalogAltindaSekmeGitmez()
{
    sekmeyiGoster(w->bakiyeler());
    QPointer<Tbakiyesiparisler> p = bakiyePenceresi();
    QVERIFY(p);
    QVERIFY(p->bakiyesepet->rowCount() > 0);
    p->cxGrid2->setFocusedRow(0);
    // The tab that the advert action is expected to end up on.
    QWidget *yeniler = w->findChild<YenilerSekmesi *>();
    struct Gozlem {
        QWidget *dialogAltindaSekme = nullptr;
        bool zorlaSonraPencereVar = false;
        bool zorlaSonraGizli = false;
    };
    auto g = std::make_shared<Gozlem>();
    auto evet = answerNextDialog(u"Evet"_s);
    auto dialog = whenModal<Tbakiyedegistir>([this, g, p](Tbakiyedegistir *d) {
        // Fires the advert action while the balance dialog is modal; 300 ms of event handling
        // gives it the chance to switch tabs, which it must not take yet.
        w->DuyuruEylemi(u"#YENİ#"_s);
        QTest::qWait(300);
        g->dialogAltindaSekme = w->sPageControl1->currentWidget();
        // A switch nothing holds back: the window stays until its dialog is over.
        w->sPageControl1->setCurrentWidget(w->stokListesi());
        QTest::qWait(50);
        g->zorlaSonraPencereVar = !p.isNull();
        // The QPointer goes null if the window is deleted, so this reads hidden only while the
        // window still exists.
        g->zorlaSonraGizli = p && p->isHidden();
        // Closes the dialog with Button2, which leaves the balance as it is.
        d->Button2->click();
    });
    p->B2Click();
    QVERIFY(evet->answered);
    QVERIFY(*dialog);
    // The cast gives both sides of QCOMPARE the same type.
    QCOMPARE(g->dialogAltindaSekme, static_cast<QWidget *>(w->bakiyeler()));
    QVERIFY(g->zorlaSonraPencereVar);
    QVERIFY(g->zorlaSonraGizli);
    // Once its dialog has closed, the hidden window is deleted, and the QPointer shows this by
    // becoming null.
    QTRY_VERIFY_WITH_TIMEOUT(p.isNull(), 10000);
    // The advert's action ran once the dialog had closed.
    QTRY_COMPARE_WITH_TIMEOUT(w->sPageControl1->currentWidget(), yeniler, 10000);
    QVERIFY(bekle());
    // Shown again: a new window, loaded.
    sekmeyiGoster(w->bakiyeler());
    QVERIFY(bakiyePenceresi());
    QVERIFY(bakiyePenceresi()->bakiyesepet->rowCount() > 0);
}

// Another customer: the new-items and campaign lists and captions of the previous one go at once,
// a load still running for it is dropped, and showing the tab again loads the new customer's.
void tst_SiparisGecmisi::cariDegisince_katalogSekmeleriBosalir()
{
    QTabWidget *t = w->sPageControl1;
    // Each catalogue tab is paired with the dataset it shows.
    const QList<QPair<QWidget *, ClientDataSet *>> sekmeler{
        {w->findChild<YenilerSekmesi *>(), w->YENILER()}, {w->findChild<KampanyaliSekmesi *>(), w->kampstok()}};
    for (const auto &[sekme, veri] : sekmeler) {
        sekmeyiGoster(sekme);
        QVERIFY(veri->rowCount() > 0);
        const QString dolu = t->tabText(t->indexOf(sekme));
        // A full tab caption has the form "N=X", where N is the row count, and after the customer
        // changes it goes back to X.
        QVERIFY2(dolu.startsWith(QString::number(veri->rowCount()) + u'='), qPrintable(dolu));
        // A load for the customer still running when the customer changes.
        static_cast<KatalogSekmesi *>(sekme)->Yukle();
        w->oturum()->cariSecildi();
        QCOMPARE(veri->rowCount(), 0);
        QCOMPARE(t->tabText(t->indexOf(sekme)), dolu.section(u'=', 1));
        // The balances tab keeps its fixed caption through the change.
        QCOMPARE(t->tabText(t->indexOf(w->bakiyeler())), BakiyelerSekmesi::baslik());
        // Shown again at once: its load follows the dropped one.
        t->setCurrentWidget(sekme);
        QVERIFY(bekle());
        QTRY_VERIFY_WITH_TIMEOUT(veri->rowCount() > 0, 30000);
        QCOMPARE(t->tabText(t->indexOf(sekme)), dolu);
    }
}

// Pictures of the windows for the documentation, written only when TELMORA_SCREENSHOT_DIR is set.
void tst_SiparisGecmisi::ekranGoruntuleri()
{
    // Without the variable the test is skipped and no files are written.
    const QString klasor = qEnvironmentVariable("TELMORA_SCREENSHOT_DIR");
    if (klasor.isEmpty())
        QSKIP("TELMORA_SCREENSHOT_DIR not set");
    // Resized again so the pictures use the same window size as the start.
    w->resize(1366, 768);
    OncekiSiparislerSekmesi *o = w->oncekiSiparisler();
    sekmeyiGoster(o);
    // A short wait lets the grid paint before the grab.
    QTest::qWait(200);
    QVERIFY(w->grab().save(klasor + u"/previous-orders.png"_s));

    QVERIFY(satiraOdaklan(o->cxGrid3, "IDNO", m_idno));
    auto ayrinti = whenModal<Tayrinti_siparis>([klasor](Tayrinti_siparis *d) {
        d->resize(1266, 618);
        QTest::qWait(200);
        d->grab().save(klasor + u"/order-detail.png"_s);
        d->Button1->click();
    });
    // The handler is called directly instead of through the action.
    o->S1Click();
    QTRY_VERIFY_WITH_TIMEOUT(*ayrinti, 30000);
    QVERIFY(bekle());

    auto hareket = whenModal<Ttumsiparisler>([klasor](Ttumsiparisler *d) {
        d->resize(1266, 618);
        QTest::qWait(200);
        d->grab().save(klasor + u"/order-history.png"_s);
        d->Button1->click();
    });
    o->T1Click();
    QTRY_VERIFY_WITH_TIMEOUT(*hareket, 30000);
    QVERIFY(bekle());

    sekmeyiGoster(w->bakiyeler());
    Tbakiyesiparisler *p = bakiyePenceresi();
    QVERIFY(p && p->bakiyesepet->rowCount() > 0);
    p->cxGrid2->setFocusedRow(0);
    // Gives the footer time to follow the focused row before the picture is taken.
    QTest::qWait(600);
    QVERIFY(bekle());
    QVERIFY(w->grab().save(klasor + u"/balances.png"_s));

    auto evet = answerNextDialog(u"Evet"_s);
    auto bakiye = whenModal<Tbakiyedegistir>([klasor](Tbakiyedegistir *d) {
        QTest::qWait(100);
        d->grab().save(klasor + u"/balance-dialog.png"_s);
        // Button2 closes each dialog, so neither the balance nor the price changes.
        d->Button2->click();
    });
    p->B2Click();
    QVERIFY(*bakiye);
    auto fiyat = whenModal<Tfiyatdegistir>([klasor](Tfiyatdegistir *d) {
        QTest::qWait(100);
        d->grab().save(klasor + u"/price-dialog.png"_s);
        d->Button2->click();
    });
    p->F1Click();
    QVERIFY(*fiyat);
}

// QTEST_MAIN creates the application object and runs the slots in declared order.
QTEST_MAIN(tst_SiparisGecmisi)
#include "tst_siparisgecmisi.moc"
