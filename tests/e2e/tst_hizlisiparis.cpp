// The quick order end to end on the real window against the real server: a pasted list resolved in
// one call and corrected, the basket after confirmation, the same list twice, a failure while
// adding, and the list read from .csv and .xlsx files; the line and file rules on their own.
#include "app/tform1.h"
#include "basket/sepetsekmesi.h"
#include "catalogue/hizlisiparis.h"
#include "common/demogiris.h"
#include "common/modaldialogs.h"
#include "common/testserver.h"
#include "platform/dataset/clientdataset.h"
#include "remote/baglantiu.h"
#include "remote/connection.h"
#include "remote/errors.h"
#include "remote/servermethods1client.h"
#include "server/searchtext.h"
#include "server/database.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;
using telmora::server::codeKey;
using telmora::server::Database;
using telmora::server::Statement;

namespace {

// A sold stock and the codes it is found by, each carried by no other stock.
struct Stok {
    // One stock picked in initTestCase. The three codes come from the columns kod, ureticikodu and
    // oem1 of the stok table, and each was checked to map to exactly one stock.
    qint32 stokno = 0;
    QString kod, uretici, oem;
};

// Column indexes into sonucGridi: 5 holds the resolved stock code, 2 the quantity and 3 the result
// text. They must match the window's grid layout, or item(r, column) reads the wrong cell and the
// comparisons below fail.
constexpr int kStokKodu = 5;   // grid columns
constexpr int kMiktar = 2;
constexpr int kSonuc = 3;

} // namespace

// One server, one logged-in main window and one set of picked stocks are shared by every test
// slot. Because init empties the basket before each slot, sepet() can be compared with absolute
// quantities.
class tst_HizliSiparis : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void ayristir_data();
    void ayristir();
    void miktar_data();
    void miktar();

    void yapistirilan20Satir_duzeltilipSepete();
    void ayniListeIkiKez_miktarArtar();
    void eklerkenHata_hicbirSeyEklenmez();
    void dosyalar_yapistirilanlaAyni();
    void hataliDosyalar_data();
    void hataliDosyalar();
    void ctrlQ_acarVeSepetYenilenir();
    void sinirlar();

private:
    // cozumle and ekle drive the quick order window and wait until it is idle again. sepet reads
    // the basket table straight from the server's database, and calistir runs SQL on that same
    // file.
    bool cozumle(Thizlisiparis &p, const QString &metin);
    bool ekle(Thizlisiparis &p, const QStringList &cevaplar);
    std::map<qint32, double> sepet();
    void calistir(const char *sql);

    // Started once in initTestCase; its database file is also opened directly by the tests to read
    // the basket and change rows.
    TestServer m_sunucu;
    std::unique_ptr<TForm1> w;
    QList<Stok> m_stok;       // 16 stocks with codes of their own
    qint32 m_ortak1 = 0, m_ortak2 = 0, m_ortak3 = 0;   // carriers of the shared code "TESTORTAK-77"
    // Shared by the file tests, so each data row writes under its own file name.
    QTemporaryDir m_dir;
};

void tst_HizliSiparis::initTestCase()
{
    // Set before the window exists, so every default-constructed QLocale in the process is Turkish
    // from here on.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QVERIFY2(m_sunucu.start(), qPrintable(m_sunucu.errorString()));
    w = std::make_unique<TForm1>();
    w->bagc().setHostName(m_sunucu.host());
    w->bagc().setPort(m_sunucu.port());
    QString hata;
    QVERIFY2(demoGirisi(w->bagc(), w->sbilgi(), u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s, &hata), qPrintable(hata));
    w->MusteriTipineUyarla(3);
    w->resize(1366, 768);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    // Opens the server's database file directly, next to the running server, to choose test
    // stocks.
    Database db(m_sunucu.databasePath());
    // Candidates must have durum = 1, a positive listefiyat and non-empty manufacturer and OEM
    // codes. LIMIT 400 bounds the scan, and rows come in stokno order, so the pick is repeatable.
    Statement st(db, "SELECT stokno, kod, ureticikodu, oem1 FROM stok WHERE durum = 1 AND listefiyat > 0 "
                     "AND ureticikodu <> '' AND oem1 <> '' ORDER BY stokno LIMIT 400 OFFSET 1000");
    Statement say(db, "SELECT COUNT(DISTINCT stokno) FROM stok_kod WHERE anahtar = ?");
    // True only when the key codeKey builds from a code maps to exactly one distinct stock. The
    // statement is reset before each rebind because it is reused; no row also gives false.
    auto tek = [&](const QString &kod) {
        say.reset();
        say.bind(1, codeKey(kod));
        return say.step() && say.int64(0) == 1;
    };
    // Stops at 19 stocks, 16 with codes of their own plus 3 shared carriers, or when rows run out.
    // The QCOMPARE below then fails if too few qualify.
    while (m_stok.size() < 19 && st.step()) {
        const Stok s{st.int32(0), st.text(1), st.text(2), st.text(3)};
        if (tek(s.kod) && tek(s.uretici) && tek(s.oem))
            m_stok << s;
    }
    QCOMPARE(m_stok.size(), 19);
    // An OEM number three sold items carry.
    m_ortak1 = m_stok.takeLast().stokno;
    m_ortak2 = m_stok.takeLast().stokno;
    m_ortak3 = m_stok.takeLast().stokno;
    // The key is written pre-normalised. The pasted lines "testortak 77 4" and "TESTORTAK-77;2"
    // are both expected to give "Seçiniz (3 stok)", which needs both to reduce to this key.
    Statement ortak(db, "INSERT INTO stok_kod (anahtar, stokno) VALUES ('TESTORTAK77', ?)");
    for (qint32 n : {m_ortak1, m_ortak2, m_ortak3}) {
        ortak.reset();
        ortak.bind(1, n);
        ortak.run();
    }
    // Another item carries the first stock's code as its OEM number: the code's own item is meant.
    Statement baska(db, "INSERT INTO stok_kod (anahtar, stokno) VALUES (?, ?)");
    // Adds m_stok[0]'s own code key to m_ortak3. From now on that code is carried by two stocks,
    // yet the tests still expect it to resolve only to m_stok[0].
    baska.bindAll(codeKey(m_stok[0].kod), m_ortak3);
    baska.run();
}

void tst_HizliSiparis::init()
{
    // Uses a cloned, separately opened connection so the window's own connection is untouched. The
    // whole basket is then deleted on the server before every test.
    auto c = w->bagc().clone();
    c->open();
    TServerMethods1Client istemci(c.get());
    istemci.SepetHepsiniSil(OturumKopyasi(w->sbilgi()));
}

void tst_HizliSiparis::cleanup()
{
    // Drops dialog answers a test queued but never used, so they cannot answer a dialog in the
    // next test.
    clearDialogAnswers();
}

void tst_HizliSiparis::calistir(const char *sql)
{
    // Opens a fresh Database on each call, so triggers and updates land in the file the running
    // server uses.
    Database db(m_sunucu.databasePath());
    db.execScript(sql);
}

std::map<qint32, double> tst_HizliSiparis::sepet()
{
    // Sums the quantity per stock for the logged-in account. Each repeat row of a stock already
    // seen adds 1 under key -1, so duplicates break any expected map. Example: rows (7, 2) and (7,
    // 3) give {-1: 1, 7: 5}.
    std::map<qint32, double> m;
    Database db(m_sunucu.databasePath());
    Statement st(db, "SELECT stokno, miktar FROM sepet WHERE carino = ?");
    st.bind(1, w->sbilgi().FCARINO);
    while (st.step()) {
        if (m.count(st.int32(0)))
            m[-1] += 1;   // a second line of one stock
        m[st.int32(0)] += st.real(1);
    }
    return m;
}

bool tst_HizliSiparis::cozumle(Thizlisiparis &p, const QString &metin)
{
    p.girisMetni->setPlainText(metin);
    p.cozumle->click();
    // Right after the click, the window should be disabled and showing mesgulYazi. If it is not,
    // this only warns and still waits for the end.
    if (p.isEnabled() || !p.mesgulYazi->isVisibleTo(&p))
        qWarning("the window did not show it waits");
    // Returns false if the window is still busy or disabled after 30 seconds.
    return QTest::qWaitFor([&] { return !p.calisiyor() && p.isEnabled(); }, 30000);
}

bool tst_HizliSiparis::ekle(Thizlisiparis &p, const QStringList &cevaplar)
{
    // The answers are registered before the click so each modal dialog the click opens is answered
    // in turn. Each one is waited for up to 40 seconds, and the first one that fails prints its
    // error and returns false.
    QList<std::shared_ptr<DialogAnswer>> a;
    for (const QString &c : cevaplar)
        a << answerNextDialog(c, 30000);
    p.sepeteEkle->click();
    for (const auto &x : a)
        if (!waitForAnswer(x, 40000)) {
            qWarning("%s", qPrintable(x->error));
            return false;
        }
    return QTest::qWaitFor([&] { return !p.calisiyor() && p.isEnabled(); }, 30000);
}

void tst_HizliSiparis::ayristir_data()
{
    // Each expected entry is "code|quantity|line". Line numbers are 1-based and count dropped
    // blank lines, and the quantity stays as raw text.
    QTest::addColumn<QString>("metin");
    QTest::addColumn<QStringList>("beklenen");   // "code|quantity|line" each
    QTest::newRow("blanks") << u"ABC-12 3\n  \n  x9  10 "_s << QStringList{u"ABC-12|3|1"_s, u"x9|10|3"_s};
    // The last blank-separated token is the quantity; the rest, inner blanks included, is the
    // code.
    QTest::newRow("code with blanks") << u"1K0 698 151 2"_s << QStringList{u"1K0 698 151|2|1"_s};
    QTest::newRow("semicolons") << u"ABC;4\r\nDEF ; 2,5"_s << QStringList{u"ABC|4|1"_s, u"DEF|2,5|2"_s};
    // Tab-separated cells: the first is the code and the last is the quantity. The description
    // between is ignored, even when it is empty, as in "GDB-1550\t\t7".
    QTest::newRow("excel range, name between")
        << u"1K0 698 151\tFren Balatası\t2\nGDB-1550\t\t7"_s << QStringList{u"1K0 698 151|2|1"_s, u"GDB-1550|7|2"_s};
    // A missing quantity, or an empty one after ";", defaults to 1.
    QTest::newRow("code alone orders one") << u"ABC\nDEF;"_s << QStringList{u"ABC|1|1"_s, u"DEF|1|2"_s};
    // Invalid quantities are kept as text here; HizliMiktar refuses them later, and the window
    // marks the line.
    QTest::newRow("bad quantity kept") << u"ABC x2\nDEF;-1"_s << QStringList{u"ABC|x2|1"_s, u"DEF|-1|2"_s};
    QTest::newRow("header skipped") << u"Stok Kodu;Miktar\nABC;2"_s << QStringList{u"ABC|2|2"_s};
    // A header is recognised only on the first line; later, the same words are an ordinary code
    // and quantity.
    QTest::newRow("header only first") << u"ABC;2\nKod;Miktar"_s << QStringList{u"ABC|2|1"_s, u"Kod|Miktar|2"_s};
    QTest::newRow("empty") << u" \n\t;\n"_s << QStringList{};
}

void tst_HizliSiparis::ayristir()
{
    QFETCH(QString, metin);
    QStringList sonuc;
    for (const HizliGiris &g : HizliSiparisAyristir(metin))
        sonuc << g.kod + u'|' + g.miktar + u'|' + QString::number(g.satir);
    QTEST(sonuc, "beklenen");
}

void tst_HizliSiparis::miktar_data()
{
    QTest::addColumn<QString>("metin");
    // HizliMiktar accepts values above 0 and up to 1,000,000, with either a decimal comma or a
    // point and surrounding blanks. value_or(0) turns a refusal into 0, which is never an accepted
    // value.
    QTest::addColumn<double>("beklenen");   // 0 = refused
    QTest::newRow("whole") << u"12"_s << 12.0;
    QTest::newRow("decimal comma") << u"2,5"_s << 2.5;
    QTest::newRow("decimal point") << u" 0.25 "_s << 0.25;
    QTest::newRow("upper limit") << u"1000000"_s << 1000000.0;
    QTest::newRow("over") << u"1000001"_s << 0.0;
    QTest::newRow("zero") << u"0"_s << 0.0;
    QTest::newRow("negative") << u"-3"_s << 0.0;
    QTest::newRow("word") << u"iki"_s << 0.0;
    // A thousands point combined with a decimal comma is refused rather than read as 1000.5.
    QTest::newRow("thousands") << u"1.000,5"_s << 0.0;
    QTest::newRow("infinite") << u"inf"_s << 0.0;
    QTest::newRow("empty") << QString() << 0.0;
}

void tst_HizliSiparis::miktar()
{
    QFETCH(QString, metin);
    QFETCH(double, beklenen);
    QCOMPARE(HizliMiktar(metin).value_or(0), beklenen);
}

// 20 lines: 14 found by stock code (any case, dashes), manufacturer code or OEM number, 2
// ambiguous, 2 unknown and 2 with bad quantities; nothing reaches the basket before the user
// confirms, then exactly the corrected lines do.
void tst_HizliSiparis::yapistirilan20Satir_duzeltilipSepete()
{
    QStringList satirlar;
    std::map<qint32, double> beklenen;
    for (int i = 0; i < 14; ++i) {
        const Stok &s = m_stok[i];
        // i % 3 picks the form: 0 is the lowercased stock code, 1 the manufacturer code and 2 the
        // OEM number. For i = 1, 5, 9 and 13 a dash goes after the third character. Example: i = 5
        // gives the OEM with a dash, then ";6".
        QString kod = i % 3 == 0 ? s.kod.toLower() : i % 3 == 1 ? s.uretici : s.oem;
        if (i % 4 == 1)
            kod = kod.left(3) + u'-' + kod.mid(3);
        // Odd i uses ";" and even i uses a tab, and the quantity is i + 1.
        satirlar << (i % 2 ? kod + u";" + QString::number(i + 1) : kod + u"\t" + QString::number(i + 1));
        beklenen[s.stokno] = i + 1;
    }
    satirlar << u"testortak 77 4"_s << u"TESTORTAK-77;2"_s;          // ambiguous
    satirlar << u"YOKBOYLEBIRKOD1 1"_s << u"ZZZ-000-ZZZ;5"_s;        // unknown
    // "sıfır" is not a number and 0 is refused, though both codes resolve.
    satirlar << m_stok[14].kod + u";sıfır"_s << m_stok[15].kod + u" 0"_s;   // bad quantities

    Thizlisiparis p(w->oturum(), w.get());
    p.resize(1300, 700);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QVERIFY(cozumle(p, satirlar.join(u'\n')));
    QCOMPARE(p.satirlar().size(), 20);
    // Resolving alone writes nothing to the basket.
    QVERIFY(sepet().empty());

    QStringList sonuclar;
    for (int r = 0; r < 20; ++r)
        sonuclar << p.sonucGridi->item(r, kSonuc)->text();
    QStringList beklenenSonuc(14, u"Bulundu"_s);
    beklenenSonuc << u"Seçiniz (3 stok)"_s << u"Seçiniz (3 stok)"_s << u"Bulunamadı"_s << u"Bulunamadı"_s
                  << u"Miktar hatalı"_s << u"Miktar hatalı"_s;
    QCOMPARE(sonuclar, beklenenSonuc);
    for (int i = 0; i < 14; ++i) {
        const Thizlisiparis::Satir &s = p.satirlar()[i];
        QCOMPARE(s.adaylar.size(), 1);
        QCOMPARE(s.adaylar[0].stokno, m_stok[i].stokno);
        // Each found line has one candidate, m_stok[i], with a positive net price, and is ready to
        // add.
        QVERIFY(s.adaylar[0].net > 0);
        QVERIFY(s.hazir());
    }
    QList<qint32> adaylar;
    for (const auto &a : p.satirlar()[14].adaylar)
        adaylar << a.stokno;
    // Both lists are sorted so the order the candidates come back in does not matter.
    std::sort(adaylar.begin(), adaylar.end());
    QList<qint32> ortak{m_ortak1, m_ortak2, m_ortak3};
    std::sort(ortak.begin(), ortak.end());
    QCOMPARE(adaylar, ortak);
    QCOMPARE(p.satirlar()[18].adaylar.size(), 1);   // found, only the quantity is wrong
    QVERIFY(p.sepeteEkle->isEnabled());

    // "Hayır" adds nothing.
    QVERIFY(ekle(p, {u"Hayır"_s}));
    QVERIFY(sepet().empty());

    // Corrections: a candidate for the first ambiguous line, a quantity for the first bad one.
    p.sonucGridi->item(14, kStokKodu)->setData(Qt::UserRole + 1, 2);
    // Editing the quantity re-checks row 18, which is m_stok[14], so "Bulundu" must replace
    // "Miktar hatalı".
    p.sonucGridi->item(18, kMiktar)->setText(u"6"_s);
    QTRY_COMPARE(p.sonucGridi->item(14, kSonuc)->text(), u"Seçildi"_s);
    QTRY_COMPARE(p.sonucGridi->item(18, kSonuc)->text(), u"Bulundu"_s);
    const qint32 secilen = p.satirlar()[14].adaylar[2].stokno;
    beklenen[secilen] = 4;
    beklenen[m_stok[14].stokno] = 6;

    auto onay = answerNextDialog(u"Evet"_s, 30000);
    auto bilgi = answerNextDialog(u"Tamam"_s, 40000);
    p.sepeteEkle->click();
    QVERIFY2(waitForAnswer(onay), qPrintable(onay->error));
    // 16 = 14 found + 1 chosen + 1 corrected. The 4 left out are the second ambiguous line, the
    // two unknown lines and m_stok[15] with quantity 0.
    QCOMPARE(onay->text, u"16 satır sepete eklensin mi ?\r\nÇözümlenmemiş ya da miktarı hatalı 4 satır eklenmeyecek."_s);
    QVERIFY2(waitForAnswer(bilgi, 40000), qPrintable(bilgi->error));
    QCOMPARE(bilgi->text, u"16 satır sepete eklendi !"_s);
    QCOMPARE(sepet(), beklenen);
    // What is left waits for correction.
    QCOMPARE(p.satirlar().size(), 4);
    QCOMPARE(p.sonucGridi->rowCount(), 4);

    // Runs only when the variable is set. It re-resolves the list and picks a candidate just for
    // the picture, with no basket checks.
    if (qEnvironmentVariableIsSet("TELMORA_SCREENSHOT_DIR")) {
        QVERIFY(cozumle(p, satirlar.join(u'\n')));
        p.sonucGridi->item(14, kStokKodu)->setData(Qt::UserRole + 1, 1);
        QTest::qWait(50);
        QVERIFY(p.grab().save(qEnvironmentVariable("TELMORA_SCREENSHOT_DIR") + u"/quickorder.png"_s));
    }
}

// The same list twice raises the quantities of the lines already in the basket; a stock twice in
// one list is one line.
void tst_HizliSiparis::ayniListeIkiKez_miktarArtar()
{
    Thizlisiparis p(w->oturum(), w.get());
    p.show();
    // m_stok[0] appears twice, by code with 2 and by OEM with 1, so it becomes one line of 3. The
    // second add doubles both stocks to 6.
    const QString liste = m_stok[0].kod + u" 2\n"_s + m_stok[1].uretici + u";3\n"_s + m_stok[0].oem + u"\t1"_s;
    QVERIFY(cozumle(p, liste));
    QVERIFY(ekle(p, {u"Evet"_s, u"Tamam"_s}));
    QCOMPARE(sepet(), (std::map<qint32, double>{{m_stok[0].stokno, 3}, {m_stok[1].stokno, 3}}));
    QVERIFY(cozumle(p, liste));
    QVERIFY(ekle(p, {u"Evet"_s, u"Tamam"_s}));
    QCOMPARE(sepet(), (std::map<qint32, double>{{m_stok[0].stokno, 6}, {m_stok[1].stokno, 6}}));
}

// A failure on the server in the middle of the transaction leaves the basket as it was; so does a
// stock withdrawn between resolving and adding. The lines stay for another try.
void tst_HizliSiparis::eklerkenHata_hicbirSeyEklenmez()
{
    Thizlisiparis p(w->oturum(), w.get());
    p.show();
    QVERIFY(cozumle(p, m_stok[2].kod + u" 1\n"_s + m_stok[3].kod + u" 2\n"_s + m_stok[4].kod + u" 3\n"_s + m_stok[5].kod
                           + u" 4"_s));
    QCOMPARE(p.satirlar().size(), 4);

    // The trigger aborts the insert of the third line, m_stok[4]. The basket stays empty only if
    // the first two inserts are rolled back with it.
    const QByteArray tetik = "CREATE TRIGGER test_sepet_hatasi BEFORE INSERT ON sepet WHEN NEW.stokno = "
                             + QByteArray::number(m_stok[4].stokno) + " BEGIN SELECT RAISE(ABORT, 'disk dolu'); END;";
    calistir(tetik.constData());
    // Three dialogs follow in order: the confirmation, an error titled "Hata" that carries the
    // trigger's message, and the summary that nothing was added.
    auto onay = answerNextDialog(u"Evet"_s, 30000);
    auto hata = answerNextDialog(u"Tamam"_s, 40000);
    auto sonra = answerNextDialog(u"Tamam"_s, 40000);
    p.sepeteEkle->click();
    QVERIFY2(waitForAnswer(onay), qPrintable(onay->error));
    QVERIFY2(waitForAnswer(hata, 40000), qPrintable(hata->error));
    QCOMPARE(hata->title, u"Hata"_s);
    QVERIFY2(hata->text.contains(u"disk dolu"_s), qPrintable(hata->text));
    QVERIFY2(waitForAnswer(sonra, 40000), qPrintable(sonra->error));
    QCOMPARE(sonra->text, u"Sepete hiçbir satır eklenmedi."_s);
    // Removed before the next add, otherwise every later try in this test would fail again.
    calistir("DROP TRIGGER test_sepet_hatasi;");
    QVERIFY(sepet().empty());
    QCOMPARE(p.satirlar().size(), 4);

    // Withdrawn after resolving.
    const QByteArray kaldir = "UPDATE stok SET listefiyat = -listefiyat WHERE stokno = " + QByteArray::number(m_stok[3].stokno);
    calistir(kaldir.constData());
    QVERIFY(ekle(p, {u"Evet"_s, u"Tamam"_s}));
    const QByteArray geri = "UPDATE stok SET listefiyat = -listefiyat WHERE stokno = " + QByteArray::number(m_stok[3].stokno);
    calistir(geri.constData());
    QVERIFY(sepet().empty());
    QCOMPARE(p.satirlar().size(), 4);

    // With nothing in the way, all four lines go in with their own quantities.
    QVERIFY(ekle(p, {u"Evet"_s, u"Tamam"_s}));
    QCOMPARE(sepet(), (std::map<qint32, double>{{m_stok[2].stokno, 1}, {m_stok[3].stokno, 2}, {m_stok[4].stokno, 3},
                                                {m_stok[5].stokno, 4}}));
}

// An .xlsx and an .xls written by spreadsheet libraries and a .csv in the Windows Turkish code
// page give the pasted list's lines and resolve the same.
void tst_HizliSiparis::dosyalar_yapistirilanlaAyni()
{
    QVERIFY(m_dir.isValid());
    // The system's python3, where Debian's python3-openpyxl is installed.
    QString py = QStandardPaths::findExecutable(u"python3"_s, {u"/usr/bin"_s});
    if (py.isEmpty())
        py = QStandardPaths::findExecutable(u"python3"_s);
    QVERIFY(!py.isEmpty());
    const QString xlsx = m_dir.filePath(u"liste.xlsx"_s);
    const QString betik = uR"(
import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active
ws.append(["Stok Kodu", "Açıklama", "Miktar"])
ws.append([sys.argv[2], "Fren balatası", 2])
ws.append([sys.argv[3], None, 5])
ws.append(["YOKBOYLEKOD", "ş ğ ü", 1.5])
ws.append([sys.argv[4], "", "iki"])
wb.save(sys.argv[1])
)"_s;
    QProcess pr;
    // argv[1] is the output path, and argv[2] to argv[4] are the code, the OEM and the
    // manufacturer code written into the rows.
    pr.start(py, {u"-c"_s, betik, xlsx, m_stok[6].kod, m_stok[7].oem, m_stok[8].uretici});
    QVERIFY(pr.waitForFinished(60000));
    // A non-zero exit, for example when the module is missing, shows the script's stderr as the
    // failure message.
    QVERIFY2(pr.exitCode() == 0, pr.readAllStandardError().constData());

    // The same list as an Excel 97-2003 workbook from another library (numbers as RK records).
    const QString xls = m_dir.filePath(u"liste.xls"_s);
    const QString xlwt = uR"(
import sys, xlwt
wb = xlwt.Workbook(); ws = wb.add_sheet("Liste")
rows = [["Stok Kodu", "Açıklama", "Miktar"], [sys.argv[2], "Fren balatası", 2], [sys.argv[3], None, 5],
        ["YOKBOYLEKOD", "ş ğ ü", 1.5], [sys.argv[4], "", "iki"]]
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is not None:
            ws.write(r, c, v)
wb.save(sys.argv[1])
)"_s;
    pr.start(py, {u"-c"_s, xlwt, xls, m_stok[6].kod, m_stok[7].oem, m_stok[8].uretici});
    QVERIFY(pr.waitForFinished(60000));
    QVERIFY2(pr.exitCode() == 0, pr.readAllStandardError().constData());

    const QString csv = m_dir.filePath(u"liste.csv"_s);
    {
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray veri = "Stok Kodu;A\xe7\xfdklama;Miktar\r\n";   // Windows-1254
        // The quoted description contains the separator and must stay one field. The last line
        // ends with an empty line, which must not add an entry.
        veri += m_stok[6].kod.toUtf8() + ";\"Fren; balatas\xfd\";2\r\n";
        veri += m_stok[7].oem.toUtf8() + ";;5\r\n";
        veri += "YOKBOYLEKOD;\xfe \xf0 \xfc;1,5\r\n";
        veri += m_stok[8].uretici.toUtf8() + ";;iki\r\n\r\n";
        f.write(veri);
    }
    // The header row is dropped. Commas are turned into points before comparing, so the csv's
    // "1,5" and the spreadsheets' 1.5 both read "1.5".
    const QStringList beklenen{m_stok[6].kod + u"|2"_s, m_stok[7].oem + u"|5"_s, u"YOKBOYLEKOD|1.5"_s,
                               m_stok[8].uretici + u"|iki"_s};
    for (const QString &yol : {xlsx, xls, csv}) {
        QString hata;
        const std::optional<QString> metin = HizliSiparisDosyasi(yol, &hata);
        QVERIFY2(metin, qPrintable(hata));
        QStringList satirlar;
        for (const HizliGiris &g : HizliSiparisAyristir(*metin))
            satirlar << g.kod + u'|' + QString(g.miktar).replace(u',', u'.');
        QCOMPARE(satirlar, beklenen);
    }

    const QString dosyalar[] = {xlsx, xls, csv};
    QStringList sonuc[3];
    for (int i = 0; i < 3; ++i) {
        Thizlisiparis p(w->oturum(), w.get());
        p.show();
        // DosyaYukle reads the file and resolves it like a pasted list, so the three files must
        // show the same result grid.
        p.DosyaYukle(dosyalar[i]);
        QVERIFY(QTest::qWaitFor([&] { return !p.calisiyor() && p.isEnabled(); }, 30000));
        QCOMPARE(p.satirlar().size(), 4);
        for (int r = 0; r < 4; ++r)
            sonuc[i] << p.sonucGridi->item(r, kSonuc)->text() + u'|' + p.sonucGridi->item(r, kStokKodu)->text();
    }
    QCOMPARE(sonuc[0], sonuc[1]);
    QCOMPARE(sonuc[0], sonuc[2]);
    QCOMPARE(sonuc[0].value(0), u"Bulundu|"_s + m_stok[6].kod);
    QCOMPARE(sonuc[0].value(2), u"Bulunamadı|"_s);
    // The last line was given by manufacturer code, yet the grid shows the stock's own code, and
    // its quantity "iki" is refused.
    QCOMPARE(sonuc[0].value(3), u"Miktar hatalı|"_s + m_stok[8].kod);
}

void tst_HizliSiparis::hataliDosyalar_data()
{
    QTest::addColumn<QString>("ad");
    // An empty content means no file is written, which is what the "missing" row needs.
    QTest::addColumn<QByteArray>("icerik");
    QTest::addColumn<QString>("mesaj");
    QTest::newRow("missing") << u"yok.csv"_s << QByteArray() << u"Dosya bulunamadı: yok.csv"_s;
    QTest::newRow("cut excel") << u"eski.xls"_s << QByteArray("\xd0\xcf\x11\xe0") << u"Excel (.xls) dosyası değil ya da bozuk"_s;
    QTest::newRow("text named xls") << u"sahte.xls"_s << QByteArray("ABC;2\n") << u"Excel (.xls) dosyası değil"_s;
    QTest::newRow("text named xlsx") << u"sahte.xlsx"_s << QByteArray("ABC;2\n") << u"Excel (.xlsx) dosyası değil"_s;
    QTest::newRow("empty csv") << u"bos.csv"_s << QByteArray("\r\n;;\r\n") << u"kod ve miktar satırı bulunamadı"_s;
    // The length is given because the literal holds NUL bytes; without it QByteArray would stop at
    // the first NUL.
    QTest::newRow("binary csv") << u"ikili.csv"_s << QByteArray("AB\0\0C;2", 7) << u"metin (.csv) dosyası değil"_s;
    QTest::newRow("other kind") << u"liste.pdf"_s << QByteArray("%PDF") << u"Bu dosya türü açılamıyor"_s;
}

void tst_HizliSiparis::hataliDosyalar()
{
    QFETCH(QString, ad);
    QFETCH(QByteArray, icerik);
    QFETCH(QString, mesaj);
    const QString yol = m_dir.filePath(ad);
    if (!icerik.isEmpty()) {
        QFile f(yol);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(icerik);
    }
    QString hata;
    QVERIFY(!HizliSiparisDosyasi(yol, &hata));
    // Only a fragment is matched, since the full error may add detail around it.
    QVERIFY2(hata.contains(mesaj), qPrintable(hata));

    // The window says so and keeps what was typed.
    Thizlisiparis p(w->oturum(), w.get());
    p.show();
    p.girisMetni->setPlainText(u"ABC 1"_s);
    auto cevap = answerNextDialog(u"Tamam"_s);
    p.DosyaYukle(yol);
    QVERIFY2(waitForAnswer(cevap), qPrintable(cevap->error));
    QCOMPARE(cevap->title, u"Uyarı"_s);
    // The warning shows the file name, " okunamadı.", a CRLF and the same error
    // HizliSiparisDosyasi returned.
    QCOMPARE(cevap->text, ad + u" okunamadı.\r\n"_s + hata);
    QCOMPARE(p.girisMetni->toPlainText(), u"ABC 1"_s);
}

// Ctrl+Q on the main window opens the window; what it adds shows in the basket tab.
void tst_HizliSiparis::ctrlQ_acarVeSepetYenilenir()
{
    // Presses a button of the next message box over the quick order window.
    auto mesaj = [](const QString &dugme) {
        return whenModalWidget(
            u"message box"_s,
            [dugme](QWidget *m) {
                // Skips the quick order window itself, which is also a modal widget, and clicks
                // the button whose text, with the '&' mnemonic removed, matches.
                if (qobject_cast<Thizlisiparis *>(m))
                    return false;
                for (QAbstractButton *b : m->findChildren<QAbstractButton *>())
                    if (b->text().remove(u'&') == dugme) {
                        b->click();
                        return true;
                    }
                return false;
            },
            40000);
    };
    // The main window must be active for Ctrl+Q to reach its shortcut.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    bool cozuldu = false;
    std::shared_ptr<ModalWait> onay, bilgi;
    // Registered before the key press. The handler resolves a line, queues the two answers, adds,
    // waits for the information box and then closes the window itself.
    auto acildi = whenModal<Thizlisiparis>([&](Thizlisiparis *p) {
        cozuldu = cozumle(*p, m_stok[9].kod + u" 7"_s) && p->satirlar().value(0).hazir();
        onay = mesaj(u"Evet"_s);
        bilgi = mesaj(u"Tamam"_s);
        p->sepeteEkle->click();
        QTest::qWaitFor([&] { return bilgi->ran || bilgi->failed; }, 40000);
        p->kapat->click();
    });
    QTest::keyClick(w.get(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(*acildi, 60000);
    QVERIFY(cozuldu);
    QVERIFY(onay && onay->ran);
    QVERIFY(bilgi && bilgi->ran);
    // Waits until the main window no longer waits for the server; only then does its basket
    // dataset hold the added line.
    QTRY_VERIFY_WITH_TIMEOUT(!w->sunucuBekleniyor(), 30000);
    const ClientDataSet &sp = *w->sepet();
    QCOMPARE(sp.rowCount(), 1);
    // STOKNO is read through doubleValue and cast back to an integer for the comparison.
    QCOMPARE(qint32(sp.doubleValue(0, sp.fieldIndex(u"STOKNO"_s))), m_stok[9].stokno);
    QCOMPARE(sp.doubleValue(0, sp.fieldIndex(u"MIKTAR"_s)), 7.0);
}

// At most 10,000 lines: the window says so before any call, the server refuses more itself; an
// empty list resolves to nothing and adds nothing.
void tst_HizliSiparis::sinirlar()
{
    QString cok;
    // Writes hizliSiparisEnFazla + 1 lines, one over the limit, which the expected message shows
    // as 10.001 with Turkish grouping.
    for (int i = 0; i <= hizliSiparisEnFazla; ++i)
        cok += u"A 1\n"_s;
    Thizlisiparis p(w->oturum(), w.get());
    p.show();
    p.girisMetni->setPlainText(cok);
    auto cevap = answerNextDialog(u"Tamam"_s);
    p.cozumle->click();
    QVERIFY2(waitForAnswer(cevap), qPrintable(cevap->error));
    QCOMPARE(cevap->text, u"Bir seferde en fazla 10.000 satır çözümlenebilir; listede 10.001 satır var."_s);
    QVERIFY(p.satirlar().isEmpty());

    auto c = w->bagc().clone();
    c->open();
    TServerMethods1Client istemci(c.get());
    cok.replace(u" "_s, u"\t"_s);
    // The direct server call bypasses the window's own check, and the server must still refuse
    // with ServerError.
    QVERIFY_THROWS_EXCEPTION(ServerError, istemci.HizliSiparisCozumle(OturumKopyasi(w->sbilgi()), cok.trimmed()));
    // An empty list returns an empty dataset, and adding an empty list reports 0 lines and leaves
    // the basket empty.
    const std::unique_ptr<ClientDataSet> bos = istemci.HizliSiparisCozumle(OturumKopyasi(w->sbilgi()), QString());
    QCOMPARE(bos->rowCount(), 0);
    QString hata;
    QCOMPARE(istemci.HizliSipariseEkle(OturumKopyasi(w->sbilgi()), QString(), hata), 0);
    QVERIFY(sepet().empty());
}

QTEST_MAIN(tst_HizliSiparis)
#include "tst_hizlisiparis.moc"
