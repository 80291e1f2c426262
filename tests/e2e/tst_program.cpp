// The whole program through its real main window against the real server (fresh demo database,
// its web side on a second port): the start-up with a typed sign-in, a stock search, a part put
// into the basket through the line dialog, the basket totals and the order sent.
#include "e2e/resimkaydet.h"
#include "app/application.h"
#include "app/program.h"
#include "core/baglantiac.h"
#include "app/girisform.h"
#include "core/istasyon.h"
#include "core/kurulumayarlari.h"
#include "core/sonlandir.h"
#include "app/tform1.h"
#include "basket/onaysip.h"
#include "basket/secenekgrubu.h"
#include "basket/sepetsekmesi.h"
#include "catalogue/stokayarinti.h"
#include "catalogue/stoklistesisekmesi.h"
#include "common/modaldialogs.h"
#include "common/testserver.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/wholenumberspinbox.h"
#include "server/database.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;
using telmora::server::Database;
using telmora::server::Statement;

namespace {

// Types text key by key into the focused widget, Turkish letters included.
void yaz(QWidget *w, const QString &metin)
{
    // Each character goes out as a key click that carries only its text, with Qt::Key_unknown as
    // the key code, so letters such as ğ or ö that have no Qt key of their own still reach the
    // widget as typed text.
    for (QChar c : metin)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Looks a field up by its name so the rows below can be read by column index; every caller passes
// a field name the dataset is expected to have.
int alan(const ClientDataSet &ds, const char *ad)
{
    return ds.fieldIndex(QLatin1String(ad));
}

// Rounds to whole kuruş the same way on both sides of a comparison, for example 10.126 → 1012.6 →
// 1013 → 10.13; std::round sends halves away from zero.
double kurus(double d)
{
    return std::round(d * 100) / 100;
}

// Formats with the default QLocale, so the expected text follows the locale that the start-up
// preparation in initTestCase set; with Turkish rules 1234.5 becomes "1.234,50".
QString para(double d)
{
    return QLocale().toString(d, 'f', 2);
}

} // namespace

// One slot drives the whole flow. The fields hold everything that flow needs from outside the
// program: a temporary home, a running server and two hooks that stay installed for the test
// object's lifetime.
class tst_Program : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    TestServer m_sunucu;
    // Counts calls to the termination hook; the flow checks that it is still 0 after sign-in and
    // after the order, so nothing in the flow asked the program to end.
    int m_sonlandir = 0;
    // Kept optional so it can be built in initTestCase, once `this` can be captured, and stays
    // installed until the test object goes away.
    std::optional<SonlandirKancasi> m_kanca;
    // Holds the workstation-source override that is built in initTestCase; it is declared last, so
    // it is destroyed first.
    std::optional<IstasyonKaynakKancasi> m_istasyon;

    // The base URL of the server's web side. It is written into the config file for the site, the
    // IP service and the installation address, all on 127.0.0.1.
    QString webKok(int port) const { return u"http://127.0.0.1:"_s + QString::number(port); }

private Q_SLOTS:
    void initTestCase();
    // Clears any dialog answers still queued, so an answer armed but not used in one slot cannot
    // catch a dialog in a later one.
    void cleanup() { clearDialogAnswers(); }
    void girisAramaSepetSiparis();
};

void tst_Program::initTestCase()
{
    // The system's locale is not Turkish here (ctest runs with LC_ALL=C.UTF-8): the program's own
    // start-up preparation makes amounts and dates Turkish.
    QVERIFY(QLocale::system().language() != QLocale::Turkish);
    // The cast relies on main having created the program's own Application, which is a
    // QApplication.
    BaslangicHazirligi(*static_cast<QApplication *>(QCoreApplication::instance()));
    QVERIFY(m_home.isValid());
    // The config and data locations move into the temporary home, so the run neither reads nor
    // writes the user's real settings.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(u"config"_s).toUtf8());
    qputenv("XDG_DATA_HOME", m_home.filePath(u"data"_s).toUtf8());
    // The web side needs a port of its own, taken before start so it can be passed in and also
    // written into the config.
    const int webPort = TestServer::freePort();
    QVERIFY2(m_sunucu.start(true, {u"--web-port"_s, QString::number(webPort)}), qPrintable(m_sunucu.errorString()));

    const QString ayar = m_home.filePath(u"telmora.conf"_s);
    QFile f(ayar);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray web = webKok(webPort).toUtf8();
    // Only the host is written under [sunucu]; the server's port is set on each session in the
    // test slot instead.
    f.write("[sunucu]\nhost=127.0.0.1\n[web]\nsite=" + web + "/\nipservis=" + web + "\nkurulum=" + web
            + "\n[toptanci]\nadres1=Telmora Otomotiv\nadres2=Sanayi Mah. 12\n");
    f.close();
    // From here on, the installation settings are read from the file written above.
    KurulumAyarlari::setDosya(ayar);

    // This machine is the customer's registered workstation.
    IstasyonKaynaklari k = IstasyonKaynaklari::gercek();
    // The disk serial now reads as the demo customer's registered station, so the sign-in below is
    // accepted as coming from that machine.
    k.diskSerial = [] { return u"DEMO-MUSTERI"_s; };
    m_istasyon.emplace(k);
    // Replaces the program's termination with a counter, so an unexpected termination request
    // shows up as a failed comparison instead of ending the test process.
    m_kanca.emplace([this] { ++m_sonlandir; });
    // The connection-wait hook is given a callback that ignores its number and returns at once.
    setBaglantiBekleme([](int) {});
}

void tst_Program::girisAramaSepetSiparis()
{
    // Start-up as the program does it; the login is answered by typing into its fields.
    Oturum *oturum = TForm1::OturumuHazirla(new Oturum);
    // Only the port is set here; the host comes from the config file written in initTestCase.
    oturum->bagc().setPort(m_sunucu.port());
    bool girisAcildi = false;
    bool anaPencereArkada = false;
    // The handler is registered before GirisVeAnaPencere opens the login modally; it waits up to
    // 30 s for that dialog to appear.
    auto giris = whenModal<Tgirisform>(
        [&girisAcildi, &anaPencereArkada](Tgirisform *g) {
            girisAcildi = true;
            // The main window is built behind the open login.
            anaPencereArkada = QTest::qWaitFor(
                [] {
                    // Polls the top-level widgets for up to 10 s until a TForm1 exists. This shows
                    // that the main window is built while the login is still open, not after it.
                    const QWidgetList pencereler = QApplication::topLevelWidgets();
                    return std::any_of(pencereler.begin(), pencereler.end(),
                                       [](QWidget *w) { return qobject_cast<TForm1 *>(w) != nullptr; });
                },
                10000);
            auto *adi = g->findChild<QLineEdit *>(u"adi"_s);
            auto *sifre = g->findChild<QLineEdit *>(u"sifre"_s);
            // The fields are cleared first, so any text already in them does not get joined to the
            // typed name and password.
            adi->clear();
            adi->setFocus();
            QTest::keyClicks(adi, u"MUSTERI"_s);
            QTest::keyClick(adi, Qt::Key_Return);
            sifre->clear();
            QTest::keyClicks(sifre, u"MUSTERI1"_s);
            // Return in the password field submits the login, and GirisVeAnaPencere then returns.
            QTest::keyClick(sifre, Qt::Key_Return);
        },
        30000);
    bool girildi = false;
    // GirisVeAnaPencere hands back ownership of the main window and reports through girildi
    // whether the sign-in went through; that flag is passed on to GirisSonrasi.
    const std::unique_ptr<TForm1> pencere = GirisVeAnaPencere(oturum, &girildi);
    TForm1 &form = *pencere;
    QVERIFY(girisAcildi);
    QVERIFY(anaPencereArkada);
    QCOMPARE(form.oturum(), oturum);
    // The opening adverts have their own test.
    form._acilisgoruldu = true;
    QVERIFY(form.GirisSonrasi(girildi));
    // The sign-in and the steps after it must not have asked the program to end.
    QCOMPARE(m_sonlandir, 0);
    QCOMPARE(form.sbilgi().FADI, u"MUSTERI"_s);
    // The customer number is kept so the order can be found in the database at the end.
    const int carino = form.sbilgi().FCARINO;
    QVERIFY(carino > 0);

    // A fixed size keeps the saved screenshots the same from run to run.
    form.resize(1350, 760);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The user label fills only after the server answers, so the check is retried for up to 20 s.
    QTRY_COMPARE_WITH_TIMEOUT(form.findChild<QLabel *>(u"kullanicilbl"_s)->text(), u"MUSTERI"_s, 20000);

    auto *sekmeler = form.findChild<QTabWidget *>(u"sPageControl1"_s);
    auto *stokListesi = form.findChild<StokListesiSekmesi *>();
    auto *sepetSekmesi = form.findChild<SepetSekmesi *>();
    ClientDataSet *stok = form.stok();
    ClientDataSet *sepet = form.sepet();
    // Waits up to 30 s for the form to stop waiting on the server, then returns the real state, so
    // a timeout makes the QVERIFY around it fail.
    auto bekle = [&form] {
        QTest::qWaitFor([&form] { return !form.sunucuBekleniyor(); }, 30000);
        return !form.sunucuBekleniyor();
    };
    QVERIFY(sekmeler && stokListesi && sepetSekmesi && stok && sepet);
    // Tab captions carry a row count, as in "12=Stok Listesi", so the caption is read through the
    // page's index.
    auto baslik = [sekmeler](QWidget *w) { return sekmeler->tabText(sekmeler->indexOf(w)); };

    // The search: typed into the search box, Enter.
    auto *araedit = form.findChild<QLineEdit *>(u"araedit"_s);
    // The spy must exist before Enter is pressed, or a fast AramaBitti would be missed; the
    // signal's first argument must be true.
    QSignalSpy bitti(stokListesi, &StokListesiSekmesi::AramaBitti);
    araedit->setFocus();
    QTest::keyClicks(araedit, u"fren"_s);
    // The search box upper-cases as it is typed: "fren" reads back as "FREN".
    QCOMPARE(araedit->text(), u"FREN"_s);
    QTest::keyClick(araedit, Qt::Key_Return);
    QVERIFY(bitti.wait(30000));
    QVERIFY(bitti.first().first().toBool());
    const int n = stok->rowCount();
    QVERIFY(n > 0);
    // The caption's count, the dataset's row count and the grid's row count must all agree.
    QCOMPARE(baslik(stokListesi), QString::number(n) + u"=Stok Listesi"_s);
    QCOMPARE(stokListesi->cxGrid1->rowCount(), n);
    QCOMPARE(sekmeler->currentWidget(), stokListesi);
    // Amounts the Turkish way: 1.234,56.
    const QString fiyat = stok->displayText(0, alan(*stok, "NETFIYAT"));
    // The pattern checks for dot-grouped thousands and a comma with two decimals, for example
    // "1.234,56" or "12,00".
    QVERIFY2(QRegularExpression(u"^\\d{1,3}(\\.\\d{3})*,\\d{2}$"_s).match(fiyat).hasMatch(), qPrintable(fiyat));
    resimKaydet(&form, u"program-stocklist.png"_s);

    // A part with a picture, through the double-click path: quantity 4, confirmed with Enter.
    int satir = 0;
    // Takes the first row whose RESIM field is 1. If no row has it, satir stays at 0.
    for (int r = 0; r < n; ++r) {
        if (stok->doubleValue(r, alan(*stok, "RESIM")) == 1) {
            satir = r;
            break;
        }
    }
    // The stock number links the stock row to the basket line and, at the end, to the order line
    // in the database.
    const qint64 stokno = qint64(stok->doubleValue(satir, alan(*stok, "STOK_STOKNO")));
    // The handler runs later, inside the dialog's event loop, so what it sees is kept in a shared
    // object that both sides hold.
    struct Gozlem {
        QString baslik;
        double kdvli = 0, tutar4 = 0;
    };
    auto g = std::make_shared<Gozlem>();
    auto dialog = whenModal<Tstokayarinti>(
        [g](Tstokayarinti *d) {
            g->baslik = d->windowTitle();
            g->kdvli = d->kdvlifiyat;
            d->adet->setFocus();
            d->adet->setValue(4);
            g->tutar4 = d->geneltutar->value();
            // The dialog is grown to at least its size hint, so nothing is clipped in the saved
            // picture.
            d->resize(d->sizeHint().expandedTo(d->size()));
            resimKaydet(d, u"program-linedialog.png"_s);
            QTest::keyClick(d->adet, Qt::Key_Return);
        },
        30000);
    {
        // A real double-click on the row's description cell.
        QTableView *tablo = stokListesi->cxGrid1->tableView();
        // shownRows maps dataset rows to view rows, so the view row can differ from the dataset
        // row; -1 means the row is not shown.
        const int gorunen = stokListesi->cxGrid1->shownRows().indexOf(satir);
        QVERIFY(gorunen >= 0);
        // Takes the column under a point a quarter of the way across the viewport.
        const int kolon = tablo->columnAt(tablo->viewport()->width() / 4);
        tablo->scrollTo(tablo->model()->index(gorunen, kolon));
        const QPoint hucre = tablo->visualRect(tablo->model()->index(gorunen, kolon)).center();
        // A single click first makes the row current, and the test checks this; only then comes
        // the double-click that opens the line dialog.
        QTest::mouseClick(tablo->viewport(), Qt::LeftButton, {}, hucre);
        QCOMPARE(stokListesi->cxGrid1->focusedRow(), satir);
        QTest::mouseDClick(tablo->viewport(), Qt::LeftButton, {}, hucre);
    }
    // The dialog flag turns true only after the handler has run, so the wait covers the
    // double-click, the dialog and its Enter.
    QTRY_VERIFY_WITH_TIMEOUT(*dialog, 20000);
    QVERIFY(bekle());
    QCOMPARE(g->baslik, u"Sepete Ekle"_s);
    // Compared in whole kuruş to avoid floating-point noise, for example 12.50 × 4 = 50.00 on both
    // sides, which gives 5000.
    QCOMPARE(qRound64(g->tutar4 * 100), qRound64(g->kdvli * 4 * 100));

    // The basket was reloaded: the caption counts its lines, the part is there with quantity 4.
    auto sepetSatiri = [sepet](qint64 no) {
        for (int r = 0; r < sepet->rowCount(); ++r)
            if (qint64(sepet->doubleValue(r, alan(*sepet, "STOKNO"))) == no)
                return r;
        return -1;
    };
    QVERIFY(sepetSatiri(stokno) >= 0);
    QCOMPARE(sepet->doubleValue(sepetSatiri(stokno), alan(*sepet, "MIKTAR")), 4.0);
    QCOMPARE(baslik(sepetSekmesi), QString::number(sepet->rowCount()) + u"=Sepet"_s);

    // The basket tab: only the new line selected.
    QSignalSpy uyariGeldi(sepetSekmesi, &SepetSekmesi::UyariGeldi);
    sekmeler->setCurrentWidget(sepetSekmesi);
    QVERIFY(sepetSekmesi->isVisible());
    QVERIFY(bekle());
    // Button5, and then Deitir1Click on the SEC column of the new row, must leave SEC at 1 on that
    // row and at 0 on every other row, as the loop below checks.
    sepetSekmesi->Button5->click();
    QVERIFY(bekle());
    const int r = sepetSatiri(stokno);
    sepetSekmesi->cxGrid2->setFocusedRow(r);
    sepetSekmesi->cxGrid2->setFocusedColumn(u"cxGridDBTableView1SEC"_s);
    sepetSekmesi->Deitir1Click();
    QVERIFY(bekle());
    const int sec = alan(*sepet, "SEC");
    for (int i = 0; i < sepet->rowCount(); ++i)
        QCOMPARE(sepet->doubleValue(i, sec), i == sepetSatiri(stokno) ? 1.0 : 0.0);

    // The five totals from the selected line: gross, discount, net, 20 % tax, grand total.
    const int sr = sepetSatiri(stokno);
    // Worked case: with a gross of 100.00 and a discount of 10.00, the net is 90.00. Then 90.00 ×
    // 1.2 = 108.00, so the tax is 18.00 and the grand total is 108.00. The tax is the rounded
    // total minus the net, so that net plus tax equals that rounded total.
    const double brut = kurus(sepet->doubleValue(sr, alan(*sepet, "TUTAR")));
    const double indirim = kurus(sepet->doubleValue(sr, alan(*sepet, "INDIRIMTUTAR")));
    QVERIFY(brut > 0);
    // The gross must be four times the unit price, compared in whole kuruş.
    QCOMPARE(qRound64(brut * 100), qRound64(4 * sepet->doubleValue(sr, alan(*sepet, "BIRIMFIYAT")) * 100));
    const double net = kurus(brut - indirim);
    const double vergi = kurus(net * 1.2) - net;
    const double genel = kurus(net + vergi);
    QCOMPARE(sepetSekmesi->aratoplaml->text(), para(brut));
    QCOMPARE(sepetSekmesi->indiriml->text(), para(indirim));
    QCOMPARE(sepetSekmesi->nettutarl->text(), para(net));
    QCOMPARE(sepetSekmesi->vergil->text(), para(vergi));
    QCOMPARE(sepetSekmesi->geneltoplaml->text(), para(genel));

    // Delivery by cargo, receiver pays, a firm, a note typed in.
    sepetSekmesi->teslimbox->SetItemIndex(1);
    // Clicks the radio button whose text is the box's first item, then checks that the box reports
    // index 0.
    for (QAbstractButton *b : sepetSekmesi->boxkargo->findChildren<QAbstractButton *>())
        if (b->text() == sepetSekmesi->boxkargo->Metin(0))
            b->click();
    QVERIFY(bekle());
    QCOMPARE(sepetSekmesi->boxkargo->ItemIndex(), 0);
    // The firm must be found at an index above 0.
    const int firma = sepetSekmesi->kargocombo->findText(u"ANADOLU KARGO"_s);
    QVERIFY(firma > 0);
    sepetSekmesi->kargocombo->setCurrentIndex(firma);
    const QString not_ = u"Öğleden önce teslim rica ederiz."_s;
    sepetSekmesi->aciklamagir->setFocus();
    // Typed one key at a time through yaz, so the Turkish letters in the note go in as real input.
    yaz(sepetSekmesi->aciklamagir, not_);
    QCOMPARE(sepetSekmesi->aciklamagir->toPlainText(), not_);
    // The warning may already have arrived during the steps above, so the wait happens only if
    // none was seen yet.
    QVERIFY(uyariGeldi.count() > 0 || uyariGeldi.wait(10000));
    resimKaydet(&form, u"program-basket.png"_s);

    // "Gönder", "Evet" in the confirmation, then the message that it went.
    QString ozet;
    // Set inside the confirmation handler, so the answer for the "Tamam" message is armed before
    // that message can appear.
    std::shared_ptr<DialogAnswer> tamam;
    // The handler reads the summary, clicks Button1 ("Evet"), and arms the next answer while still
    // inside the confirmation dialog.
    auto onay = whenModal<TONAYSIP>(
        [&ozet, &tamam](TONAYSIP *d) {
            ozet = d->Label2->text();
            d->Button1->click();
            tamam = answerNextDialog(u"Tamam"_s, 30000);
        },
        30000);
    // A real mouse click on "Gönder", which opens the confirmation dialog handled above.
    QTest::mouseClick(sepetSekmesi->Button1, Qt::LeftButton);
    QVERIFY(*onay);
    QVERIFY(tamam);
    // Waits up to 40 s for the sent message to be answered; on failure, the answer's error text is
    // printed.
    QVERIFY2(waitForAnswer(tamam, 40000), qPrintable(tamam->error));
    // The message names the new order on its second line.
    QCOMPARE(tamam->text.split(u"\r\n"_s).first(), u"Siparişiniz Gönderildi !"_s);
    QVERIFY(bekle());
    // The summary's amount must equal the grand total worked out above, in the same Turkish
    // format.
    QVERIFY2(ozet.contains(u"Tutar    : "_s + para(genel)), qPrintable(ozet));
    QVERIFY2(ozet.contains(u"Açıklama : "_s + not_), qPrintable(ozet));

    // The basket reloaded without the ordered line, the note cleared.
    QCOMPARE(sepetSatiri(stokno), -1);
    QCOMPARE(baslik(sepetSekmesi), QString::number(sepet->rowCount()) + u"=Sepet"_s);
    QVERIFY(sepetSekmesi->aciklamagir->toPlainText().isEmpty());

    // The server holds the order with the one line as chosen.
    Database db(m_sunucu.databasePath());
    // The newest order of this customer, the one just sent.
    Statement sip(db, "SELECT idno, teslimid, kargoid, kargofirma, aciklama FROM siparis WHERE carino = ? "
                      "ORDER BY idno DESC LIMIT 1");
    sip.bind(1, carino);
    QVERIFY(sip.step());
    // The delivery and cargo choices are stored as the ids checked here.
    QCOMPARE(sip.int32(1), 2);
    QCOMPARE(sip.int32(2), 1);
    // The cargo firm must be the "ANADOLU KARGO" row for the stored cargo type.
    Statement anadolu(db, "SELECT sirano FROM kargofirma WHERE adi = 'ANADOLU KARGO' AND kargotur = ?");
    anadolu.bind(1, sip.int32(2));
    QVERIFY(anadolu.step());
    QCOMPARE(sip.int32(3), anadolu.int32(0));
    QCOMPARE(sip.text(4), not_);
    Statement satirlar(db, "SELECT stokno, miktar FROM siparissatir WHERE idno = ?");
    satirlar.bind(1, sip.int64(0));
    QVERIFY(satirlar.step());
    QCOMPARE(satirlar.int64(0), stokno);
    QCOMPARE(satirlar.int32(1), 4);
    // Exactly one order line: the part with quantity 4, and no second row.
    QVERIFY(!satirlar.step());
    // The ordered line must also be gone from the server-side basket.
    Statement kalan(db, "SELECT COUNT(*) FROM sepet WHERE carino = ? AND stokno = ?");
    kalan.bind(1, carino);
    kalan.bind(2, stokno);
    QVERIFY(kalan.step());
    QCOMPARE(kalan.int32(0), 0);
    QCOMPARE(m_sonlandir, 0);
}

// The program's own Application replaces QTEST_MAIN, so the test runs under the same application
// class as the program.
int main(int argc, char *argv[])
{
    // The program's own application object and look.
    Application app(argc, argv);
    // Fixed 96 DPI and the Fusion style (when it is available) keep the sizes and the look of the
    // screenshots steady across machines.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (QStyle *s = QStyleFactory::create(u"Fusion"_s))
        app.setStyle(s);
    tst_Program t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_program.moc"
