// The account statement end to end: the "Cari Ekstre" tab with its running balance, the invoice
// and collection windows, the virtual-POS receipt and the statement's spreadsheet and PDF, on the
// real windows against the real server with a demo database.
#include "account/ayrintifatura.h"
#include "account/ayrintitahsilat.h"
#include "account/cariekstresekmesi.h"
#include "app/tform1.h"
#include "core/istasyon.h"
#include "core/kurulumayarlari.h"
#include "core/oturum.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/numberformat.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/gridview.h"
#include "platform/shell.h"
#include "remote/baglantiu.h"
#include "remote/connection.h"
#include "remote/servermethods1client.h"
#include "server/database.h"

#include "common/demogiris.h"
#include "common/modaldialogs.h"
#include "common/pdfokuma.h"
#include "common/testserver.h"
#include "common/xlsreadback.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScopeGuard>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using telmora::server::Database;
using telmora::server::Statement;

namespace {

// Object-name prefix of the statement grid's table view. Grid column keys are this prefix plus a
// field name, as in "cxGridDBTableView4BORC".
const QString gorunum = u"cxGridDBTableView4"_s;

// Test view of the main window with shortcuts to the tab widget, the statement tab and the
// statement dataset. The members are initialised after the TForm1 base is built, so findChild can
// already see the children that base created.
struct AnaPencere : TForm1 {
    QTabWidget *sPageControl1 = findChild<QTabWidget *>(u"sPageControl1"_s);
    CariEkstreSekmesi *sekme = findChild<CariEkstreSekmesi *>(u"sccariekstre"_s);
    // Dereferences what TForm1::EKSTRE() returns once, at construction, so every test reads the
    // same dataset the statement tab fills.
    ClientDataSet &EKSTRE = *TForm1::EKSTRE();
};

// Looks the field index up by name on each call rather than caching it. It therefore works both on
// the window's dataset and on a server copy whose field order may differ.
int alan(const ClientDataSet &ds, const char *ad)
{
    return ds.fieldIndex(QLatin1String(ad));
}

// Rounds to cents. For example 12.345 * 100 = 1234.5, which rounds to 1235 and divides back to
// 12.35, so a running sum of doubles compares with a stored two-decimal balance without drift.
double kurus(double v)
{
    return std::round(v * 100.0) / 100.0;
}

} // namespace

// One window, one server and one temporary home are shared by every slot. Qt Test runs the slots
// in declaration order, and cleanup resets filters, dialog answers and recorded opens between
// them.
class TstCariEkstre : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests: sets a Turkish locale, a throwaway home and a shell-open hook,
    // starts the server, signs in as the demo customer and shows the window.
    void initTestCase();
    // Runs after each test, so the next one starts with no leftover dialog answers, no grid filter
    // and an empty list of opened URLs.
    void cleanup();

    void ekstre_kolonlarVeSiralamaYok();
    void ekstre_bakiyeSunucuylaKurusunaKadarAyni();
    void fatura_genelToplamSatirinBorcu();
    void tahsilat_kartliMakbuzPdf();
    void tahsilat_makbuzDegistirilemezseAcilmaz();
    void tahsilat_sunucuYoksaMakbuzAcilmaz();
    void tahsilat_nakittePdfYok();
    void evrak_ayrintisiYoksaBosPencere();
    void ekstre_excelKaydet();
    void ekstre_pdfGosterildigiGibi();
    void cariDegisti_eskiEkstreGider();
    void ekranGoruntuleri();

private:
    bool yukle();
    bool bekle();
    int evrakSatiri(const QString &evrak) const;
    void satiraOdaklan(int satir);
    std::unique_ptr<ClientDataSet> sunucuEkstresi(qint32 carino);

    // HOME and XDG_CONFIG_HOME point into this directory for the whole run, so the documents
    // folder starts out missing and the application has to create it.
    QTemporaryDir m_ev;
    TestServer m_sunucu;
    // Created in initTestCase only after the server has started; every test dereferences it.
    std::unique_ptr<AnaPencere> w;
    // URLs the application asked the shell to open, captured by the hook instead of launching a
    // viewer.
    QList<QUrl> m_acilanlar;
};

void TstCariEkstre::initTestCase()
{
    // Gives decimal commas and Turkish captions, which is why expected amounts are written as
    // "0,00" and "9,00".
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // The documents folder lives in a home of its own, not there yet.
    QVERIFY(m_ev.isValid());
    // Must be set before anything asks for the documents folder: the next two checks require that
    // folder to sit under the temporary home and not exist yet.
    qputenv("HOME", QFile::encodeName(m_ev.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_ev.filePath(u".config"_s)));
    QVERIFY(BelgelerKlasoru().startsWith(m_ev.path()));
    QVERIFY(!QFileInfo::exists(BelgelerKlasoru()));
    // The installation settings come from the source tree; the statement PDF test compares the
    // address lines they hold.
    KurulumAyarlari::setDosya(QStringLiteral(TELMORA_SOURCE_DIR "/app/telmora.conf"));
    // Returning true reports the open as done, so no external viewer starts and tests compare
    // m_acilanlar instead.
    setShellOpenHook([this](const QUrl &u) {
        m_acilanlar << u;
        return true;
    });

    QVERIFY2(m_sunucu.start(), qPrintable(m_sunucu.errorString()));
    w = std::make_unique<AnaPencere>();
    QVERIFY(w->sekme);
    w->bagc().setHostName(m_sunucu.host());
    w->bagc().setPort(m_sunucu.port());
    QString hata;
    // The check below expects customer number 1, which the balance test also fetches straight from
    // the server with sunucuEkstresi(1).
    QVERIFY2(demoGirisi(w->bagc(), w->sbilgi(), u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s, &hata), qPrintable(hata));
    QCOMPARE(w->sbilgi().FCARINO, 1);
    w->AnaBilgiAl();
    // The same size the screenshot slot uses.
    w->resize(1350, 652);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TstCariEkstre::cleanup()
{
    clearDialogAnswers();
    w->sekme->cxGrid5->clearFilters();
    m_acilanlar.clear();
}

bool TstCariEkstre::bekle()
{
    // Polls for up to 30 seconds. The final state is returned so a timeout makes the caller's
    // QVERIFY fail instead of going unnoticed.
    QTest::qWaitFor([this] { return !w->sunucuBekleniyor(); }, 30000);
    return !w->sunucuBekleniyor();
}

// Shows the tab (or reloads it when shown) and waits for the load to end.
bool TstCariEkstre::yukle()
{
    // The spy is created before the switch or reload, so a Yuklendi emitted during that call is
    // still recorded.
    QSignalSpy yuklendi(w->sekme, &CariEkstreSekmesi::Yuklendi);
    // Making the tab current starts its load. If the tab is already current, sccariekstreShow is
    // called directly, and a false return means no load started.
    if (w->sPageControl1->currentWidget() != w->sekme)
        w->sPageControl1->setCurrentWidget(w->sekme);
    else if (!w->sekme->sccariekstreShow())
        return false;
    // The signal's first argument is treated as a failure flag, so true fails the load. bekle then
    // waits for any other server work the load set off.
    return yuklendi.wait(30000) && !yuklendi.first().first().toBool() && bekle();
}

// Linear scan that returns the dataset row, not the view row, of the first matching document
// number, or -1 when there is none.
int TstCariEkstre::evrakSatiri(const QString &evrak) const
{
    const ClientDataSet &e = w->EKSTRE;
    for (int r = 0; r < e.rowCount(); ++r)
        if (e.textValue(r, alan(e, "EVRAK")) == evrak)
            return r;
    return -1;
}

// Sets the grid's focused row and gives the table keyboard focus, so the menu action H1, the Enter
// key and the double-click all act on that row.
void TstCariEkstre::satiraOdaklan(int satir)
{
    GridView *g = w->sekme->cxGrid5;
    g->setFocusedRow(satir);
    g->tableView()->setFocus();
}

// Uses a cloned connection that is opened and closed here, leaving the window's own connection and
// its waiting state untouched.
std::unique_ptr<ClientDataSet> TstCariEkstre::sunucuEkstresi(qint32 carino)
{
    auto c = w->bagc().clone();
    c->open();
    TServerMethods1Client istemci(c.get());
    auto ds = istemci.CariEkstreVer(carino);
    c->close();
    return ds;
}

void TstCariEkstre::ekstre_kolonlarVeSiralamaYok()
{
    QVERIFY(yukle());
    GridView *g = w->sekme->cxGrid5;
    QStringList basliklar;
    for (const QString &k : g->visibleColumnsInViewOrder())
        basliklar << g->column(k).effectiveCaption();
    // Captions of the visible columns in view order. IDNO and CARINO are in the view but are not
    // listed.
    QCOMPARE(basliklar, (QStringList{u"Tarih"_s, u"Tür Adı"_s, u"Evrak No"_s, u"Borç"_s, u"Alacak"_s, u"Kur"_s,
                                     u"Bakiye"_s, u"D"_s, u"Açıklama"_s}));
    QVERIFY(!g->isColumnListed(gorunum + u"IDNO"_s));
    QVERIFY(!g->isColumnListed(gorunum + u"CARINO"_s));
    QVERIFY(g->filterButtonsVisible());
    QVERIFY(!g->isSortingAllowed());
    // The row menu holds exactly one action, "Hareket İncele".
    QCOMPARE(w->sekme->popekstre->actions().size(), 1);
    QCOMPARE(w->sekme->H1->text(), u"Hareket İncele"_s);

    // A click on a header leaves the rows in the order their balance was computed in.
    const QList<int> once = g->shownRows();
    // More than five rows, so any reordering caused by the click would show up.
    QVERIFY(once.size() > 5);
    QHeaderView *baslik = g->tableView()->horizontalHeader();
    const int kolon = g->model()->columnOf(gorunum + u"BORC"_s);
    // Clicks 8 pixels inside the left edge of the BORC header section, at half the header's
    // height.
    QTest::mouseClick(baslik->viewport(), Qt::LeftButton, {},
                      QPoint(baslik->sectionViewportPosition(kolon) + 8, baslik->height() / 2));
    QCOMPARE(g->shownRows(), once);
    // -1 means the model holds no sort column after the click.
    QCOMPARE(g->model()->sortColumn(), -1);
    QCOMPARE(g->footerText(gorunum + u"BORC"_s).isEmpty(), false);
}

void TstCariEkstre::ekstre_bakiyeSunucuylaKurusunaKadarAyni()
{
    QVERIFY(yukle());
    const ClientDataSet &e = w->EKSTRE;
    auto sunucu = sunucuEkstresi(1);
    QVERIFY(sunucu);
    QCOMPARE(e.rowCount(), sunucu->rowCount());
    GridView *g = w->sekme->cxGrid5;
    const int bakiyeKolonu = g->model()->columnOf(gorunum + u"BAKIYE"_s);
    const int dKolonu = g->model()->columnOf(gorunum + u"D"_s);
    // Cumulative debit and credit up to the current row.
    double borc = 0, alacak = 0;
    int sifirlar = 0;
    for (int r = 0; r < e.rowCount(); ++r) {
        borc += e.doubleValue(r, alan(e, "BORC"));
        alacak += e.doubleValue(r, alan(e, "ALACAK"));
        const double bakiye = e.doubleValue(r, alan(e, "BAKIYE"));
        QCOMPARE(e.textValue(r, alan(e, "EVRAK")), sunucu->textValue(r, alan(*sunucu, "EVRAK")));
        // The balance on each row equals the cent-rounded debit minus credit so far. For example,
        // debits of 100 and 30 and a credit of 50 give 80 on the third row.
        QCOMPARE(bakiye, kurus(borc - alacak));
        QCOMPARE(bakiye, kurus(sunucu->doubleValue(r, alan(*sunucu, "BAKIYE"))));
        const QString d = e.textValue(r, alan(e, "D"));
        // D is "B" for a positive balance, "A" for a negative one and a single blank at exactly
        // zero.
        QCOMPARE(d, bakiye > 0 ? u"B"_s : bakiye < 0 ? u"A"_s : u" "_s);
        // Both sides are trimmed, so a blank on one side and an empty value on the other compare
        // equal.
        QCOMPARE(d.trimmed(), sunucu->textValue(r, alan(*sunucu, "D")).trimmed());
        // The grid is read through view rows, so the dataset row is mapped first.
        const int v = g->model()->viewRow(r);
        // The displayed balance follows the "#,###,##0.00" pattern under the Turkish locale.
        QCOMPARE(g->model()->displayText(v, bakiyeKolonu), formatFloat(u"#,###,##0.00"_s, bakiye));
        if (bakiye == 0) {
            ++sifirlar;
            QCOMPARE(g->model()->displayText(v, bakiyeKolonu), u"0,00"_s);
            QCOMPARE(g->model()->displayText(v, dKolonu).trimmed(), QString());
        }
    }
    // The invoice settled in cash and by card brings the balance back to zero on its last payment.
    const int kapanis = evrakSatiri(u"THS0900002"_s);
    // Greater than zero because this collection is never the first row; the next check needs its
    // balance back at zero.
    QVERIFY(kapanis > 0);
    QCOMPARE(e.displayText(kapanis, alan(e, "BAKIYE")), u"0,00"_s);
    QCOMPARE(e.textValue(kapanis, alan(e, "D")), u" "_s);
    QVERIFY(sifirlar >= 1);
    // The statement starts on a debit row.
    QCOMPARE(e.textValue(0, alan(e, "D")), u"B"_s);
}

void TstCariEkstre::fatura_genelToplamSatirinBorcu()
{
    QVERIFY(yukle());
    const ClientDataSet &e = w->EKSTRE;
    QList<int> faturalar;
    // Every row whose type name contains "Fatura" counts as an invoice.
    for (int r = 0; r < e.rowCount(); ++r)
        if (e.textValue(r, alan(e, "TURADI")).contains(u"Fatura"_s))
            faturalar << r;
    // At least three invoices, so each of the three ways of opening a row below runs at least
    // once.
    QVERIFY(faturalar.size() >= 3);
    for (int i = 0; i < faturalar.size(); ++i) {
        const int r = faturalar[i];
        const QString evrak = e.textValue(r, alan(e, "EVRAK"));
        const QString borc = e.displayText(r, alan(e, "BORC"));
        QString genel, evrakNo, cins, vade;
        int satirlar = -1;
        QString adetToplami;
        // The handler runs once the invoice window is up as a modal. It copies values into locals
        // because the window is closed inside it, and *pencere is polled below.
        auto pencere = whenModal<Tayrinti_fatura>([&](Tayrinti_fatura *d) {
            QCOMPARE(d->windowTitle(), u"Evrak Ayrıntısı"_s);
            genel = d->geneltoplaml->text();
            evrakNo = d->_evrakno->text();
            cins = d->_evrakcinsi->text();
            vade = d->_vadegun->text();
            satirlar = d->fatura->rowCount();
            adetToplami = d->cxGrid2->footerText(u"cxGridDBTableView1STOKHAR_MIKTAR"_s);
            // The footer of the OEMNO column shows the row count of the invoice lines.
            QCOMPARE(d->cxGrid2->footerText(u"cxGridDBTableView1OEMNO"_s), QString::number(satirlar));
            d->Kapat->click();
        });
        satiraOdaklan(r);
        // Each way in: the menu, a double-click, Enter.
        if (i % 3 == 0) {
            w->sekme->H1->trigger();
        } else if (i % 3 == 1) {
            QTableView *t = w->sekme->cxGrid5->tableView();
            // The index is taken in view coordinates, at column 2 of the row's view position.
            const QModelIndex idx = t->model()->index(w->sekme->cxGrid5->model()->viewRow(r), 2);
            // Scrolls first so that visualRect lies inside the viewport before the double-click
            // lands.
            t->scrollTo(idx);
            QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(idx).center());
        } else {
            QTest::keyClick(w->sekme->cxGrid5->tableView(), Qt::Key_Return);
        }
        QTRY_VERIFY_WITH_TIMEOUT(*pencere, 20000);
        QVERIFY(bekle());
        QCOMPARE(evrakNo, evrak);
        // The invoice's grand total must equal the debit text shown on its statement row.
        QCOMPARE(genel, borc);
        QCOMPARE(cins, u"Satış Faturası"_s);
        QVERIFY(satirlar > 0);
        QVERIFY(!adetToplami.isEmpty());
        // Extra checks for the one known demo invoice.
        if (evrak == u"TLM000900001"_s) {
            QCOMPARE(satirlar, 3);
            QCOMPARE(vade, u"30"_s);
            QCOMPARE(adetToplami, u"9,00"_s);
        }
    }
}

void TstCariEkstre::tahsilat_kartliMakbuzPdf()
{
    QVERIFY(yukle());
    const int r = evrakSatiri(u"THS0900002"_s);
    QVERIFY(r >= 0);
    const QString tutar = w->EKSTRE.displayText(r, alan(w->EKSTRE, "ALACAK"));
    qint32 sirano = 0;
    QString acilan;
    bool gorunur = false;
    QStringList kolonlar;
    // Twice: the second download replaces the first file.
    for (int kez = 0; kez < 2; ++kez) {
        // Cleared each round, so the comparison below sees only this round's open.
        m_acilanlar.clear();
        auto pencere = whenModal<Tayrinti_tahsilat>([&](Tayrinti_tahsilat *d) {
            QCOMPARE(d->windowTitle(), u"Evrak Ayrıntı"_s);
            gorunur = d->belgeyaz->isVisible();
            sirano = d->sirano;
            kolonlar = d->cxGrid2->visibleColumnsInViewOrder();
            QCOMPARE(d->TAH->rowCount(), 1);
            // The spy is made before the click, so the finish signal cannot be missed.
            QSignalSpy bitti(d, &Tayrinti_tahsilat::BelgeBitti);
            d->belgeyaz->click();
            // The window stays disabled from the click until BelgeBitti, whose argument is the
            // saved path; the other collection tests see an empty path when nothing was saved.
            QVERIFY(!d->isEnabled());
            QVERIFY(bitti.wait(30000));
            acilan = bitti.first().first().toString();
            QVERIFY(d->isEnabled());
            d->Kapat->click();
        });
        satiraOdaklan(r);
        w->sekme->H1->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(*pencere, 30000);
        QVERIFY(bekle());
        QVERIFY(gorunur);
        QVERIFY(sirano > 0);
        // The receipt is named after sirano and saved in the documents folder.
        const QString beklenen = QDir(BelgelerKlasoru()).filePath(u"sanalposodeme%1.pdf"_s.arg(sirano));
        QCOMPARE(acilan, beklenen);
        // Exactly one open per round, pointing at the same file.
        QCOMPARE(m_acilanlar, QList<QUrl>{QUrl::fromLocalFile(beklenen)});
    }
    QCOMPARE(kolonlar, (QStringList{u"cxGridDBTableView1Tarih"_s, u"cxGridDBTableView1Türü"_s, u"cxGridDBTableView1Cins"_s,
                                    u"cxGridDBTableView1Vade"_s, u"cxGridDBTableView1Tutar"_s,
                                    u"cxGridDBTableView1Açıklama"_s}));
    QFile f(acilan);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Checks the PDF magic bytes before reading the text back.
    QVERIFY(f.read(5) == "%PDF-");
    // pdfMetni reads text with pdftotext, so the content checks are skipped when that tool is
    // absent.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the receipt back");
    const QString metin = pdfMetni(acilan);
    QVERIFY2(metin.contains(u"Sanal POS Ödeme Makbuzu"_s), qPrintable(metin));
    QVERIFY2(metin.contains(QString::number(sirano)), qPrintable(metin));
    // The collected amount appears followed by " TL".
    QVERIFY2(metin.contains(tutar + u" TL"_s), qPrintable(metin));
    QVERIFY2(metin.contains(u"ŞÜKRÜ ÇAĞLAYAN"_s), qPrintable(metin));
}

// The old receipt cannot be replaced: the user is told, and nothing opens.
void TstCariEkstre::tahsilat_makbuzDegistirilemezseAcilmaz()
{
    QVERIFY(yukle());
    const int r = evrakSatiri(u"THS0900002"_s);
    QVERIFY(r >= 0);
    QString yol;
    auto pencere = whenModal<Tayrinti_tahsilat>([&](Tayrinti_tahsilat *d) {
        yol = SanalPosMakbuzYolu(d->sirano);
        // Deletes the existing receipt and then creates a directory under its path, so yol itself
        // becomes a directory and the receipt file cannot be written over it.
        QFile::remove(yol);
        QVERIFY(QDir().mkpath(yol + u"/kilitli"_s));
        QSignalSpy bitti(d, &Tayrinti_tahsilat::BelgeBitti);
        // The message, not the collection window that is modal too.
        QString baslik, metin;
        // The predicate returns false for modal widgets without a "mesajMetni" property, which
        // skips the collection window that is modal too.
        auto uyari = whenModalWidget(
            u"the warning"_s,
            [&](QWidget *m) {
                if (!m->property("mesajMetni").isValid())
                    return false;
                baslik = m->windowTitle();
                metin = m->property("mesajMetni").toString();
                // Button text is compared with the '&' accelerator removed.
                for (QAbstractButton *b : m->findChildren<QAbstractButton *>())
                    if (b->text().remove(u'&') == u"Tamam"_s)
                        b->click();
                return true;
            },
            40000);
        d->belgeyaz->click();
        QTRY_VERIFY_WITH_TIMEOUT(*uyari, 40000);
        QCOMPARE(baslik, u"Uyarı"_s);
        QVERIFY2(metin.contains(u"değiştirilemedi"_s), qPrintable(metin));
        // The finish signal comes once, carrying an empty path.
        QTRY_COMPARE_WITH_TIMEOUT(bitti.size(), 1, 10000);
        QCOMPARE(bitti.first().first().toString(), QString());
        d->Kapat->click();
    });
    satiraOdaklan(r);
    w->sekme->H1->trigger();
    // 60 seconds covers the 40-second wait nested inside the handler.
    QTRY_VERIFY_WITH_TIMEOUT(*pencere, 60000);
    QVERIFY(bekle());
    QVERIFY(m_acilanlar.isEmpty());
    // Removes the blocking directory, so later receipt downloads can write the file again.
    QVERIFY(QDir(yol).removeRecursively());
}

// The server is gone when "PDF Al" is pressed: its error is shown once, nothing opens, and the
// button works again afterwards.
void TstCariEkstre::tahsilat_sunucuYoksaMakbuzAcilmaz()
{
    QVERIFY(yukle());
    const int r = evrakSatiri(u"THS0900002"_s);
    QVERIFY(r >= 0);
    QString baslik;
    int mesajlar = 0;
    bool tekrarCalisti = false;
    auto pencere = whenModal<Tayrinti_tahsilat>([&](Tayrinti_tahsilat *d) {
        // No server listens on a free port, so the download's call fails.
        w->bagc().setPort(TestServer::freePort());
        QSignalSpy bitti(d, &Tayrinti_tahsilat::BelgeBitti);
        auto hata = whenModalWidget(
            u"the error"_s,
            [&](QWidget *m) {
                if (!m->property("mesajMetni").isValid())
                    return false;
                ++mesajlar;
                baslik = m->windowTitle();
                for (QAbstractButton *b : m->findChildren<QAbstractButton *>())
                    if (b->text().remove(u'&') == u"Tamam"_s)
                        b->click();
                return true;
            },
            40000);
        d->belgeyaz->click();
        QTRY_VERIFY_WITH_TIMEOUT(*hata, 40000);
        QTRY_COMPARE_WITH_TIMEOUT(bitti.size(), 1, 10000);
        QCOMPARE(bitti.first().first().toString(), QString());
        // After the failure the window is neither downloading nor disabled.
        QVERIFY(!d->indiriliyor());
        QVERIFY(d->isEnabled());
        // The server back: the same window downloads it.
        w->bagc().setPort(m_sunucu.port());
        d->belgeyaz->click();
        // The second click emits the finish signal a second time.
        QTRY_COMPARE_WITH_TIMEOUT(bitti.size(), 2, 30000);
        tekrarCalisti = !bitti.last().first().toString().isEmpty();
        d->Kapat->click();
    });
    satiraOdaklan(r);
    w->sekme->H1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(*pencere, 60000);
    // Restored again here because a failing QVERIFY inside the handler returns from the lambda
    // only, which can skip the restore made inside it.
    w->bagc().setPort(m_sunucu.port());
    QVERIFY(bekle());
    QCOMPARE(baslik, u"Hata"_s);
    // The error is shown exactly once for one failed call.
    QCOMPARE(mesajlar, 1);
    QVERIFY(tekrarCalisti);
    // Only the second, successful download opened a file.
    QCOMPARE(m_acilanlar.size(), 1);
}

void TstCariEkstre::tahsilat_nakittePdfYok()
{
    QVERIFY(yukle());
    // A cash collection: its window shows sirano 0 and hides the PDF button.
    const int r = evrakSatiri(u"THS0900001"_s);
    QVERIFY(r >= 0);
    bool gorunur = true;
    qint32 sirano = -1;
    QString cins;
    auto pencere = whenModal<Tayrinti_tahsilat>([&](Tayrinti_tahsilat *d) {
        gorunur = d->belgeyaz->isVisible();
        sirano = d->sirano;
        cins = d->TAH->textValue(0, d->TAH->fieldIndex(u"Cins"_s));
        // Escape closes the window without using Kapat.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    satiraOdaklan(r);
    w->sekme->H1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(*pencere, 20000);
    QVERIFY(bekle());
    QCOMPARE(cins, u"Nakit"_s);
    QCOMPARE(sirano, 0);
    QVERIFY(!gorunur);
}

// Statement rows whose document has no detail on the server: its window opens empty (the
// collection without "PDF Al").
void TstCariEkstre::evrak_ayrintisiYoksaBosPencere()
{
    {
        // The inner block closes the database before the window loads. Both rows share idno 999999
        // so the statement at the end deletes them together.
        Database db(m_sunucu.databasePath());
        Statement st(db, "INSERT INTO carihareket (carino, tarih, turadi, evrak, borc, alacak, idno) VALUES "
                         "(1, 40000, 'Satış Faturası', 'YOK-F', 10, 0, 999999), (1, 40001, 'Tahsilat', 'YOK-T', 0, 10, 999999)");
        st.run();
    }
    QVERIFY(yukle());
    int faturaSatiri = -1, tahsilatSatiri = -1;
    bool pdfGorunur = true;
    auto fatura = whenModal<Tayrinti_fatura>([&](Tayrinti_fatura *d) {
        faturaSatiri = d->fatura->rowCount();
        d->Kapat->click();
    });
    satiraOdaklan(evrakSatiri(u"YOK-F"_s));
    w->sekme->H1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(*fatura, 30000);
    QCOMPARE(faturaSatiri, 0);
    QVERIFY(bekle());

    auto tahsilat = whenModal<Tayrinti_tahsilat>([&](Tayrinti_tahsilat *d) {
        tahsilatSatiri = d->TAH->rowCount();
        pdfGorunur = d->belgeyaz->isVisible();
        d->Kapat->click();
    });
    satiraOdaklan(evrakSatiri(u"YOK-T"_s));
    w->sekme->H1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(*tahsilat, 30000);
    QCOMPARE(tahsilatSatiri, 0);
    QVERIFY(!pdfGorunur);
    QVERIFY(bekle());
    // No modal window is left open after both empty windows close.
    QVERIFY(!QApplication::activeModalWidget());

    Database db(m_sunucu.databasePath());
    Statement st(db, "DELETE FROM carihareket WHERE idno = 999999");
    st.run();
}

void TstCariEkstre::ekstre_excelKaydet()
{
    QVERIFY(yukle());
    QTemporaryDir dir;
    const QString hedef = dir.filePath(u"ekstre"_s);
    // Selects the file without an extension and accepts through the dialog's own accept slot.
    auto kaydet = whenModal<QFileDialog>([hedef](QFileDialog *d) {
        QCOMPARE(d->nameFilters(), QStringList{u"Excel (*.xls*)"_s});
        d->selectFile(hedef);
        QMetaObject::invokeMethod(d, "accept");
    });
    w->sekme->excelkaydet->click();
    QTRY_VERIFY_WITH_TIMEOUT(*kaydet, 10000);
    // The application appends ".xls" to the chosen name.
    const QString dosya = hedef + u".xls"_s;
    QVERIFY(QFile::exists(dosya));

    SKIP_WITHOUT_XLS_READER();
    QString hata;
    const QJsonArray satirlar = xlsRows(dosya, &hata);
    QVERIFY2(hata.isEmpty(), qPrintable(hata));
    const ClientDataSet &e = w->EKSTRE;
    // One header row, one row per dataset row and one footer row.
    QCOMPARE(satirlar.size(), e.rowCount() + 2);
    // Each cell is an object whose value sits under "v".
    auto deger = [](const QJsonValue &h) { return h.toObject().value(u"v"_s); };
    const QStringList kolonlar = w->sekme->cxGrid5->visibleColumnsInViewOrder();
    // Sheet columns follow the grid's visible columns in view order.
    const int bakiye = kolonlar.indexOf(gorunum + u"BAKIYE"_s);
    const int d = kolonlar.indexOf(gorunum + u"D"_s);
    const int evrak = kolonlar.indexOf(gorunum + u"EVRAK"_s);
    QCOMPARE(deger(satirlar[0].toArray()[bakiye]).toString(), u"Bakiye"_s);
    for (int r = 0; r < e.rowCount(); ++r) {
        const QJsonArray hucre = satirlar[r + 1].toArray();
        QCOMPARE(deger(hucre[evrak]).toString(), e.textValue(r, alan(e, "EVRAK")));
        QCOMPARE(deger(hucre[bakiye]).toDouble(), e.doubleValue(r, alan(e, "BAKIYE")));
        QCOMPARE(deger(hucre[d]).toString().trimmed(), e.textValue(r, alan(e, "D")).trimmed());
    }
    const int borc = kolonlar.indexOf(gorunum + u"BORC"_s);
    // The last sheet row carries the BORC footer text as the grid shows it.
    QCOMPARE(deger(satirlar.last().toArray()[borc]).toString(), w->sekme->cxGrid5->footerText(gorunum + u"BORC"_s));
}

// The PDF holds what the grid shows: filtered to the collections, with the customer, the range
// of their dates, their running balances and the wholesaler's address.
void TstCariEkstre::ekstre_pdfGosterildigiGibi()
{
    QVERIFY(yukle());
    GridView *g = w->sekme->cxGrid5;
    const ClientDataSet &e = w->EKSTRE;
    QStringList kabul;
    // Keeps only the "Tahsilat" value of the type filter, so the grid shows collections alone.
    for (const QString &v : g->filterValues(gorunum + u"TURADI"_s))
        if (v == u"Tahsilat"_s)
            kabul << v;
    QCOMPARE(kabul.size(), 1);
    g->setColumnFilter(gorunum + u"TURADI"_s, kabul);
    const QList<int> gosterilen = g->shownRows();
    // The filter must hide some rows while leaving at least two.
    QVERIFY(gosterilen.size() >= 2 && gosterilen.size() < e.rowCount());

    QTemporaryDir dir;
    const QString hedef = dir.filePath(u"ekstre"_s);
    auto kaydet = whenModal<QFileDialog>([hedef](QFileDialog *d) {
        QCOMPARE(d->nameFilters(), QStringList{u"PDF (*.pdf)"_s});
        d->selectFile(hedef);
        QMetaObject::invokeMethod(d, "accept");
    });
    w->sekme->ekstrepdf->click();
    QTRY_VERIFY_WITH_TIMEOUT(*kaydet, 10000);
    const QString dosya = hedef + u".pdf"_s;
    QVERIFY(QFile::exists(dosya));
    // The saved PDF is handed to the shell exactly once.
    QCOMPARE(m_acilanlar, QList<QUrl>{QUrl::fromLocalFile(dosya)});
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the statement back");
    const QString metin = pdfMetni(dosya);
    QVERIFY2(metin.contains(u"Cari Hesap Ekstresi"_s), qPrintable(metin));
    QVERIFY2(metin.contains(w->sbilgi().FCariAdi), qPrintable(metin));
    // The address lines are read from the installation settings file set in initTestCase.
    for (const QString &satir : KurulumAyarlari::ver().adresSatirlari)
        QVERIFY2(metin.contains(satir), qPrintable(satir + u"\n"_s + metin));
    // Starting values sure to be replaced by the earliest and latest dates among the shown rows.
    double ilk = 1e9, son = -1e9;
    int ilkSatir = -1, sonSatir = -1;
    for (int r : gosterilen) {
        const double gun = e.doubleValue(r, alan(e, "TARIH"));
        if (gun < ilk)
            ilk = gun, ilkSatir = r;
        if (gun > son)
            son = gun, sonSatir = r;
        QVERIFY2(metin.contains(e.textValue(r, alan(e, "EVRAK"))), qPrintable(e.textValue(r, alan(e, "EVRAK"))));
        QVERIFY(metin.contains(e.displayText(r, alan(e, "BAKIYE"))));
    }
    // The header's date range is built from the displayed dates of the earliest and latest shown
    // rows.
    QVERIFY2(metin.contains(u"Tarih Aralığı: "_s + e.displayText(ilkSatir, alan(e, "TARIH")) + u" - "_s
                            + e.displayText(sonSatir, alan(e, "TARIH"))),
             qPrintable(metin));
    // Rows the filter hides are not in it.
    for (int r = 0; r < e.rowCount(); ++r)
        if (!gosterilen.contains(r))
            QVERIFY2(!metin.contains(e.textValue(r, alan(e, "EVRAK"))), qPrintable(e.textValue(r, alan(e, "EVRAK"))));
    // The footer credit sum covers only the filtered rows.
    QVERIFY(metin.contains(g->footerText(gorunum + u"ALACAK"_s)));
}

void TstCariEkstre::cariDegisti_eskiEkstreGider()
{
    // Switching customers is the desk's: act as the senior salesperson, then as the customer again.
    const auto geri = qScopeGuard([this] {
        demoGirisi(w->bagc(), w->sbilgi(), u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s);
        w->oturum()->cariSecildi();
        bekle();
    });
    QString hata;
    QVERIFY2(demoGirisi(w->bagc(), w->sbilgi(), u"DEMO-YONETICI"_s, u"YONETICI"_s, u"YONETICI1"_s, &hata),
             qPrintable(hata));
    // Sets customer 1 by hand, then tells the session so the window reacts to the choice.
    w->sbilgi().FCARINO = 1;
    w->oturum()->cariSecildi();
    QVERIFY(bekle());
    QVERIFY(yukle());
    QVERIFY(w->EKSTRE.rowCount() > 0);
    // A load for customer 1 still running when customer 2 is chosen.
    w->sekme->sccariekstreShow();
    QVERIFY(w->sekme->yukleniyor());
    // Choosing customer 2 mid-load empties the dataset at once.
    w->sbilgi().FCARINO = 2;
    w->oturum()->cariSecildi();
    QCOMPARE(w->EKSTRE.rowCount(), 0);
    QVERIFY(bekle());
    QTRY_VERIFY_WITH_TIMEOUT(!w->sekme->yukleniyor(), 30000);
    // Still empty after the old load finishes, so customer 1's late result is not put into the
    // dataset.
    QCOMPARE(w->EKSTRE.rowCount(), 0);

    // An empty statement opens nothing.
    w->sekme->H1Click();
    QTest::qWait(100);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!w->sunucuBekleniyor());

    QVERIFY(yukle());
    QVERIFY(w->EKSTRE.rowCount() > 0);
    for (int r = 0; r < w->EKSTRE.rowCount(); ++r)
        QCOMPARE(w->EKSTRE.doubleValue(r, alan(w->EKSTRE, "CARINO")), 2.0);
    QCOMPARE(w->EKSTRE.rowCount(), sunucuEkstresi(2)->rowCount());
}

// Pictures for the documentation, written only when TELMORA_SCREENSHOT_DIR is set.
void TstCariEkstre::ekranGoruntuleri()
{
    const QString klasor = qEnvironmentVariable("TELMORA_SCREENSHOT_DIR");
    if (klasor.isEmpty())
        QSKIP("TELMORA_SCREENSHOT_DIR not set");
    // Resets the window to the documented size in case an earlier test changed it.
    w->resize(1350, 652);
    QVERIFY(yukle());
    satiraOdaklan(evrakSatiri(u"THS0900002"_s));
    // Gives the window time to repaint before the grab.
    QTest::qWait(200);
    QVERIFY(w->grab().save(klasor + u"/statement.png"_s));

    auto fatura = whenModal<Tayrinti_fatura>([klasor](Tayrinti_fatura *d) {
        d->resize(1286, 618);
        QTest::qWait(200);
        d->grab().save(klasor + u"/invoice.png"_s);
        d->Kapat->click();
    });
    satiraOdaklan(evrakSatiri(u"TLM000900001"_s));
    w->sekme->H1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(*fatura, 20000);
    QVERIFY(bekle());

    QString makbuz;
    auto tahsilat = whenModal<Tayrinti_tahsilat>([&](Tayrinti_tahsilat *d) {
        d->resize(1266, 618);
        QTest::qWait(200);
        d->grab().save(klasor + u"/collection.png"_s);
        QSignalSpy bitti(d, &Tayrinti_tahsilat::BelgeBitti);
        d->belgeyaz->click();
        QVERIFY(bitti.wait(30000));
        makbuz = bitti.first().first().toString();
        d->Kapat->click();
    });
    satiraOdaklan(evrakSatiri(u"THS0900002"_s));
    w->sekme->H1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(*tahsilat, 30000);
    QVERIFY(bekle());
    // Writes the downloaded receipt into a picture file next to the other screenshots.
    QVERIFY(pdfResmi(makbuz, klasor + u"/receipt-pdf.png"_s));

    QTemporaryDir dir;
    // This name already ends in ".pdf", unlike the PDF test's target.
    const QString hedef = dir.filePath(u"ekstre.pdf"_s);
    auto kaydet = whenModal<QFileDialog>([hedef](QFileDialog *d) {
        d->selectFile(hedef);
        QMetaObject::invokeMethod(d, "accept");
    });
    w->sekme->ekstrepdf->click();
    QTRY_VERIFY_WITH_TIMEOUT(*kaydet, 10000);
    QVERIFY(pdfResmi(hedef, klasor + u"/statement-pdf.png"_s));
}

// Builds the application and runs the private slots in declaration order with initTestCase first,
// so state left by one test, such as the signed-in customer, carries into the next.
QTEST_MAIN(TstCariEkstre)
#include "tst_cariekstre.moc"
