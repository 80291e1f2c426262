// The session's end: the process end's last step ends the token on the real server, and a server
// that does not answer cannot hold the end up.
#include "core/oturum.h"
#include "core/sonlandir.h"
#include "remote/errors.h"
#include "remote/servermethods1client.h"
#include "server/dispatcher.h"

#include "common/demogiris.h"
#include "common/testserver.h"

#include <QElapsedTimer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TstOturumSonu : public QObject
{
    Q_OBJECT

    TestServer m_sunucu;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_sunucu.start(), qPrintable(m_sunucu.errorString())); }

    void sonIslem_tokeniSunucudaBitirir()
    {
        Oturum oturum;
        oturum.bagc().setHostName(m_sunucu.host());
        oturum.bagc().setPort(m_sunucu.port());
        auto giris = oturum.baglanti();
        QVERIFY(demoGirisi(*giris, oturum.sbilgi(), u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s));
        oturum.oturumAcildi(giris->settings().token);

        auto bag = oturum.baglanti();   // a clone carries the token
        bag->open();
        TServerMethods1Client istemci(bag.get());
        QVERIFY(!istemci.KayanYaziGetir().isEmpty());

        QVERIFY(SonIslemiCalistir());
        try {
            istemci.KayanYaziGetir();
            QFAIL("the ended session still answered");
        } catch (const ServerError &e) {
            QCOMPARE(e.message(), telmora::server::Dispatcher::noSessionText());
        }
    }

    // A server that takes the connection and never answers: the end still comes within its limit.
    void sonIslem_cevapsizSunucuyuBeklemez()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0);
        QVERIFY(::listen(fd, 4) == 0);
        QVERIFY(::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0);

        Oturum oturum;
        oturum.bagc().setHostName(u"127.0.0.1"_s);
        oturum.bagc().setPort(int(ntohs(a.sin_port)));
        oturum.oturumAcildi(QString(64, u'a'));
        QElapsedTimer t;
        t.start();
        SonIslemiCalistir();
        QVERIFY2(t.elapsed() < sonIslemSuresiMs + 300, qPrintable(QString::number(t.elapsed())));
        ::close(fd);
    }

    // Without a sign-in there is nothing to end; a session object gone takes its last step along.
    void sonIslem_oturumsuzHicbirSeyYapmaz()
    {
        {
            Oturum oturum;
            oturum.bagc().setHostName(m_sunucu.host());
            oturum.bagc().setPort(m_sunucu.port());
            oturum.oturumAcildi(QString(64, u'b'));
        }
        QElapsedTimer t;
        t.start();
        QVERIFY(SonIslemiCalistir());
        QVERIFY(t.elapsed() < 100);
    }
};

QTEST_MAIN(TstOturumSonu)
#include "tst_oturumsonu.moc"
