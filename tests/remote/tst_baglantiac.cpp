// BaglantiAc: retries on connection errors, its message, and what passes through.

#include "core/baglantiac.h"
#include "common/modaldialogs.h"
#include "common/testserver.h"
#include "remote/connection.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

class TestBaglantiAc : public QObject
{
    Q_OBJECT

    QList<int> waits;

private Q_SLOTS:
    void init()
    {
        waits.clear();
        setBaglantiBekleme([this](int ms) { waits.append(ms); });
    }
    void cleanup()
    {
        setBaglantiBekleme({});
        clearDialogAnswers();
    }

    void closedPort_failsAfterElevenAttemptsWithTheMessage()
    {
        DSConnection c;
        c.setHostName(u"127.0.0.1"_s);
        c.setPort(TestServer::freePort());
        auto answer = answerNextDialog(u"Tamam"_s);
        QCOMPARE(BaglantiAc(c, true), false);
        QVERIFY2(answer->answered, qPrintable(answer->error));
        QCOMPARE(answer->title, u"Hata"_s);
        QCOMPARE(answer->text, u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"_s);
        QCOMPARE(waits, QList<int>(11, 500));
        QVERIFY(!c.connected());
    }

    void closedPort_withoutMessageShowsNothing()
    {
        DSConnection c;
        c.setHostName(u"127.0.0.1"_s);
        c.setPort(TestServer::freePort());
        // Any modal dialog that appears is recorded and closed, so a wrong one cannot hang the test.
        QStringList shown;
        QObject scope;
        whenModalWidget(
            u"any dialog"_s,
            [&shown](QWidget *w) {
                shown << w->windowTitle();
                w->close();
                return false; // keep watching
            },
            60000, OnTimeout::GiveUp, &scope);
        QCOMPARE(BaglantiAc(c, false), false);
        QTest::qWait(100);
        QCOMPARE(shown, QStringList());
        QCOMPARE(waits.size(), 11);
    }

    void invalidSettings_passThroughWithoutRetry()
    {
        DSConnection c;
        c.setPort(u"abc"_s);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, BaglantiAc(c, true));
        QVERIFY(waits.isEmpty());
    }

    void runningServer_opensAtOnce()
    {
        TestServer server;
        QVERIFY2(server.start(false), qPrintable(server.errorString()));
        DSConnection c;
        c.setHostName(server.host());
        c.setPort(server.port());
        c.open();
        QVERIFY(BaglantiAc(c, true)); // an open connection is closed and opened again
        QVERIFY(c.connected());
        QVERIFY(waits.isEmpty());

        // The server goes away: the next open fails the ordinary way.
        server.stop();
        QCOMPARE(BaglantiAc(c, false), false);
        QCOMPARE(waits.size(), 11);
    }
};

QTEST_MAIN(TestBaglantiAc)
#include "tst_baglantiac.moc"
