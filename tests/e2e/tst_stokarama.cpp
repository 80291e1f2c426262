// The stock search bar end to end on the real window against the real server: a barcode scanner's
// burst opens the line dialog, the equivalents of an out-of-stock item lead to an available one,
// and the vehicle filter narrows every search until it is taken off.
#include "e2e/resimkaydet.h"
#include "app/tform1.h"
#include "catalogue/aracfiltresi.h"
#include "catalogue/muadiller.h"
#include "catalogue/stokayarinti.h"
#include "catalogue/stoklistesisekmesi.h"
#include "common/demogiris.h"
#include "common/modaldialogs.h"
#include "common/testserver.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/wholenumberspinbox.h"
#include "remote/baglantiu.h"
#include "remote/connection.h"
#include "remote/servermethods1client.h"
#include "server/searchtext.h"
#include "server/database.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <map>
#include <set>

using namespace Qt::StringLiterals;
using telmora::server::codeKey;
using telmora::server::Database;
using telmora::server::Statement;

namespace {

// Returns the value of the named field in one row as text. The field is found by name on each
// call.
QString alanYazi(const ClientDataSet &ds, int satir, const char *alan)
{
    return ds.value(satir, ds.fieldIndex(QLatin1String(alan))).toString();
}

// Reads the named field through doubleValue and truncates it to an integer, so stock numbers
// compare as integers; for example 2001.0 becomes 2001.
qint64 alanSayi(const ClientDataSet &ds, int satir, const char *alan)
{
    return qint64(ds.doubleValue(satir, ds.fieldIndex(QLatin1String(alan))));
}

} // namespace

// Runs against one server and one main window shared by every test function; init empties the
// customer's basket before each test, so basket checks start from nothing.
class tst_StokArama : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { clearDialogAnswers(); }

    void barkod_data();
    void barkod();
    void muadiller_yoktanStoktakineBirAdim();
    void muadiller_yoksaMesaj();
    void aracFiltresi_herAramayiDaraltir();

private:
    // Polls for up to 30 s until the window no longer waits on the server, and returns whether
    // that happened in time.
    bool bekle() { return QTest::qWaitFor([this] { return !w->sunucuBekleniyor(); }, 30000); }
    bool ara(const QString &metin);
    std::map<qint64, double> sepet();
    // Finds the stock list's tab by its widget rather than by a fixed index, then returns its
    // caption; the tests below show the caption as "<row count>=Stok Listesi", with a suffix while
    // the vehicle filter is on.
    QString stokBasligi() const { return m_sekmeler->tabText(m_sekmeler->indexOf(m_liste)); }

    TestServer m_sunucu;
    // Owns the main window; the three raw pointers below are its children, looked up once in
    // initTestCase.
    std::unique_ptr<TForm1> w;
    QLineEdit *m_araedit = nullptr;
    QTabWidget *m_sekmeler = nullptr;
    StokListesiSekmesi *m_liste = nullptr;
};

void tst_StokArama::initTestCase()
{
    // Sets the Turkish locale before the window is built, so the Turkish texts compared below,
    // such as "Muadiller", "Tamam" and the not-found message, are in effect when the window
    // starts.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QVERIFY2(m_sunucu.start(), qPrintable(m_sunucu.errorString()));
    w = std::make_unique<TForm1>();
    w->bagc().setHostName(m_sunucu.host());
    w->bagc().setPort(m_sunucu.port());
    QString hata;
    // Logs in as the demo customer; on failure the reason is in hata and stops the whole run.
    QVERIFY2(demoGirisi(w->bagc(), w->sbilgi(), u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s, &hata), qPrintable(hata));
    w->MusteriTipineUyarla(3);
    w->resize(1366, 768);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    m_araedit = w->findChild<QLineEdit *>(u"araedit"_s);
    m_sekmeler = w->findChild<QTabWidget *>(u"sPageControl1"_s);
    m_liste = w->stokListesi();
    // Any child missing by object name fails here, before any test uses a null pointer.
    QVERIFY(m_araedit && m_sekmeler && m_liste);
}

void tst_StokArama::init()
{
    // Empties this customer's basket on the server through a cloned connection, so the sepet()
    // comparisons in each test start from an empty basket.
    auto c = w->bagc().clone();
    c->open();
    TServerMethods1Client istemci(c.get());
    istemci.SepetHepsiniSil(OturumKopyasi(w->sbilgi()));
    // Shortcuts and focus changes need the window active, as a user's window is.
    if (QApplication::activeWindow() != w.get()) {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
}

bool tst_StokArama::ara(const QString &metin)
{
    m_araedit->setFocus();
    // Selects the old text so the typed text replaces the previous search instead of appending to
    // it.
    m_araedit->selectAll();
    QTest::keyClicks(m_araedit, metin, Qt::NoModifier, 1);
    QTest::keyClick(m_araedit, Qt::Key_Return);
    // True only when the server answered within the wait and the stock list has stopped searching.
    return bekle() && !m_liste->araniyor();
}

std::map<qint64, double> tst_StokArama::sepet()
{
    // Sums quantities per stock number straight from the server's database file; two rows (7, 1)
    // and (7, 2) give {7: 3}.
    std::map<qint64, double> m;
    Database db(m_sunucu.databasePath());
    Statement st(db, "SELECT stokno, miktar FROM sepet WHERE carino = ?");
    st.bind(1, w->sbilgi().FCARINO);
    while (st.step())
        m[st.int64(0)] += st.real(1);
    return m;
}

// How fast the digits come decides: a scanner's burst opens the line dialog of the item whose
// barcode it is, with quantity 1 focused, and Enter there adds it; the same digits typed by hand,
// an unknown code or a burst too short to be a barcode only search.
void tst_StokArama::barkod_data()
{
    QTest::addColumn<QString>("kod");
    QTest::addColumn<int>("aralikMs");
    // kod is typed into the search box, aralikMs is the delay between keys, and acilir says
    // whether the line dialog must open.
    QTest::addColumn<bool>("acilir");
    Database db(m_sunucu.databasePath());
    // Takes one active item with a list price, the 3001st by stock number; the step fails the data
    // function if there are fewer.
    Statement st(db, "SELECT barkodno FROM stok WHERE durum = 1 AND listefiyat > 0 ORDER BY stokno LIMIT 1 OFFSET 3000");
    QVERIFY(st.step());
    const QString barkod = QString::number(st.int64(0));
    QTest::newRow("scanner burst") << barkod << 0 << true;
    QTest::newRow("typed by hand") << barkod << 90 << false;
    QTest::newRow("unknown barcode") << u"123456789012"_s << 0 << false;
    // Only the first five digits, so the later listing check expects no match, because its size
    // test needs more than five characters.
    QTest::newRow("too short for a barcode") << barkod.left(5) << 0 << false;
}

void tst_StokArama::barkod()
{
    QFETCH(QString, kod);
    QFETCH(int, aralikMs);
    QFETCH(bool, acilir);
    // Stays 0 for an unknown barcode, which makes the listing check below expect the item to be
    // absent.
    qint64 stokno = 0;
    {
        Database db(m_sunucu.databasePath());
        Statement st(db, "SELECT stokno FROM stok WHERE barkodno = ?");
        st.bind(1, kod.toLongLong());
        if (st.step())
            stokno = st.int64(0);
    }
    struct Gorulen {
        bool adetOdakta = false;
        int adet = 0;
    };
    // Shared so that the handler, which runs when the dialog comes up, and the test body both see
    // what the handler recorded.
    auto g = std::make_shared<Gorulen>();
    auto diyalog = whenModalWidget(
        u"Tstokayarinti"_s,
        [g](QWidget *m) {
            auto *d = qobject_cast<Tstokayarinti *>(m);
            if (!d)
                return false;
            // The dialog's own focus (the offscreen window is never made active).
            QWidget *odak = d->focusWidget();
            // Counts the quantity box as focused when focus is on it or on a direct child of it.
            g->adetOdakta = odak && (odak == d->adet || odak->parent() == d->adet);
            g->adet = d->adet->value();
            // Presses Enter where focus is when the quantity box has it, otherwise on the quantity
            // box itself.
            QTest::keyClick(g->adetOdakta ? odak : d->adet, Qt::Key_Return);
            return true;
        },
        acilir ? 20000 : 1500, acilir ? OnTimeout::Fail : OnTimeout::GiveUp);

    m_araedit->setFocus();
    m_araedit->selectAll();
    QTest::keyClicks(m_araedit, kod, Qt::NoModifier, aralikMs);
    QTest::keyClick(m_araedit, Qt::Key_Return);
    if (acilir) {
        QTRY_VERIFY_WITH_TIMEOUT(diyalog->ran, 20000);
        QVERIFY(g->adetOdakta);
        QCOMPARE(g->adet, 1);
        QVERIFY(bekle());
        QTRY_COMPARE_WITH_TIMEOUT(sepet(), (std::map<qint64, double>{{stokno, 1.0}}), 10000);
    } else {
        QVERIFY(bekle());
        // Waits past the 1.5 s give-up time, so a late dialog would still show up in ran.
        QTest::qWait(1600);
        QVERIFY(!diyalog->ran);
        QVERIFY(sepet().empty());
        // The text was searched as typed.
        QCOMPARE(m_araedit->text(), kod);
        const ClientDataSet &stok = *w->stok();
        bool listede = false;
        for (int i = 0; i < stok.rowCount(); ++i)
            listede = listede || alanSayi(stok, i, "STOK_STOKNO") == stokno;
        // Only a known barcode longer than five characters must be listed; the typed-by-hand row
        // finds its item, while the unknown and too-short rows must not.
        QCOMPARE(listede, stokno != 0 && kod.size() > 5);
    }
}

// An out-of-stock item: F6 on its row lists every item sharing an OEM number or its manufacturer
// code, in stock first, with the customer's prices; Enter on the first row and Enter in the line
// dialog put the available equivalent into the basket.
void tst_StokArama::muadiller_yoktanStoktakineBirAdim()
{
    Database db(m_sunucu.databasePath());
    // The first out-of-stock item (durum 0) above stock number 2000.
    const qint64 yok = queryInt(db, "SELECT MIN(stokno) FROM stok WHERE durum = 0 AND stokno > 2000");
    QString kod;
    QSet<QString> anahtarlar;
    {
        Statement st(db, "SELECT kod, oem1, oem2, oem3, oem4, ureticikodu FROM stok WHERE stokno = ?");
        st.bind(1, yok);
        QVERIFY(st.step());
        kod = st.text(0);
        // Takes the four OEM columns and the manufacturer code as keys, and ignores keys shorter
        // than two characters.
        for (int c = 1; c <= 5; ++c)
            if (codeKey(st.text(c)).size() >= 2)
                anahtarlar.insert(codeKey(st.text(c)));
    }
    std::set<qint64> beklenen;
    // Every other item sharing any of those keys is an expected equivalent; at least ten are
    // required for the check to mean something.
    Statement hepsi(db, "SELECT stokno, oem1, oem2, oem3, oem4, ureticikodu FROM stok WHERE stokno <> ?");
    hepsi.bind(1, yok);
    while (hepsi.step())
        for (int c = 1; c <= 5; ++c)
            if (anahtarlar.contains(codeKey(hepsi.text(c))))
                beklenen.insert(hepsi.int64(0));
    QVERIFY(beklenen.size() >= 10);

    QVERIFY(ara(kod));
    GridView *grid = m_liste->cxGrid1;
    const ClientDataSet &stok = *w->stok();
    QVERIFY(stok.rowCount() > 0);
    // The searched item must be the first row shown, so that F6 on row 0 acts on it.
    QCOMPARE(alanSayi(stok, grid->shownRows().first(), "STOK_STOKNO"), yok);
    QCOMPARE(m_liste->M2->text(), u"Muadiller"_s);
    QCOMPARE(m_liste->M2->shortcut(), QKeySequence(Qt::Key_F6));

    struct Gorulen {
        std::set<qint64> satirlar;
        QStringList durumSirasi;
        QString ortakKod, baslik;
        qint64 ilk = 0;
        double ilkNet = 0;
        bool eklendi = false;
    };
    auto g = std::make_shared<Gorulen>();
    // The line-dialog handler is registered inside this handler before Enter is pressed, so it is
    // in place when the line dialog opens.
    auto pencere = whenModal<Tmuadiller>([this, g](Tmuadiller *d) {
        const ClientDataSet &m = *d->muadiller();
        for (int i = 0; i < m.rowCount(); ++i) {
            g->satirlar.insert(alanSayi(m, i, "STOK_STOKNO"));
            g->durumSirasi << alanYazi(m, i, "DURUM");
        }
        g->baslik = d->baslikYazi->text();
        g->ortakKod = alanYazi(m, 0, "ORTAKKOD");
        // Records the focused row, the one Enter adds, for the basket check at the end.
        g->ilk = alanSayi(m, d->muadilGrid->focusedRow(), "STOK_STOKNO");
        g->ilkNet = m.doubleValue(0, m.fieldIndex(u"NETFIYAT"_s));
        resimKaydet(d, u"equivalents.png"_s);
        auto satir = whenModal<Tstokayarinti>([](Tstokayarinti *s) { QTest::keyClick(s->adet, Qt::Key_Return); });
        QTest::keyClick(d->muadilGrid->tableView(), Qt::Key_Return);
        // Stays in the equivalents window until the line dialog has run and the server is idle,
        // and only then closes it with Escape.
        g->eklendi = QTest::qWaitFor([&] { return satir->ran && !w->sunucuBekleniyor(); }, 20000);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    // Down from the search box onto the row, F6 there.
    QTest::keyClick(m_araedit, Qt::Key_Down);
    // Down in the search box must move focus onto the grid's first row.
    QCOMPARE(QApplication::focusWidget(), grid->tableView());
    QCOMPARE(grid->focusedRow(), 0);
    QTest::keyClick(grid->tableView(), Qt::Key_F6);
    QTRY_VERIFY_WITH_TIMEOUT(pencere->ran, 30000);
    QCOMPARE(g->satirlar, beklenen);
    QVERIFY(g->durumSirasi.first() == u"1");
    // In-stock rows ("1") come first: any "0" must come after the last "1".
    QVERIFY(!g->durumSirasi.contains(u"0") || g->durumSirasi.indexOf(u"0") > g->durumSirasi.lastIndexOf(u"1"));
    QVERIFY(anahtarlar.contains(codeKey(g->ortakKod)));
    QVERIFY2(g->baslik.contains(kod), qPrintable(g->baslik));
    QVERIFY(g->ilkNet > 0);
    QVERIFY(g->eklendi);
    QVERIFY(bekle());
    QTRY_COMPARE_WITH_TIMEOUT(sepet(), (std::map<qint64, double>{{g->ilk, 1.0}}), 10000);
}

// An item that shares no code: a message, no window.
void tst_StokArama::muadiller_yoksaMesaj()
{
    {
        Database db(m_sunucu.databasePath());
        // Adds an item whose code, OEM and manufacturer keys are its own alone, so the equivalents
        // search finds nothing.
        db.execScript("INSERT INTO stok (stokno, kod, adi, oem1, ureticikodu, durum, listefiyat) "
                      "VALUES (9000001, 'TEK-000001', 'TEK PARÇA', 'TEKOEM-1', 'TEKURT-1', 1, 50);"
                      "INSERT INTO stok_kod (anahtar, stokno) VALUES ('TEK000001', 9000001), ('TEKOEM1', 9000001),"
                      " ('TEKURT1', 9000001);");
    }
    QVERIFY(ara(u"TEK-000001"_s));
    QCOMPARE(w->stok()->rowCount(), 1);
    QTest::keyClick(m_araedit, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), m_liste->cxGrid1->tableView());
    // Registered before F6, so the message is answered with "Tamam" when it appears.
    auto mesaj = answerNextDialog(u"Tamam"_s, 20000);
    QTest::keyClick(m_liste->cxGrid1->tableView(), Qt::Key_F6);
    QVERIFY2(waitForAnswer(mesaj, 30000), qPrintable(mesaj->error));
    QCOMPARE(mesaj->text, u"TEK-000001 ürününün muadili bulunamadı."_s);
}

// A brand and a model chosen from the keyboard narrow every search until "Filtreyi Kaldır"; the
// tab caption says the filter is on.
void tst_StokArama::aracFiltresi_herAramayiDaraltir()
{
    auto *filtre = w->findChild<AracFiltresi *>(u"AracFiltresi"_s);
    QVERIFY(filtre);
    const QString marka = u"FIAT"_s, model = u"DOBLO 1.3 MJT 2010-"_s;
    std::set<qint64> frenler;
    QStringList markalar;
    {
        Database db(m_sunucu.databasePath());
        // Every brake item of this vehicle; all of them must still be found after the filter is
        // applied.
        Statement st(db, "SELECT stokno FROM stok WHERE anagrup = 'FREN' AND marka = ? AND model = ?");
        st.bindAll(marka, model);
        while (st.step())
            frenler.insert(st.int64(0));
        // The distinct non-empty brands, sorted, which the brand box must list after its first
        // entry.
        Statement m(db, "SELECT DISTINCT marka FROM stok WHERE marka <> '' ORDER BY marka");
        while (m.step())
            markalar << m.text(0);
    }
    QVERIFY(frenler.size() >= 100);

    QVERIFY(ara(u"FREN"_s));
    // With no filter the caption is the row count and the title, 1000 rows here.
    QCOMPARE(stokBasligi(), u"1000=Stok Listesi"_s);

    filtre->aracMarka->setFocus(Qt::TabFocusReason);
    // Focusing the brand box starts loading the brands; the check waits until they are loaded.
    QTRY_VERIFY_WITH_TIMEOUT(filtre->yuklendi(), 30000);
    QVERIFY(bekle());
    QStringList gorulen;
    // Starts after the first entry, which is not compared as a brand.
    for (int i = 1; i < filtre->aracMarka->count(); ++i)
        gorulen << filtre->aracMarka->itemText(i);
    QCOMPARE(gorulen, markalar);
    filtre->aracMarka->setFocus();
    QTest::keyClicks(filtre->aracMarka, marka);
    QCOMPARE(filtre->marka(), marka);
    QVERIFY(bekle());
    filtre->aracModel->setFocus();
    // Typing only "DOBLO" must settle on the full model name.
    QTest::keyClicks(filtre->aracModel, u"DOBLO"_s);
    QCOMPARE(filtre->model(), model);
    QVERIFY(bekle());
    QVERIFY(!m_liste->araniyor());
    QCOMPARE(m_liste->aracMarkasi(), marka);
    QCOMPARE(m_liste->aracModeli(), model);

    // The choice searched again at once; then every later search is narrowed.
    auto hepsiAracin = [&](const ClientDataSet &ds) {
        for (int i = 0; i < ds.rowCount(); ++i)
            if (alanYazi(ds, i, "MARKA") != marka || alanYazi(ds, i, "MODEL") != model)
                return false;
        return ds.rowCount() > 0;
    };
    const ClientDataSet &stok = *w->stok();
    QVERIFY(hepsiAracin(stok));
    std::set<qint64> bulunan;
    for (int i = 0; i < stok.rowCount(); ++i)
        bulunan.insert(alanSayi(stok, i, "STOK_STOKNO"));
    // Both sets are sorted, so std::includes checks that every brake item of the vehicle is among
    // the rows found.
    QVERIFY(std::includes(bulunan.begin(), bulunan.end(), frenler.begin(), frenler.end()));
    QVERIFY2(stokBasligi().endsWith(u"=Stok Listesi · Araç Filtreli"_s), qPrintable(stokBasligi()));
    resimKaydet(w.get(), u"vehiclefilter.png"_s);

    QVERIFY(ara(u"AMORTISOR"_s));
    QVERIFY(hepsiAracin(stok));
    // The caption's count equals the rows shown, followed by the filter suffix.
    QCOMPARE(stokBasligi(), QString::number(stok.rowCount()) + u"=Stok Listesi · Araç Filtreli"_s);

    // "Temizle" leaves the filter on; "Filtreyi Kaldır" takes it off and searches again.
    w->findChild<QToolButton *>(u"SpeedButton1"_s)->click();
    QCOMPARE(stokBasligi(), u"Stok Listesi · Araç Filtreli"_s);
    QVERIFY(ara(u"AMORTISOR"_s));
    QVERIFY(hepsiAracin(stok));
    filtre->aracKaldir->click();
    QVERIFY(bekle());
    QVERIFY(!m_liste->araniyor());
    QVERIFY(m_liste->aracMarkasi().isEmpty());
    // Once the filter is taken off, rows of other vehicles come back.
    QVERIFY(!hepsiAracin(stok));
    QCOMPARE(stokBasligi(), QString::number(stok.rowCount()) + u"=Stok Listesi"_s);
}

QTEST_MAIN(tst_StokArama)
#include "tst_stokarama.moc"
