// The guided tour: the real program's windows against the real server with demo data, a customer's
// day and a salesperson's, one picture per step. Each step checks what it shows, so a step that
// does not work fails the tour.
//
// With TELMORA_TOUR_DIR set, the pictures go to <dir>/tour/NN-name.png and <dir>/tour.md lists
// them with one line each (written only when every step passed); otherwise they go to a
// temporary folder and are dropped. Under X11 (tools/tour runs it under Xvfb) a picture is the
// whole screen, with a dialog over its window; elsewhere it is the window itself.
#include "account/ayrintitahsilat.h"
#include "account/cariekstresekmesi.h"
#include "account/oncekisiparislersekmesi.h"
#include "app/application.h"
#include "app/girisform.h"
#include "app/program.h"
#include "app/tform1.h"
#include "basket/onaysip.h"
#include "basket/secenekgrubu.h"
#include "basket/sepetsekmesi.h"
#include "catalogue/stokayarinti.h"
#include "catalogue/stoklistesisekmesi.h"
#include "core/baglantiac.h"
#include "core/istasyon.h"
#include "core/kurulumayarlari.h"
#include "core/sonlandir.h"
#include "desk/raporform.h"
#include "desk/seccari.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridview.h"
#include "platform/shell.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/upperlineedit.h"
#include "platform/widgets/wholenumberspinbox.h"

#include "common/modaldialogs.h"
#include "common/pdfokuma.h"
#include "common/testserver.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

int alan(const ClientDataSet &ds, const char *ad)
{
    return ds.fieldIndex(QLatin1String(ad));
}

// Types text key by key, Turkish letters included.
void yaz(QWidget *w, const QString &metin)
{
    for (QChar c : metin)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The row of `ds` whose `ad` field holds `deger`, or -1.
int satirBul(const ClientDataSet &ds, const char *ad, double deger)
{
    const int f = alan(ds, ad);
    for (int r = 0; r < ds.rowCount(); ++r)
        if (ds.doubleValue(r, f) == deger)
            return r;
    return -1;
}

struct Adim {
    QString dosya;
    QString satir;
};

} // namespace

class Tur : public QObject
{
    Q_OBJECT

    QTemporaryDir m_ev;
    QTemporaryDir m_gecici;
    QString m_cikis;          // where tour.md goes; the pictures go to its tour/ folder
    TestServer m_sunucu;
    int m_sonlandir = 0;
    std::optional<SonlandirKancasi> m_kanca;
    std::optional<IstasyonKaynakKancasi> m_istasyon;
    QList<QUrl> m_acilanlar;
    QList<Adim> m_adimlar;
    bool m_hata = false;
    QElapsedTimer m_sure;

    std::unique_ptr<TForm1> w;   // the window of the sign-in running now
    qint64 m_stokno = 0;         // the part put into the basket
    QString m_kod, m_oem;        // its code and OEM number
    qint32 m_siparis = 0;        // the order sent

    void istasyonOl(const QString &kimlik)
    {
        IstasyonKaynaklari k = IstasyonKaynaklari::gercek();
        k.diskSerial = [kimlik] { return kimlik; };
        m_istasyon.reset();
        m_istasyon.emplace(k);
    }

    bool bekle()
    {
        return QTest::qWaitFor([this] { return !w->sunucuBekleniyor(); }, 30000);
    }

    QTabWidget *sekmeler() const { return w->findChild<QTabWidget *>(u"sPageControl1"_s); }
    QString baslik(QWidget *sayfa) const { return sekmeler()->tabText(sekmeler()->indexOf(sayfa)); }

    // One picture of the step: the screen under X11, else `pencere` (a top-level window).
    bool resim(const QString &ad, QWidget *pencere, const QString &satir)
    {
        QTest::qWait(250);
        QImage img;
        if (QGuiApplication::platformName() == u"xcb"_s)
            img = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        else
            img = pencere->window()->grab().toImage();
        const QString dosya = u"tour/"_s + ad + u".png"_s;
        if (img.isNull() || !img.save(QDir(m_cikis).filePath(dosya))) {
            // Also where no check follows (inside a dialog's handler): the tour has failed.
            qWarning("could not write %s", qPrintable(dosya));
            m_hata = true;
            return false;
        }
        m_adimlar << Adim{dosya, satir};
        return true;
    }

    // A search typed into the search box and sent with Enter; true when it ended with results.
    bool ara(const QString &yazi)
    {
        auto *araedit = w->findChild<UpperLineEdit *>(u"araedit"_s);
        QSignalSpy bitti(w->stokListesi(), &StokListesiSekmesi::AramaBitti);
        araedit->setFocus();
        araedit->selectAll();
        QTest::keyClicks(araedit, yazi);
        QTest::keyClick(araedit, Qt::Key_Return);
        return bitti.wait(30000) && bitti.first().first().toBool() && w->stok()->rowCount() > 0;
    }

    // A real double-click on the row of the stock list that holds `stokno`.
    bool satiraCiftTikla(qint64 stokno)
    {
        GridView *grid = w->stokListesi()->cxGrid1;
        const int satir = satirBul(*w->stok(), "STOK_STOKNO", double(stokno));
        const int gorunen = grid->shownRows().indexOf(satir);
        if (satir < 0 || gorunen < 0)
            return false;
        QTableView *tablo = grid->tableView();
        const int kolon = tablo->columnAt(tablo->viewport()->width() / 4);
        const QModelIndex hucre = tablo->model()->index(gorunen, kolon);
        tablo->scrollTo(hucre);
        const QPoint nokta = tablo->visualRect(hucre).center();
        QTest::mouseClick(tablo->viewport(), Qt::LeftButton, {}, nokta);
        QTest::mouseDClick(tablo->viewport(), Qt::LeftButton, {}, nokta);
        return true;
    }

    double sepetMiktari(qint64 stokno) const
    {
        const int r = satirBul(*w->sepet(), "STOKNO", double(stokno));
        return r < 0 ? -1 : w->sepet()->doubleValue(r, alan(*w->sepet(), "MIKTAR"));
    }

    // Types into the next login window and signs in; a picture of it first.
    void girisYapinca(const QString &ad, const QString &sifre, const QString &resimAdi, const QString &satir)
    {
        whenModal<Tgirisform>(
            [this, ad, sifre, resimAdi, satir](Tgirisform *g) {
                auto *adi = g->findChild<QLineEdit *>(u"adi"_s);
                auto *sif = g->findChild<QLineEdit *>(u"sifre"_s);
                adi->clear();
                adi->setFocus();
                QTest::keyClicks(adi, ad);
                sif->clear();
                QTest::keyClicks(sif, sifre);
                sif->setFocus();
                resim(resimAdi, g, satir);
                QTest::keyClick(sif, Qt::Key_Return);
            },
            60000);
    }

    // The main window as the program shows it, at the size of the screen the tour is drawn at.
    bool pencereyiGoster()
    {
        w->move(0, 0);
        w->resize(1366, 768);
        w->show();
        return QTest::qWaitForWindowExposed(w.get());
    }

    // The next desk: once its lists are in, the row `secim` picks is focused, a picture, "Seç".
    std::shared_ptr<ModalWait> masadaSec(std::function<int(const ClientDataSet &)> secim, const QString &resimAdi,
                                         const QString &resimSatiri, QString *secilen)
    {
        return whenModal<Tseccari>(
            [this, secim, resimAdi, resimSatiri, secilen](Tseccari *m) {
                (void)QTest::qWaitFor([m] { return m->bekleyenCagrilar() == 0; }, 30000);
                m->NEdit1->setFocus();
                QTest::keyClick(m->NEdit1, Qt::Key_Return);   // every customer of the salesperson
                (void)QTest::qWaitFor([m] { return m->bekleyenCagrilar() == 0; }, 30000);
                const ClientDataSet *ds = m->cxGrid1->dataSet();
                const int satir = ds ? secim(*ds) : -1;
                if (satir >= 0 && satir < ds->rowCount()) {
                    m->cxGrid1->setFocusedRow(satir);
                    *secilen = ds->textValue(satir, ds->fieldIndex(u"CARIKOD"_s));
                }
                m->cxGrid1->tableView()->setFocus();
                resim(resimAdi, m, resimSatiri);
                m->Button1->click();
            },
            60000);
    }

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void musteri_giris();
    void musteri_adlaArama();
    void musteri_kodlaArama();
    void musteri_oemIleArama();
    void musteri_satirPenceresiVeEkle();
    void musteri_miktarDegistir();
    void musteri_sepet();
    void musteri_siparisGonder();
    void musteri_oncekiSiparisler();
    void musteri_ekstre();
    void musteri_makbuzPdf();
    void satici_girisVeMasa();
    void satici_baskaCari();
    void satici_raporlar();
};

void Tur::initTestCase()
{
    m_sure.start();
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QVERIFY(m_ev.isValid() && m_gecici.isValid());
    m_cikis = qEnvironmentVariable("TELMORA_TOUR_DIR");
    if (m_cikis.isEmpty())
        m_cikis = m_gecici.path();
    QVERIFY(QDir(m_cikis).mkpath(u"tour"_s));
    qputenv("HOME", QFile::encodeName(m_ev.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_ev.filePath(u"config"_s)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_ev.filePath(u"data"_s)));

    const int web = TestServer::freePort();
    QVERIFY2(m_sunucu.start(true, {u"--web-port"_s, QString::number(web)}), qPrintable(m_sunucu.errorString()));
    const QByteArray kok = "http://127.0.0.1:" + QByteArray::number(web);
    QFile f(m_ev.filePath(u"telmora.conf"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[sunucu]\nhost=127.0.0.1\n[web]\nsite=" + kok + "/\nipservis=" + kok + "\nkurulum=" + kok
            + "\n[toptanci]\nadres1=Telmora Otomotiv Yedek Parça San. ve Tic. A.Ş.\n"
              "adres2=\"Sanayi Mah. Motor Cad. No: 12, 34000 İstanbul\"\n");
    f.close();
    KurulumAyarlari::setDosya(f.fileName());
    // Documents the program opens (the receipt) are noted, not shown; the program's end is counted.
    setShellOpenHook([this](const QUrl &u) {
        m_acilanlar << u;
        return true;
    });
    m_kanca.emplace([this] { ++m_sonlandir; });
    setBaglantiBekleme([](int) {});
}

void Tur::cleanup()
{
    if (QTest::currentTestFailed())
        m_hata = true;
    clearDialogAnswers();
}

void Tur::cleanupTestCase()
{
    w.reset();
    qInfo("tour: %lld ms", m_sure.elapsed());
    QVERIFY2(!m_hata, "a step failed; tour.md is not written");
    QVERIFY(!m_adimlar.isEmpty());
    QFile md(QDir(m_cikis).filePath(u"tour.md"_s));
    QVERIFY(md.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray t = "# A guided tour\n\n"
                   "A customer's day and a salesperson's, on the real program against the reference server with its "
                   "demo data (`tools/tour` drew these pictures under a virtual display at 1366 x 768; each step is also "
                   "checked, so the tour fails when a step does not work).\n\n";
    int n = 0;
    for (const Adim &a : std::as_const(m_adimlar)) {
        ++n;
        t += QByteArray::number(n) + ". " + a.satir.toUtf8() + "\n\n   ![" + a.satir.toUtf8() + "](" + a.dosya.toUtf8()
             + ")\n\n";
    }
    md.write(t);
}

// Sign-in: the workstation is the customer MUSTERI's; name and password typed into the login.
void Tur::musteri_giris()
{
    istasyonOl(u"DEMO-MUSTERI"_s);
    w = std::make_unique<TForm1>();
    w->bagc().setPort(m_sunucu.port());
    w->_acilisgoruldu = true;   // the opening adverts would cover the first picture
    girisYapinca(u"MUSTERI"_s, u"MUSTERI1"_s, u"01-sign-in"_s,
                 u"The customer signs in: user name and password on the login window."_s);
    QVERIFY(w->Baslat());
    QCOMPARE(m_sonlandir, 0);
    QCOMPARE(w->sbilgi().FADI, u"MUSTERI"_s);
    QVERIFY(pencereyiGoster());
    QTRY_COMPARE_WITH_TIMEOUT(w->findChild<QLabel *>(u"kullanicilbl"_s)->text(), u"MUSTERI"_s, 20000);
    QVERIFY(bekle());
    QVERIFY(resim(u"02-main-window"_s, w.get(),
                  u"The main window: the customer and the salesperson in the header, the search bar, the tabs."_s));
}

void Tur::musteri_adlaArama()
{
    QVERIFY(w);
    QVERIFY(ara(u"fren"_s));
    const ClientDataSet &s = *w->stok();
    QCOMPARE(baslik(w->stokListesi()), QString::number(s.rowCount()) + u"=Stok Listesi"_s);
    QCOMPARE(sekmeler()->currentWidget(), w->stokListesi());
    // The part the day goes on with: one with a picture and an OEM number.
    for (int r = 0; r < s.rowCount() && !m_stokno; ++r) {
        const QString oem = s.textValue(r, alan(s, "OEM1")).trimmed();
        if (s.doubleValue(r, alan(s, "RESIM")) == 1 && oem.size() >= 5) {
            m_stokno = qint64(s.doubleValue(r, alan(s, "STOK_STOKNO")));
            m_kod = s.textValue(r, alan(s, "BARKOD")).trimmed();
            m_oem = oem;
        }
    }
    QVERIFY2(m_stokno && !m_kod.isEmpty(), "no part with a picture and an OEM number among the results");
    QVERIFY(resim(u"03-search-by-name"_s, w.get(),
                  u"Search by name: \"fren\" typed into the search box; the stock list counts its rows in the tab's caption."_s));
}

void Tur::musteri_kodlaArama()
{
    QVERIFY(m_stokno);
    QVERIFY(ara(m_kod));
    QVERIFY2(satirBul(*w->stok(), "STOK_STOKNO", double(m_stokno)) >= 0, qPrintable(m_kod));
    QVERIFY(resim(u"04-search-by-code"_s, w.get(), u"Search by the part's code (%1): the part itself comes up."_s.arg(m_kod)));
}

void Tur::musteri_oemIleArama()
{
    QVERIFY(m_stokno);
    QVERIFY(ara(m_oem));
    QVERIFY2(satirBul(*w->stok(), "STOK_STOKNO", double(m_stokno)) >= 0, qPrintable(m_oem));
    QVERIFY(resim(u"05-search-by-oem"_s, w.get(),
                  u"Search by the OEM number (%1): the part made for it comes up."_s.arg(m_oem)));
}

// The line dialog by a double-click on the part: quantity 4, "Sipariş ekle" with Enter.
void Tur::musteri_satirPenceresiVeEkle()
{
    QVERIFY(m_stokno);
    QString pencereBasligi;
    double kdvli = 0, tutar = 0;
    auto dialog = whenModal<Tstokayarinti>(
        [&](Tstokayarinti *d) {
            pencereBasligi = d->windowTitle();
            kdvli = d->kdvlifiyat;
            d->adet->setFocus();
            d->adet->setValue(4);
            tutar = d->geneltutar->value();
            resim(u"06-line-dialog"_s, d,
                  u"The line dialog (double-click on the part): picture, prices, quantity 4 and its total; Enter adds it."_s);
            QTest::keyClick(d->adet, Qt::Key_Return);
        },
        30000);
    QVERIFY(satiraCiftTikla(m_stokno));
    QTRY_VERIFY_WITH_TIMEOUT(*dialog, 30000);
    QVERIFY(bekle());
    QCOMPARE(pencereBasligi, u"Sepete Ekle"_s);
    QCOMPARE(qRound64(tutar * 100), qRound64(kdvli * 4 * 100));
    QCOMPARE(sepetMiktari(m_stokno), 4.0);
    QCOMPARE(baslik(w->sepetSekmesi()), QString::number(w->sepet()->rowCount()) + u"=Sepet"_s);
}

// The same part again: the dialog shows the basket line's quantity; it becomes 6.
void Tur::musteri_miktarDegistir()
{
    QVERIFY(m_stokno);
    int onceki = 0;
    auto dialog = whenModal<Tstokayarinti>(
        [&](Tstokayarinti *d) {
            onceki = d->adet->value();
            d->adet->setFocus();
            d->adet->setValue(6);
            resim(u"07-change-quantity"_s, d,
                  u"The part again: the dialog opens with the basket's quantity (4), changed to 6."_s);
            QTest::keyClick(d->adet, Qt::Key_Return);
        },
        30000);
    QVERIFY(satiraCiftTikla(m_stokno));
    QTRY_VERIFY_WITH_TIMEOUT(*dialog, 30000);
    QVERIFY(bekle());
    QCOMPARE(onceki, 4);
    QCOMPARE(sepetMiktari(m_stokno), 6.0);
}

// The basket tab: only the new line selected, delivery by cargo with a firm, a note.
void Tur::musteri_sepet()
{
    QVERIFY(m_stokno);
    SepetSekmesi *s = w->sepetSekmesi();
    sekmeler()->setCurrentWidget(s);
    QVERIFY(bekle());
    s->Button5->click();
    QVERIFY(bekle());
    const int r = satirBul(*w->sepet(), "STOKNO", double(m_stokno));
    QVERIFY(r >= 0);
    s->cxGrid2->setFocusedRow(r);
    s->cxGrid2->setFocusedColumn(u"cxGridDBTableView1SEC"_s);
    s->Deitir1Click();
    QVERIFY(bekle());
    const int sec = alan(*w->sepet(), "SEC");
    for (int i = 0; i < w->sepet()->rowCount(); ++i)
        QCOMPARE(w->sepet()->doubleValue(i, sec), i == r ? 1.0 : 0.0);
    QVERIFY(s->geneltoplaml->text() != u"0,00"_s);
    s->teslimbox->SetItemIndex(1);
    for (QAbstractButton *b : s->boxkargo->findChildren<QAbstractButton *>())
        if (b->text() == s->boxkargo->Metin(0))
            b->click();
    QVERIFY(bekle());
    const int firma = s->kargocombo->findText(u"ANADOLU KARGO"_s);
    QVERIFY(firma > 0);
    s->kargocombo->setCurrentIndex(firma);
    s->aciklamagir->setFocus();
    yaz(s->aciklamagir, u"Öğleden önce teslim rica ederiz."_s);
    QVERIFY(resim(u"08-basket"_s, w.get(),
                  u"The basket: the new line selected, its totals, delivery by cargo (ANADOLU KARGO) and a note."_s));
}

// "Gönder", the confirmation with its summary, "Evet", the message naming the order.
void Tur::musteri_siparisGonder()
{
    QVERIFY(m_stokno);
    SepetSekmesi *s = w->sepetSekmesi();
    QString ozet;
    std::shared_ptr<DialogAnswer> tamam;
    auto onay = whenModal<TONAYSIP>(
        [&](TONAYSIP *d) {
            ozet = d->Label2->text();
            resim(u"09-send-order"_s, d, u"\"Gönder\": the confirmation sums the order up; \"Evet\" sends it."_s);
            d->Button1->click();
            tamam = answerNextDialog(u"Tamam"_s, 30000);
        },
        30000);
    QTest::mouseClick(s->Button1, Qt::LeftButton);
    QVERIFY(*onay);
    QVERIFY(tamam);
    QVERIFY2(waitForAnswer(tamam, 40000), qPrintable(tamam->error));
    const QStringList mesaj = tamam->text.split(u"\r\n"_s);
    QCOMPARE(mesaj.first(), u"Siparişiniz Gönderildi !"_s);
    QVERIFY(bekle());
    QVERIFY2(ozet.contains(u"Öğleden önce teslim rica ederiz."_s), qPrintable(ozet));
    QCOMPARE(satirBul(*w->sepet(), "STOKNO", double(m_stokno)), -1);
    // The message names the order.
    static const QRegularExpression sayi(u"Sipariş No: (\\d+)"_s);
    const auto m = sayi.match(tamam->text);
    QVERIFY2(m.hasMatch(), qPrintable(tamam->text));
    m_siparis = m.captured(1).toInt();
}

// The previous orders: the order just sent comes first.
void Tur::musteri_oncekiSiparisler()
{
    QVERIFY(m_siparis > 0);
    OncekiSiparislerSekmesi *o = w->oncekiSiparisler();
    QSignalSpy yuklendi(o, &OncekiSiparislerSekmesi::Yuklendi);
    sekmeler()->setCurrentWidget(o);
    QVERIFY(yuklendi.count() > 0 || yuklendi.wait(30000));
    QVERIFY(bekle());
    const ClientDataSet &d = *w->ONCEKILER();
    const int r = satirBul(d, "IDNO", m_siparis);
    QVERIFY2(r >= 0, qPrintable(QString::number(m_siparis)));
    QCOMPARE(o->cxGrid3->focusedRow(), r);
    QVERIFY(resim(u"10-previous-orders"_s, w.get(),
                  u"Previous orders: the order just sent (no. %1) first and focused."_s.arg(m_siparis)));
}

void Tur::musteri_ekstre()
{
    QVERIFY(w);
    auto *e = w->findChild<CariEkstreSekmesi *>(u"sccariekstre"_s);
    QVERIFY(e);
    QSignalSpy yuklendi(e, &CariEkstreSekmesi::Yuklendi);
    sekmeler()->setCurrentWidget(e);
    QVERIFY(yuklendi.wait(30000));
    QVERIFY(!yuklendi.first().first().toBool());
    QVERIFY(bekle());
    QVERIFY(w->EKSTRE()->rowCount() > 0);
    QVERIFY(resim(u"11-statement"_s, w.get(),
                  u"The account statement: invoices and collections with the running balance."_s));
}

// A card payment in the statement: its window, "PDF Al", the receipt.
void Tur::musteri_makbuzPdf()
{
    auto *e = w ? w->findChild<CariEkstreSekmesi *>(u"sccariekstre"_s) : nullptr;
    QVERIFY(e);
    const ClientDataSet &ek = *w->EKSTRE();
    int r = -1;
    for (int i = 0; i < ek.rowCount() && r < 0; ++i)
        if (ek.textValue(i, alan(ek, "EVRAK")) == u"THS0900002"_s)
            r = i;
    QVERIFY(r >= 0);
    QString makbuz;
    auto pencere = whenModal<Tayrinti_tahsilat>(
        [&](Tayrinti_tahsilat *d) {
            resim(u"12-collection"_s, d, u"A collection by card (THS0900002) opened from the statement."_s);
            QSignalSpy bitti(d, &Tayrinti_tahsilat::BelgeBitti);
            d->belgeyaz->click();
            if (bitti.wait(30000))
                makbuz = bitti.first().first().toString();
            d->Kapat->click();
        },
        30000);
    e->cxGrid5->setFocusedRow(r);
    e->cxGrid5->tableView()->setFocus();
    e->H1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(*pencere, 30000);
    QVERIFY(bekle());
    QVERIFY2(!makbuz.isEmpty(), "no receipt was written");
    QCOMPARE(m_acilanlar.value(m_acilanlar.size() - 1), QUrl::fromLocalFile(makbuz));
    const QString metin = pdfMetni(makbuz);
    QVERIFY2(metin.contains(u"Sanal POS Ödeme Makbuzu"_s), qPrintable(metin));
    const QString dosya = u"tour/13-receipt-pdf.png"_s;
    QVERIFY(pdfResmi(makbuz, QDir(m_cikis).filePath(dosya)));
    m_adimlar << Adim{dosya, u"\"PDF Al\": the receipt the server renders, saved and opened (its first page)."_s};
}

// The salesperson's workstation: the login, then the desk to choose a customer from.
void Tur::satici_girisVeMasa()
{
    w.reset();
    istasyonOl(u"DEMO-SATICI"_s);
    w = std::make_unique<TForm1>();
    w->bagc().setPort(m_sunucu.port());
    w->_acilisgoruldu = true;
    girisYapinca(u"SATICI"_s, u"SATICI1"_s, u"14-salesperson-sign-in"_s, u"The salesperson signs in on the same login."_s);
    QString secilen;
    auto masa = masadaSec([](const ClientDataSet &) { return 0; }, u"15-desk"_s,
                          u"The customer desk: the salesperson's customers with their counters; \"Seç\" takes one."_s,
                          &secilen);
    QVERIFY(w->Baslat());
    QVERIFY(*masa);
    QCOMPARE(m_sonlandir, 0);
    QVERIFY(!secilen.isEmpty());
    QCOMPARE(w->sbilgi().Fcarikod, secilen);
    QVERIFY(pencereyiGoster());
    QTRY_COMPARE_WITH_TIMEOUT(w->findChild<QLabel *>(u"kullanicilbl"_s)->text(), u"SATICI"_s, 20000);
    QVERIFY(bekle());
    QVERIFY(!w->findChild<QWidget *>(u"musteritus"_s)->isHidden());
    QVERIFY(resim(u"16-salesperson-main-window"_s, w.get(),
                  u"The main window for the chosen customer (%1), with \"Başka Cari Seç\" in the header."_s.arg(secilen)));
}

// "Başka Cari Seç": the desk again, another customer; the window follows.
void Tur::satici_baskaCari()
{
    QVERIFY(w && w->sbilgi().FCARINO > 0);
    const qint32 once = w->sbilgi().FCARINO;
    QString secilen;
    // A customer of another name with lines in the basket, so that the window visibly follows.
    const QString onceki = w->sbilgi().FCariAdi;
    auto baska = [onceki](const ClientDataSet &d) {
        for (int r = 0; r < d.rowCount(); ++r)
            if (d.textValue(r, alan(d, "CARIADI")) != onceki && d.doubleValue(r, alan(d, "SEPET")) > 0)
                return r;
        return -1;
    };
    auto masa = masadaSec(baska, u"17-switch-customer"_s,
                          u"\"Başka Cari Seç\" opens the desk again; a customer of another name is chosen."_s, &secilen);
    w->findChild<QPushButton *>(u"musteritus"_s)->click();
    QTRY_VERIFY_WITH_TIMEOUT(*masa, 60000);
    QVERIFY(bekle());
    QVERIFY(!secilen.isEmpty());
    QCOMPARE(w->sbilgi().Fcarikod, secilen);
    QVERIFY(w->sbilgi().FCARINO != once);
    QCOMPARE(w->findChild<QLabel *>(u"cariadilbl"_s)->text(), w->sbilgi().FCariAdi);
    QVERIFY(w->sepet()->rowCount() > 0);
    QCOMPARE(baslik(w->sepetSekmesi()), QString::number(w->sepet()->rowCount()) + u"=Sepet"_s);
    QVERIFY(resim(u"18-other-customer"_s, w.get(),
                  u"The window now works for %1: the header and the basket's count follow the choice."_s.arg(secilen)));
}

// "Raporlar" from the general menu: the received orders by salesperson, today's order among them.
void Tur::satici_raporlar()
{
    QAction *r1 = w ? w->findChild<QAction *>(u"R1"_s) : nullptr;
    QVERIFY(r1 && r1->isVisible());
    bool yuklendi = false, ikinci = false;
    auto rapor = whenModal<Traporform>(
        [&](Traporform *f) {
            // It opens maximized; the virtual display has no window manager to do that.
            f->move(0, 0);
            f->resize(1366, 768);
            f->tarih1->setDate(QDate::currentDate().addDays(-20));
            {
                QSignalSpy y(f, &Traporform::Yuklendi);
                f->Button1->click();
                yuklendi = y.wait(60000) && !y.first().at(1).toBool();
            }
            f->cxGrid1->expandAll();
            resim(u"19-reports"_s, f, u"Reports: the received orders of the last 20 days grouped by salesperson, with a chart."_s);
            f->cxPageControl1->setCurrentWidget(f->tabstok);
            {
                QSignalSpy y(f, &Traporform::Yuklendi);
                f->Button1->click();
                ikinci = y.wait(60000) && !y.first().at(1).toBool();
            }
            resim(u"20-best-sellers"_s, f, u"Reports: the best sellers of the same days."_s);
            f->reject();
        },
        30000);
    r1->trigger();
    QVERIFY(*rapor);
    QVERIFY(yuklendi);
    QVERIFY(ikinci);
}

int main(int argc, char *argv[])
{
    // The program's own application object and what it prepares before its first window.
    Application app(argc, argv);
    BaslangicHazirligi(app);
    Tur t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tour.moc"
