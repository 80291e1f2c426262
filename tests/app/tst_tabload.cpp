// The tab-loading pattern on a dummy list, against the real server.
#include "core/baglantiac.h"
#include "core/oturum.h"
#include "core/sekmeyukleyici.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridview.h"
#include "remote/connection.h"
#include "remote/servermethods1client.h"

#include "common/modaldialogs.h"
#include "common/demogiris.h"
#include "common/testserver.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A list built from a real round trip: one row per word, echoed by the server.
std::unique_ptr<ClientDataSet> kelimeListesi(TServerMethods1Client &c, const QStringList &words)
{
    auto ds = std::make_unique<ClientDataSet>();
    ds->setFields({{u"KOD"_s, FieldType::Text, 20}, {u"TUTAR"_s, FieldType::Float, 0}});
    for (const QString &w : words) {
        const int row = ds->appendRow();
        ds->setText(row, 0, c.EchoString(w));
        ds->setDouble(row, 1, 1234.5 * (row + 1));
    }
    return ds;
}

} // namespace

class TstTabLoad : public QObject
{
    Q_OBJECT

    TestServer m_server;
    DSConnection m_bagc;

    // The tab: a dataset with previous rows, its grid and busy indicator.
    struct Sekme {
        ClientDataSet veri;
        QWidget pencere;
        GridView *grid = new GridView(&pencere);
        QWidget *mesgul = new QWidget(&pencere);
        Sekme()
        {
            veri.setFields({{u"KOD"_s, FieldType::Text, 20}});
            veri.setText(veri.appendRow(), 0, u"ESKI"_s);
            grid->attachDataSet(&veri);
            mesgul->hide();
        }
    };

    static void modalKalmadi()
    {
        QTest::qWait(50);
        QVERIFY2(!QApplication::activeModalWidget(), "a second message was shown");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_bagc.setHostName(m_server.host());
        m_bagc.setPort(m_server.port());
        TSonucBilgisi bilgi;
        QString hata;
        QVERIFY2(demoGirisi(m_bagc, bilgi, u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s, &hata), qPrintable(hata));
        setBaglantiBekleme([](int) {});   // count the 11 attempts without waiting
    }
    void cleanup() { clearDialogAnswers(); }

    void success_swapsRowsAndRestoresTheGrid()
    {
        Sekme s;
        SekmeYukleyici y(&m_bagc, &s.veri, s.grid, s.mesgul);
        QSignalSpy bitti(&y, &SekmeYukleyici::bitti);
        bool bitisBasarisiz = true;
        bool bitisteGridHazir = false;
        QVERIFY(y.baslat([](TServerMethods1Client &c) { return kelimeListesi(c, {u"A1"_s, u"B2"_s, u"C3"_s}); },
                         [&](bool basarisiz) {
                             bitisBasarisiz = basarisiz;
                             bitisteGridHazir = s.grid->isEnabled() && s.grid->dataSet() == &s.veri;
                         }));
        // While loading: indicator shown, grid disabled, detached and in bulk update.
        QVERIFY(y.yukleniyor());
        QVERIFY(!s.mesgul->isHidden());
        QVERIFY(!s.grid->isEnabled());
        QCOMPARE(s.grid->dataSet(), nullptr);
        QVERIFY(s.grid->isUpdating());

        QVERIFY(bitti.wait(20000));
        QCOMPARE(bitti.takeFirst().at(0).toBool(), false);
        QVERIFY(!bitisBasarisiz);
        QVERIFY(bitisteGridHazir);
        QCOMPARE(s.veri.rowCount(), 3);
        QCOMPARE(s.veri.textValue(2, 0), u"C3"_s);
        QCOMPARE(s.veri.displayFormat(1), u"#,###,##0.00"_s);
        QCOMPARE(s.grid->dataSet(), &s.veri);
        QVERIFY(s.grid->isEnabled());
        QVERIFY(!s.grid->isUpdating());
        QVERIFY(s.mesgul->isHidden());
        QVERIFY(!y.yukleniyor());
        modalKalmadi();
    }

    void failure_messageOnceAndRows_data()
    {
        QTest::addColumn<bool>("sunucuYok");     // else the load itself throws
        QTest::addColumn<bool>("hatadaBosalt");
        QTest::addColumn<int>("kalanSatir");
        QTest::addColumn<QString>("mesajMetni");
        const QString baglanti = u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"_s;
        QTest::newRow("unreachable, rows kept") << true << false << 1 << baglanti;
        QTest::newRow("unreachable, stock list empties") << true << true << 0 << baglanti;
        QTest::newRow("error inside the load, rows kept") << false << false << 1 << u"bozuk cevap"_s;
        QTest::newRow("error inside the load, stock list empties") << false << true << 0 << u"bozuk cevap"_s;
    }
    void failure_messageOnceAndRows()
    {
        QFETCH(bool, sunucuYok);
        QFETCH(bool, hatadaBosalt);
        QFETCH(int, kalanSatir);
        QFETCH(QString, mesajMetni);
        DSConnection yok;
        yok.setHostName(u"127.0.0.1"_s);
        yok.setPort(TestServer::freePort());
        Sekme s;
        SekmeYukleyici y(sunucuYok ? &yok : &m_bagc, &s.veri, s.grid, s.mesgul);
        y.setHatadaBosalt(hatadaBosalt);
        QSignalSpy bitti(&y, &SekmeYukleyici::bitti);
        auto mesaj = answerNextDialog(u"Tamam"_s, 30000);
        std::atomic_int cagrildi = 0;
        QVERIFY(y.baslat([&](TServerMethods1Client &c) -> std::unique_ptr<ClientDataSet> {
            ++cagrildi;
            auto ds = kelimeListesi(c, {u"X"_s});
            throw std::runtime_error("bozuk cevap");
        }));
        QVERIFY2(waitForAnswer(mesaj, 40000), qPrintable(mesaj->error));
        QCOMPARE(mesaj->title, u"Hata"_s);
        QCOMPARE(mesaj->text, mesajMetni);
        QCOMPARE(bitti.size(), 1);
        QCOMPARE(bitti.at(0).at(0).toBool(), true);
        QCOMPARE(cagrildi.load(), sunucuYok ? 0 : 1);
        QCOMPARE(s.veri.rowCount(), kalanSatir);
        if (kalanSatir)
            QCOMPARE(s.veri.textValue(0, 0), u"ESKI"_s);
        QCOMPARE(s.grid->dataSet(), &s.veri);
        QVERIFY(s.grid->isEnabled());
        QVERIFY(!s.grid->isUpdating());
        QVERIFY(s.mesgul->isHidden());
        modalKalmadi();
    }

    // The server's refusal reaches the user in its own words; a connection that cannot be opened
    // is tried 11 times, or once where the list asks for one attempt.
    void serverErrorOwnText_andAttempts()
    {
        {
            Sekme s;
            SekmeYukleyici y(&m_bagc, &s.veri, s.grid, s.mesgul);
            auto mesaj = answerNextDialog(u"Tamam"_s, 30000);
            // Another customer's balances: refused for this customer's token.
            QVERIFY(y.baslat([](TServerMethods1Client &c) { return c.BakiyelerVer2(2); }));
            QVERIFY2(waitForAnswer(mesaj, 40000), qPrintable(mesaj->error));
            QVERIFY2(mesaj->text.startsWith(u"Bu işlem için yetkiniz yok"_s), qPrintable(mesaj->text));
            QCOMPARE(s.veri.textValue(0, 0), u"ESKI"_s);
            modalKalmadi();
        }
        DSConnection yok;
        yok.setHostName(u"127.0.0.1"_s);
        yok.setPort(TestServer::freePort());
        for (const bool tek : {false, true}) {
            std::atomic_int beklemeler = 0;
            setBaglantiBekleme([&](int) { ++beklemeler; });
            Sekme s;
            SekmeYukleyici y(&yok, &s.veri, s.grid, s.mesgul);
            y.setTekDeneme(tek);
            QSignalSpy bitti(&y, &SekmeYukleyici::bitti);
            auto mesaj = answerNextDialog(u"Tamam"_s, 30000);
            QVERIFY(y.baslat([](TServerMethods1Client &c) { return kelimeListesi(c, {u"X"_s}); }));
            QVERIFY2(waitForAnswer(mesaj, 40000), qPrintable(mesaj->error));
            QCOMPARE(mesaj->text, u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"_s);
            QCOMPARE(beklemeler.load(), tek ? 0 : 11);
        }
        setBaglantiBekleme([](int) {});
    }

    // Another customer chosen while a list loads: the list empties at once, the late answer never
    // reaches it and shows nothing, and the load asked for the new customer follows.
    void customerChange_dropsLateAnswer()
    {
        Oturum oturum;
        Sekme s;
        SekmeYukleyici y(&m_bagc, &s.veri, s.grid, s.mesgul);
        y.setCariyeBagli(&oturum);
        QSignalSpy bitti(&y, &SekmeYukleyici::bitti);
        QSignalSpy bosaltildi(&y, &SekmeYukleyici::Bosaltildi);
        QVERIFY(y.baslat([](TServerMethods1Client &c) {
            QThread::msleep(300);
            return kelimeListesi(c, {u"ESKI1"_s, u"ESKI2"_s});
        }));
        oturum.cariSecildi();
        QCOMPARE(bosaltildi.size(), 1);
        QCOMPARE(s.veri.rowCount(), 0);
        // Shown again for the new customer while the old load runs: it waits instead of being lost.
        bool yeniBitti = false;
        QVERIFY(y.baslat([](TServerMethods1Client &c) { return kelimeListesi(c, {u"YENI"_s}); },
                         [&](bool basarisiz) { yeniBitti = !basarisiz; }));
        QVERIFY(bitti.wait(20000));
        QCOMPARE(bitti.at(0).at(0).toBool(), true);
        QCOMPARE(s.veri.rowCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(yeniBitti, 20000);
        QCOMPARE(s.veri.rowCount(), 1);
        QCOMPARE(s.veri.textValue(0, 0), u"YENI"_s);
        modalKalmadi();
    }

    void shownTwiceWhileLoading_secondIgnored()
    {
        Sekme s;
        SekmeYukleyici y(&m_bagc, &s.veri, s.grid, s.mesgul);
        QSignalSpy bitti(&y, &SekmeYukleyici::bitti);
        std::atomic_int yuklemeler = 0;
        auto yukle = [&](TServerMethods1Client &c) {
            ++yuklemeler;
            QThread::msleep(200);   // still running when the tab is shown again
            return kelimeListesi(c, {u"A"_s, u"B"_s});
        };
        QVERIFY(y.baslat(yukle));
        QVERIFY(!y.baslat(yukle));
        QVERIFY(bitti.wait(20000));
        QTest::qWait(300);
        QCOMPARE(bitti.size(), 1);
        QCOMPARE(yuklemeler.load(), 1);
        QCOMPARE(s.veri.rowCount(), 2);
        QVERIFY(!s.grid->isUpdating());   // one begin, one end

        // Once idle, the next showing loads afresh.
        QVERIFY(y.baslat(yukle));
        QVERIFY(bitti.wait(20000));
        QCOMPARE(yuklemeler.load(), 2);
    }
};

QTEST_MAIN(TstTabLoad)
#include "tst_tabload.moc"
