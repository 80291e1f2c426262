// The quantity in the basket line dialog, typed key by key into the real dialog opened from a real
// stock list search: what the server's basket holds afterwards is exactly what was typed, or
// nothing and one message; a stock already in the basket opens as a change of its line.
#include "app/tform1.h"
#include "catalogue/stokayarinti.h"
#include "catalogue/stoklistesisekmesi.h"
#include "common/demogiris.h"
#include "common/modaldialogs.h"
#include "common/testserver.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/upperlineedit.h"
#include "platform/widgets/wholenumberspinbox.h"
#include "remote/baglantiu.h"
#include "remote/connection.h"
#include "remote/servermethods1client.h"
#include "server/database.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using telmora::server::Database;
using telmora::server::Statement;

namespace {
// Drives the real main window against a TestServer. initTestCase logs in a demo customer, empties
// that customer's basket on the server and runs a stock search so the grid has rows. Each data row
// of the quantity test double-clicks a discounted stock that is not yet in the basket, types into
// the line dialog from a whenModal callback, and confirms by Enter or by button. The basket table,
// read straight from the server's database file, is then compared with the expected contents. The
// valid row stores its stock in m_eklenen, and the change test and the screenshots both depend on
// it, so the slots must run in declaration order.
const QString miktarHatasi = u"Adet yalnızca 1 ile 10000 arasında bir tam sayı olabilir."_s;

struct AnaPencere : TForm1 {
    // Member initializers run after TForm1's constructor, so these lookups find the widgets it
    // built.
    UpperLineEdit *araedit = findChild<UpperLineEdit *>(u"araedit"_s);
    ClientDataSet &stok = *TForm1::stok();
    ClientDataSet &sepet = *TForm1::sepet();
    StokListesiSekmesi *stokListesi = TForm1::stokListesi();
};

// Counts the program's message dialogs as they are shown.
struct MesajSayaci : QObject {
    int sayi = 0;
    MesajSayaci() { qApp->installEventFilter(this); }
    // Counts each top-level window that is shown and carries a mesajMetni property; returning
    // false lets every event through unchanged.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget *>(o)->isWindow()
            && o->property("mesajMetni").isValid())
            ++sayi;
        return false;
    }
};

// Types text key by key.
void yaz(QWidget *w, const QString &metin)
{
    // Each character is sent as its own key click with no key code, so the widget receives it as
    // typed text.
    for (QChar c : metin)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The quantity box emptied the way a user does it: select all, Backspace.
void bosalt(WholeNumberSpinBox *adet)
{
    // Ctrl+A selects everything and Backspace then deletes it, going through the same input path a
    // user would.
    QTest::keyClick(adet, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(adet, Qt::Key_Backspace);
}

int alan(const ClientDataSet &ds, const char *ad)
{
    return ds.fieldIndex(QLatin1String(ad));
}

// The two ways to confirm the dialog: Enter in the quantity box, or a click on ParcaliTus1.
enum class Onay { Enter, Dugme };
} // namespace

// Registered so that Onay can be a QTest data column.
Q_DECLARE_METATYPE(Onay)

class tst_Miktar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup() { clearDialogAnswers(); }

    void adet_yazildigiGibiGonderilir_data();
    void adet_yazildigiGibiGonderilir();
    void sepettekiStok_degisiklikOlarakAcilir();
    void ekranGoruntuleri();

private:
    bool bekle();
    int indirimliSatir() const;
    QMap<qint64, double> sunucuSepeti();
    qint64 stokNo(int satir) const;

    TestServer m_sunucu;
    std::unique_ptr<AnaPencere> w;
    qint64 m_eklenen = 0; // the stock the valid quantity added
};

void tst_Miktar::initTestCase()
{
    // Set first, so every widget built afterwards uses Turkish number formats.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QVERIFY2(m_sunucu.start(), qPrintable(m_sunucu.errorString()));
    w = std::make_unique<AnaPencere>();
    w->bagc().setHostName(m_sunucu.host());
    w->bagc().setPort(m_sunucu.port());
    QString hata;
    // demoGirisi fills the connection and the session info; on failure the reason comes back in
    // hata.
    QVERIFY2(demoGirisi(w->bagc(), w->sbilgi(), u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s, &hata), qPrintable(hata));
    w->bagc().open();
    TServerMethods1Client istemci(&w->bagc());
    // SepetHepsiniSil takes ownership of a copy of the session info, and the window keeps its own.
    auto kopya = std::make_unique<TSonucBilgisi>();
    kopya->Kopyala(w->sbilgi());
    // Empties this customer's basket so lines left by earlier runs cannot enter the comparisons.
    istemci.SepetHepsiniSil(std::move(kopya));
    w->bagc().close();
    w->resize(1300, 800);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    // The spy is set up before the search starts so the finished signal cannot be missed.
    QSignalSpy bitti(w->stokListesi, &StokListesiSekmesi::AramaBitti);
    w->araedit->setText(u"BALATA"_s);
    QTest::keyClick(w->araedit, Qt::Key_Return);
    QVERIFY(bitti.wait(30000));
    QVERIFY(w->stok.rowCount() > 0);
}

bool tst_Miktar::bekle()
{
    // Waits up to 30 s for the window to stop waiting on the server, then reports whether it did.
    QTest::qWaitFor([this] { return !w->sunucuBekleniyor(); }, 30000);
    return !w->sunucuBekleniyor();
}

qint64 tst_Miktar::stokNo(int satir) const
{
    // The stock number is stored as a double and is truncated to an integer here.
    return qint64(w->stok.doubleValue(satir, alan(w->stok, "STOK_STOKNO")));
}

// A row without campaign, with a discount, whose stock is not in the basket.
int tst_Miktar::indirimliSatir() const
{
    const ClientDataSet &s = w->stok;
    for (int r = 0; r < s.rowCount(); ++r)
        if (s.doubleValue(r, alan(s, "K")) == 0 && !s.textValue(r, alan(s, "INDIRIMYAZI")).isEmpty()
            && stokNo(r) != m_eklenen)
            return r;
    return -1;
}

QMap<qint64, double> tst_Miktar::sunucuSepeti()
{
    Database db(m_sunucu.databasePath());
    // Reads the basket straight from the database file, past the client, for this customer only.
    Statement st(db, "SELECT stokno, miktar FROM sepet WHERE carino = ?");
    st.bind(1, w->sbilgi().FCARINO);
    QMap<qint64, double> m;
    while (st.step())
        m.insert(st.int64(0), st.real(1));
    return m;
}

void tst_Miktar::adet_yazildigiGibiGonderilir_data()
{
    QTest::addColumn<QString>("yazilan");
    QTest::addColumn<Onay>("onay");
    QTest::addColumn<int>("gonderilen"); // 0: nothing sent, the message instead
    QTest::newRow("2,5 Enter") << u"2,5"_s << Onay::Enter << 0;
    QTest::newRow("2,5 button") << u"2,5"_s << Onay::Dugme << 0;
    // A dot as the decimal mark is rejected as well.
    QTest::newRow("2.5") << u"2.5"_s << Onay::Enter << 0;
    QTest::newRow("0") << u"0"_s << Onay::Enter << 0;
    QTest::newRow("empty") << QString() << Onay::Enter << 0;
    // 10001 is one above the maximum of 10000 named in the message.
    QTest::newRow("10001 button") << u"10001"_s << Onay::Dugme << 0;
    QTest::newRow("abc") << u"abc"_s << Onay::Enter << 0;
    QTest::newRow("7") << u"7"_s << Onay::Enter << 7;
}

void tst_Miktar::adet_yazildigiGibiGonderilir()
{
    QFETCH(QString, yazilan);
    QFETCH(Onay, onay);
    QFETCH(int, gonderilen);

    const int r = indirimliSatir();
    QVERIFY(r >= 0);
    const QMap<qint64, double> once = sunucuSepeti();
    // The chosen stock must not be in the basket yet, so any new line can only come from this row.
    QVERIFY(!once.contains(stokNo(r)));

    struct Gozlem {
        QString baslik, metin;
        bool acikKaldi = false;
        QString escapeSonrasi;
        bool vazgecildi = false;
        std::shared_ptr<DialogAnswer> mesaj;
        double tutar = 0, kdvDahil = 0;
    };
    auto g = std::make_shared<Gozlem>();
    MesajSayaci sayac;
    // The callback runs inside the dialog's modal loop; it stores what it sees in the shared
    // Gozlem so it can be checked after the dialog closes.
    auto calisti = whenModal<Tstokayarinti>([g, yazilan, onay, gonderilen](Tstokayarinti *d) {
        g->baslik = d->windowTitle();
        bosalt(d->adet);
        yaz(d->adet, yazilan);
        // The totals are read after typing and before confirming.
        g->tutar = d->geneltutar->value();
        g->kdvDahil = d->kdvdahiltutar->value();
        // Queued only now: the line dialog itself is the modal window until then.
        if (!gonderilen)
            g->mesaj = answerNextDialog(u"Tamam"_s);
        if (onay == Onay::Enter)
            QTest::keyClick(d->adet, Qt::Key_Return);
        else
            QTest::mouseClick(d->ParcaliTus1, Qt::LeftButton);
        // A valid quantity closes the dialog, so nothing more is read from it.
        if (gonderilen)
            return;
        // After a rejected quantity the dialog must still be open with the typed text kept, and
        // Escape must then cancel it.
        g->acikKaldi = d->isVisible();
        g->metin = d->adet->text();
        QTest::keyClick(d->adet, Qt::Key_Escape);
        g->vazgecildi = !d->isVisible() && d->result() == QDialog::Rejected;
    });
    // Focusing the row and calling the double-click handler opens the dialog for that row.
    w->stokListesi->cxGrid1->setFocusedRow(r);
    w->stokListesi->cxGrid1DBTableView1DblClick();
    QTRY_VERIFY_WITH_TIMEOUT(*calisti, 20000);
    QVERIFY(bekle());
    QCOMPARE(g->baslik, u"Sepete Ekle"_s);
    // While typing, a text that is not a whole number counts as 1 for the amount.
    QCOMPARE(qRound64(g->tutar * 100), qRound64(g->kdvDahil * (gonderilen ? gonderilen : 1) * 100));

    QMap<qint64, double> beklenen = once;
    if (gonderilen) {
        // The valid row records its stock for sepettekiStok_degisiklikOlarakAcilir.
        beklenen.insert(stokNo(r), gonderilen);
        m_eklenen = stokNo(r);
        QCOMPARE(sayac.sayi, 0);
    } else {
        QVERIFY2(g->mesaj->answered, qPrintable(g->mesaj->error));
        QCOMPARE(g->mesaj->text, miktarHatasi);
        QCOMPARE(g->mesaj->title, u"Uyarı"_s);
        QCOMPARE(sayac.sayi, 1);
        QVERIFY(g->acikKaldi);
        QCOMPARE(g->metin, yazilan);
        QVERIFY(g->vazgecildi);
    }
    // The whole basket must equal the earlier one, plus the new line only for the valid row.
    QCOMPARE(sunucuSepeti(), beklenen);
}

void tst_Miktar::sepettekiStok_degisiklikOlarakAcilir()
{
    // Depends on the valid row of the previous test having added a stock.
    QVERIFY(m_eklenen != 0);
    int r = -1;
    for (int i = 0; i < w->stok.rowCount() && r < 0; ++i)
        if (stokNo(i) == m_eklenen)
            r = i;
    QVERIFY(r >= 0);
    const QString stokIndirimi = w->stok.textValue(r, alan(w->stok, "INDIRIMYAZI"));

    struct Gozlem {
        QString baslik, dugme, indirim, adet;
    };
    auto g = std::make_shared<Gozlem>();
    auto calisti = whenModal<Tstokayarinti>([g](Tstokayarinti *d) {
        *g = {d->windowTitle(), d->ParcaliTus1->text(), d->indirimoran->text(), d->adet->text()};
        bosalt(d->adet);
        yaz(d->adet, u"12"_s);
        QTest::mouseClick(d->ParcaliTus1, Qt::LeftButton);
    });
    w->stokListesi->cxGrid1->setFocusedRow(r);
    w->stokListesi->cxGrid1DBTableView1DblClick();
    QTRY_VERIFY_WITH_TIMEOUT(*calisti, 20000);
    QVERIFY(bekle());

    QCOMPARE(g->baslik, u"Sepet Satırını Değiştir"_s);
    QCOMPARE(g->dugme, u"Değiştir"_s);
    // The same discount the stock list showed when the line was added.
    QCOMPARE(g->indirim, u"İndirim: %"_s + stokIndirimi);
    QCOMPARE(g->adet, u"7"_s);
    // The basket holds only this stock, now at 12, which shows the line was changed and not added
    // a second time.
    QCOMPARE(sunucuSepeti(), (QMap<qint64, double>{{m_eklenen, 12.0}}));
}

// Pictures of the dialog for the documentation, written only when TELMORA_SCREENSHOT_DIR is set.
void tst_Miktar::ekranGoruntuleri()
{
    const QString klasor = qEnvironmentVariable("TELMORA_SCREENSHOT_DIR");
    if (klasor.isEmpty())
        QSKIP("TELMORA_SCREENSHOT_DIR not set");
    const ClientDataSet &s = w->stok;
    int yeni = -1, sepette = -1;
    for (int r = 0; r < s.rowCount(); ++r) {
        if (stokNo(r) == m_eklenen)
            sepette = r;
        else if (yeni < 0 && s.doubleValue(r, alan(s, "RESIM")) == 1 && s.doubleValue(r, alan(s, "K")) == 0)
            yeni = r;
    }
    QVERIFY(yeni >= 0 && sepette >= 0);
    for (const auto &[satir, dosya] : {std::pair{yeni, u"linedialog-add.png"_s}, {sepette, u"linedialog-change.png"_s}}) {
        // Each picture is taken at a fixed 550×631 size after a 100 ms wait, and then ParcaliTus2
        // is clicked.
        auto calisti = whenModal<Tstokayarinti>([yol = klasor + u'/' + dosya](Tstokayarinti *d) {
            d->resize(550, 631);
            QTest::qWait(100);
            d->grab().save(yol);
            d->ParcaliTus2->click();
        });
        w->stokListesi->cxGrid1->setFocusedRow(satir);
        w->stokListesi->cxGrid1DBTableView1DblClick();
        QTRY_VERIFY_WITH_TIMEOUT(*calisti, 20000);
        QVERIFY(bekle());
    }
}

QTEST_MAIN(tst_Miktar)
#include "tst_miktar.moc"
