// The main window while the server is gone: every action that needs it waits in the background
// through the connection helper's eleven attempts (real waits), the window keeps turning its event
// loop and refuses conflicting input meanwhile, and each failure shows exactly one message.
#include "app/tform1.h"
#include "basket/secenekgrubu.h"
#include "basket/sepetsekmesi.h"
#include "catalogue/stokayarinti.h"
#include "catalogue/stokayarintiislem.h"
#include "catalogue/stoklistesisekmesi.h"
#include "common/modaldialogs.h"
#include "common/demogiris.h"
#include "common/testserver.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/picturebox.h"
#include "platform/widgets/upperlineedit.h"
#include "remote/servermethods1client.h"
#include "server/database.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString baglantiHatasi = u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"_s;

// How late a 50 ms timer fires at worst while the test runs: a frozen event loop shows here.
class GecikmeOlcer : public QObject
{
public:
    GecikmeOlcer()
    {
        m_zaman.start();
        connect(&m_sayac, &QTimer::timeout, this, [this] {
            const qint64 simdi = m_zaman.elapsed();
            m_enGec = std::max(m_enGec, simdi - m_son - aralik);
            m_son = simdi;
        });
        m_sayac.setTimerType(Qt::PreciseTimer);
        m_sayac.start(aralik);
    }
    qint64 enGec() const { return m_enGec; }

private:
    static constexpr int aralik = 50;
    QTimer m_sayac;
    QElapsedTimer m_zaman;
    qint64 m_son = 0;
    qint64 m_enGec = 0;
};

int alan(const ClientDataSet &ds, const char *ad)
{
    return ds.fieldIndex(QLatin1String(ad));
}
} // namespace

class tst_SunucuYok : public QObject
{
    Q_OBJECT

    TestServer m_sunucu;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<GecikmeOlcer> m_olcer;

    bool bekle()
    {
        QTest::qWaitFor([this] { return !m_form->sunucuBekleniyor(); }, 60000);
        return !m_form->sunucuBekleniyor();
    }

    // The one message of a failure; nothing else comes up after it.
    void tekMesaj(const std::shared_ptr<DialogAnswer> &cevap, const QString &metin)
    {
        QVERIFY2(waitForAnswer(cevap, 60000), qPrintable(cevap->error));
        QCOMPARE(cevap->title, u"Hata"_s);
        QCOMPARE(cevap->text, metin);
        QVERIFY(bekle());
        QTest::qWait(300);
        QVERIFY2(!QApplication::activeModalWidget(), "a second message came up");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        QVERIFY2(m_sunucu.start(), qPrintable(m_sunucu.errorString()));
        m_form = std::make_unique<TForm1>();
        m_form->bagc().setHostName(m_sunucu.host());
        m_form->bagc().setPort(m_sunucu.port());
        {
            auto c = m_form->oturum()->baglanti();
            QString hata;
            QVERIFY2(demoGirisi(*c, m_form->sbilgi(), u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s, &hata), qPrintable(hata));
            m_form->oturum()->oturumAcildi(c->settings().token);
        }
        {
            telmora::server::Database db(m_sunucu.databasePath());
            const QByteArray sql = "DELETE FROM sepet; INSERT INTO sepet (carino, stokno, miktar, birimfiyat, kdv, tarih, "
                                   "sec) SELECT "
                                   + QByteArray::number(m_form->sbilgi().FCARINO) + ", MIN(stokno), 2, 10, 20, 45000, 0 FROM stok;";
            db.execScript(sql.constData());
        }
        m_form->resize(1350, 700);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

        // A list to pick from and the basket as the server holds it, while it still answers.
        QSignalSpy bitti(m_form->stokListesi(), &StokListesiSekmesi::AramaBitti);
        m_form->stokListesi()->Ara(u"BALATA"_s);
        QVERIFY(bitti.wait(30000));
        auto *sekmeler = m_form->findChild<QTabWidget *>(u"sPageControl1"_s);
        sekmeler->setCurrentWidget(m_form->sepetSekmesi());
        QVERIFY(bekle());
        QCOMPARE(m_form->sepet()->rowCount(), 1);
        sekmeler->setCurrentWidget(m_form->stokListesi());

        m_sunucu.stop();
        m_olcer = std::make_unique<GecikmeOlcer>();
    }

    void cleanup() { clearDialogAnswers(); }

    void sepetSekmesi_birMesajSatirlarKalir()
    {
        auto *sekmeler = m_form->findChild<QTabWidget *>(u"sPageControl1"_s);
        auto cevap = answerNextDialog(u"Tamam"_s, 60000);
        sekmeler->setCurrentWidget(m_form->sepetSekmesi());
        tekMesaj(cevap, baglantiHatasi);
        QCOMPARE(m_form->sepet()->rowCount(), 1);
    }

    void hepsiniSec_beklerkenGirdiReddedilir()
    {
        SepetSekmesi *t = m_form->sepetSekmesi();
        auto cevap = answerNextDialog(u"Tamam"_s, 60000);
        t->Button4->click();
        // While the server is being tried: the page and the search bar refuse input, the flags
        // are already set here and the totals follow them.
        QVERIFY(!t->isEnabled());
        QVERIFY(!m_form->findChild<QWidget *>(u"Panel2"_s)->isEnabled());
        const ClientDataSet &sp = *m_form->sepet();
        QCOMPARE(sp.doubleValue(0, alan(sp, "SEC")), 1.0);
        QVERIFY(t->aratoplaml->text() != u"0,00"_s);
        tekMesaj(cevap, baglantiHatasi);
        QVERIFY(t->isEnabled());
        QVERIFY(m_form->findChild<QWidget *>(u"Panel2"_s)->isEnabled());
        QCOMPARE(sp.doubleValue(0, alan(sp, "SEC")), 1.0);
    }

    void secimDegisikligi_birMesaj()
    {
        SepetSekmesi *t = m_form->sepetSekmesi();
        t->cxGrid2->setFocusedRow(0);
        t->cxGrid2->setFocusedColumn(u"cxGridDBTableView1SEC"_s);
        auto cevap = answerNextDialog(u"Tamam"_s, 60000);
        t->Deitir1Click();
        tekMesaj(cevap, baglantiHatasi);
        QCOMPARE(m_form->sepet()->doubleValue(0, alan(*m_form->sepet(), "SEC")), 0.0);
    }

    void kargoTuru_birMesaj()
    {
        SepetSekmesi *t = m_form->sepetSekmesi();
        QVERIFY(t->boxkargo->Sayi() > 0);
        auto cevap = answerNextDialog(u"Tamam"_s, 60000);
        t->boxkargo->SetItemIndex(0);
        t->boxkargoClick();
        tekMesaj(cevap, baglantiHatasi);
    }

    // The line dialog: the picture cannot be fetched (one message, the dialog opens with its
    // placeholder), then the line cannot be added (one message); nothing else.
    void satirDiyalogu_resimVeEklemeBirerMesaj()
    {
        auto *sekmeler = m_form->findChild<QTabWidget *>(u"sPageControl1"_s);
        sekmeler->setCurrentWidget(m_form->stokListesi());
        StokListesiSekmesi *liste = m_form->stokListesi();
        const ClientDataSet &stok = *m_form->stok();
        int satir = -1;
        for (int r = 0; r < stok.rowCount() && satir < 0; ++r)
            if (stok.doubleValue(r, alan(stok, "STOK_STOKNO")) != m_form->sepet()->doubleValue(0, alan(*m_form->sepet(), "STOKNO")))
                satir = r;
        QVERIFY(satir >= 0);

        auto resim = answerNextDialog(u"Tamam"_s, 60000);
        auto resimVar = std::make_shared<bool>(true);
        auto diyalog = whenModal<Tstokayarinti>(
            [resimVar](Tstokayarinti *d) {
                *resimVar = d->Image1->hasPicture();
                d->ParcaliTus1->click();
            },
            90000);
        liste->cxGrid1->setFocusedRow(satir);
        liste->cxGrid1DBTableView1DblClick();
        QVERIFY(!liste->isEnabled());
        QVERIFY2(waitForAnswer(resim, 60000), qPrintable(resim->error));
        QCOMPARE(resim->text, baglantiHatasi);
        auto ekleme = answerNextDialog(u"Tamam"_s, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(*diyalog, 30000);
        QVERIFY(!*resimVar);
        tekMesaj(ekleme, baglantiHatasi);
        QCOMPARE(m_form->sepet()->rowCount(), 1);
        QVERIFY(liste->isEnabled());
    }

    void olayDongusuDonmedi()
    {
        // Across all of the above (each with eleven attempts 500 ms apart) the loop kept turning:
        // one attempt's wait on this thread would make the timer 500 ms late; the margin below it
        // is for a busy machine running other tests beside this one.
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("measured in the normal build: the sanitizers make every frame several times slower");
#endif
        qInfo("a 50 ms timer was at most %lld ms late", m_olcer->enGec());
        QVERIFY2(m_olcer->enGec() < 400, qPrintable(u"a 50 ms timer was %1 ms late"_s.arg(m_olcer->enGec())));
    }
};

QTEST_MAIN(tst_SunucuYok)
#include "tst_sunucuyok.moc"
