// The sign-in over real HTTP: its answers in the login's order, the session token's life, the
// stored password hashes, and the limit on failed sign-ins per workstation and per address.

#include "support/rawcall.h"
#include "common/testserver.h"

#include "server/dispatcher.h"
#include "server/passwords.h"
#include "server/database.h"
#include "server/webside.h"
#include "remote/giris.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace telmora::server;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWindowSeconds = 8;   // the server's --signin-window here

// A sign-in sent from another loopback address (failures count per remote address), over a plain
// socket bound to that address.
QJsonObject signInFrom(const char *source, int port, const QString &ws, const QString &user, const QString &password,
                       const QByteArray &extraHeaders = {})
{
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("istasyon"), ws},
                                                      {QStringLiteral("adi"), user},
                                                      {QStringLiteral("sifre"), password},
                                                      {QStringLiteral("surum"), 3}})
                                .toJson(QJsonDocument::Compact);
    const QByteArray request = "POST /datasnap/rest/oturum/giris HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                               "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    QByteArray answer;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) == 0
        && ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0
        && ::send(fd, request.constData(), std::size_t(request.size()), 0) == request.size()) {
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
            answer.append(buf, n);
    }
    ::close(fd);
    return QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
}

} // namespace

class TestSignIn : public QObject
{
    Q_OBJECT

    TestServer m_server;
    int port() const { return m_server.port(); }

    qint64 sql(const QByteArray &query)
    {
        Database db(m_server.databasePath());
        return queryInt(db, query.constData());
    }
    void run(const QByteArray &script)
    {
        Database db(m_server.databasePath());
        db.execScript(script.constData());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(true, {QStringLiteral("--signin-window"), QString::number(kWindowSeconds),
                                       QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.7")}),
                 qPrintable(m_server.errorString()));
        // Workstations of MUSTERI for the balancer's cases, so that no other case's counts meet them.
        run("INSERT INTO istasyon (bilgisayarid, kullanici) SELECT 'VEKIL-' || n, sirano FROM kullanici, "
            "(SELECT 1 AS n UNION SELECT 2 UNION SELECT 3 UNION SELECT 4 UNION SELECT 5 UNION SELECT 6 UNION SELECT 7 "
            "UNION SELECT 8) AS sayilar WHERE adi = 'MUSTERI'");
    }

    // What the login acts on, in its order: the version first (even with a wrong password), then
    // the workstation, then name and password (exact, letter case included), then the active flag.
    // The record and the token come only when everything is right.
    void answers_followTheLoginsOrder_data()
    {
        QTest::addColumn<QString>("ws");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("passwordRight");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("session");
        QTest::newRow("all right") << u"DEMO-MUSTERI"_s << u"MUSTERI"_s << u"MUSTERI1"_s << 3 << true << true << true << true;
        QTest::newRow("wrong password") << u"DEMO-MUSTERI"_s << u"MUSTERI"_s << u"MUSTERI2"_s << 3 << true << false << false << false;
        QTest::newRow("another account's name") << u"DEMO-MUSTERI"_s << u"BAYI"_s << u"MUSTERI1"_s << 3 << true << false << false << false;
        QTest::newRow("lower-case password") << u"DEMO-MUSTERI"_s << u"MUSTERI"_s << u"musteri1"_s << 3 << true << false << false << false;
        QTest::newRow("inactive account") << u"DEMO-PASIF"_s << u"PASIF"_s << u"PASIF1"_s << 3 << true << true << false << false;
        QTest::newRow("update first, password not looked at") << u"DEMO-ESKI"_s << u"GUNCELLE"_s << u"YANLIS"_s << 4 << true << false << false << false;
        QTest::newRow("unknown workstation") << u"BILINMEYEN"_s << u"MUSTERI"_s << u"MUSTERI1"_s << 3 << false << false << false << false;
    }
    void answers_followTheLoginsOrder()
    {
        QFETCH(QString, ws);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, version);
        QFETCH(bool, known);
        QFETCH(bool, passwordRight);
        QFETCH(bool, active);
        QFETCH(bool, session);
        const QJsonObject a = rawSignIn(port(), ws, user, password);   // this program is version 3
        QCOMPARE(a.value(u"surum"_s).toInt(), version);
        QCOMPARE(a.value(u"varmi"_s).toBool(), known);
        QCOMPARE(a.value(u"sifredogru"_s).toBool(), passwordRight);
        QCOMPARE(a.value(u"aktif"_s).toBool(), active);
        QCOMPARE(a.contains(u"token"_s), session);
        QCOMPARE(a.contains(u"bilgi"_s), session);
        // A version answer publishes the setup the download host serves: its size and SHA-256.
        QCOMPARE(a.contains(u"kurulum"_s), version != 3);
        if (version != 3) {
            const remote::KurulumOzeti demo = remote::KurulumOzeti::hesapla(WebSide::demoSetupScript());
            const QJsonObject k = a.value(u"kurulum"_s).toObject();
            QCOMPARE(k.value(u"boyut"_s).toInteger(), demo.boyut);
            QCOMPARE(k.value(u"sha256"_s).toString().toLatin1(), demo.sha256);
        }
        if (session) {
            const QString token = a.value(u"token"_s).toString();
            QCOMPARE(token.size(), 64);   // 256 random bits
            QVERIFY(a.value(u"sure"_s).toInteger() >= 3600);
            const QJsonObject f = a.value(u"bilgi"_s).toObject().value(u"fields"_s).toObject();
            QCOMPARE(f.value(u"FADI"_s).toString(), user);
            QCOMPARE(f.value(u"FSIFRE"_s).toString(), QString());
            QCOMPARE(f.value(u"FBILGISAYARID"_s).toString(), ws);
            QCOMPARE(f.value(u"FCARINO"_s).toInt(), 1);
            QCOMPARE(f.value(u"FAKTIF"_s).toInt(), 1);
            QCOMPARE(f.value(u"FVersion"_s).toInt(), 3);
        }
        // The outdated program still gets its session when it says which version it is.
        if (version != 3)
            QVERIFY(!signInToken(port(), ws, user, u"GUNCELLE1"_s, version).isEmpty());
    }

    void malformedRequests_refused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not json") << QByteArray("adi=MUSTERI&sifre=MUSTERI1");
        QTest::newRow("no password") << QByteArray(R"({"istasyon":"DEMO-MUSTERI","adi":"MUSTERI","surum":3})");
        QTest::newRow("number for a name") << QByteArray(R"({"istasyon":"DEMO-MUSTERI","adi":5,"sifre":"X","surum":3})");
        QTest::newRow("fractional version") << QByteArray(R"({"istasyon":"DEMO-MUSTERI","adi":"A","sifre":"X","surum":3.5})");
    }
    void malformedRequests_refused()
    {
        QFETCH(QByteArray, body);
        const RawReply r = rawPostPath(port(), u"oturum/giris"_s, body);
        QCOMPARE(r.status, 400);
        QVERIFY(!r.error().isEmpty());
        QVERIFY(!r.json().contains(u"token"_s));
    }

    // Every call carries the token; the end call ends it; the table keeps only a digest of it.
    void token_carriesCallsUntilEnded()
    {
        const QString token = signInToken(port(), u"DEMO-BAYI"_s, u"BAYI"_s, u"BAYI1"_s);
        QVERIFY(!token.isEmpty());
        QCOMPARE(sql("SELECT COUNT(*) FROM oturum WHERE ozet = '" + token.toLatin1() + "'"), qint64(0));
        QCOMPARE(sql("SELECT COUNT(*) FROM oturum WHERE ozet = '" + tokenDigest(token).toLatin1() + "'"), qint64(1));
        QCOMPARE(callMethodAs(port(), token, u"KayanYaziGetir"_s, {}).status, 200);
        const RawReply ended = rawPostPath(port(), u"oturum/cikis"_s, "{}", token);
        QCOMPARE(ended.status, 200);
        QCOMPARE(ended.json().value(u"bitti"_s).toBool(), true);
        const RawReply after = callMethodAs(port(), token, u"KayanYaziGetir"_s, {});
        QCOMPARE(after.status, 401);
        QCOMPARE(after.error(), Dispatcher::noSessionText());
        QCOMPARE(rawPostPath(port(), u"oturum/cikis"_s, "{}", token).json().value(u"bitti"_s).toBool(), false);
    }

    // A token lives 12 hours from its last use: use renews it, an expired one is refused, and one
    // of an account made inactive stops at once.
    void token_renewedOnUse_expires_diesWithTheAccount()
    {
        const QString token = signInToken(port(), u"DEMO-BAYI"_s, u"BAYI"_s, u"BAYI1"_s);
        const QByteArray where = " WHERE ozet = '" + tokenDigest(token).toLatin1() + "'";
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QVERIFY(sql("SELECT bitis FROM oturum" + where) >= now + 12 * 3600 - 60);
        run("UPDATE oturum SET bitis = " + QByteArray::number(now + 100) + where);
        QCOMPARE(callMethodAs(port(), token, u"KayanYaziGetir"_s, {}).status, 200);
        QVERIFY(sql("SELECT bitis FROM oturum" + where) >= now + 12 * 3600 - 60);

        run("UPDATE oturum SET bitis = " + QByteArray::number(now - 1) + where);
        QCOMPARE(callMethodAs(port(), token, u"KayanYaziGetir"_s, {}).status, 401);

        const QString second = signInToken(port(), u"DEMO-BAYI"_s, u"BAYI"_s, u"BAYI1"_s);
        QCOMPARE(callMethodAs(port(), second, u"KayanYaziGetir"_s, {}).status, 200);
        run("UPDATE kullanici SET aktif = 0 WHERE adi = 'BAYI'");
        QCOMPARE(callMethodAs(port(), second, u"KayanYaziGetir"_s, {}).status, 401);
        run("UPDATE kullanici SET aktif = 1 WHERE adi = 'BAYI'");
    }

    // A database from before the hashes: the server replaces plain passwords when it starts.
    void plainPasswords_hashedWhenTheServerStarts()
    {
        run("UPDATE kullanici SET sifre = 'BAYI1' WHERE adi = 'BAYI'");
        QProcess p;
        p.start(QStringLiteral(TELMORA_SERVER_BIN), {u"--db"_s, m_server.databasePath(), u"--register-workstation"_s,
                                                     u"TEST-WS-9"_s, u"--account"_s, u"BAYI"_s});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(sql("SELECT COUNT(*) FROM kullanici WHERE sifre NOT LIKE '$argon2id$%'"), qint64(0));
        QVERIFY(!signInToken(port(), u"DEMO-BAYI"_s, u"BAYI"_s, u"BAYI1"_s).isEmpty());
    }

    // Five failures for one workstation within the window, from any addresses, and the next
    // attempt is refused even with the right password; once the window has passed it goes through.
    void failures_limitedPerWorkstation()
    {
        for (int i = 0; i < 5; ++i)
            QCOMPARE(signInFrom("127.0.0.2", port(), u"DEMO-SATICI"_s, u"SATICI"_s, u"TAHMIN"_s + QString::number(i))
                         .value(u"sifredogru"_s).toBool(), false);
        const QJsonObject blocked = signInFrom("127.0.0.3", port(), u"DEMO-SATICI"_s, u"SATICI"_s, u"SATICI1"_s);
        QCOMPARE(blocked.value(u"varmi"_s).toBool(), true);
        QCOMPARE(blocked.value(u"sifredogru"_s).toBool(), false);   // the login says: wrong name or password
        QVERIFY(!blocked.contains(u"token"_s));
        const int wait = blocked.value(u"bekle"_s).toInt();
        QVERIFY(wait > 0 && wait <= kWindowSeconds);
        // Another workstation from the same address is not held up.
        QVERIFY(!signInFrom("127.0.0.3", port(), u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s).value(u"token"_s).toString().isEmpty());
        // The refused attempt counted too: the workstation waits a whole window from it.
        QTest::qWait(kWindowSeconds * 1000 + 500);
        QVERIFY(!signInFrom("127.0.0.3", port(), u"DEMO-SATICI"_s, u"SATICI"_s, u"SATICI1"_s).value(u"token"_s).toString().isEmpty());
    }

    // Five failures from one address, on as many workstations, and that address is held up on any
    // workstation; another address is not.
    void failures_limitedPerAddress()
    {
        for (const char *ws : {"DEMO-MUSTERI", "DEMO-SATICI", "DEMO-YONETICI", "DEMO-BAYI", "DEMO-PASIF"})
            QCOMPARE(signInFrom("127.0.0.4", port(), QString::fromLatin1(ws), u"X"_s, u"TAHMIN"_s).value(u"sifredogru"_s).toBool(), false);
        const QJsonObject blocked = signInFrom("127.0.0.4", port(), u"DEMO-YONETICI"_s, u"YONETICI"_s, u"YONETICI1"_s);
        QVERIFY(!blocked.contains(u"token"_s));
        QVERIFY(blocked.value(u"bekle"_s).toInt() > 0);
        QVERIFY(!signInFrom("127.0.0.5", port(), u"DEMO-YONETICI"_s, u"YONETICI"_s, u"YONETICI1"_s).value(u"token"_s).toString().isEmpty());
    }

    // Several servers on one database count the same failures: guesses spread over two instances
    // block the workstation on both.
    void failures_sharedByServersOnOneDatabase()
    {
        QProcess second;
        second.start(QStringLiteral(TELMORA_SERVER_BIN),
                     {u"--db"_s, m_server.databasePath(), u"--host"_s, u"127.0.0.1"_s, u"--port"_s, u"0"_s,
                      u"--signin-window"_s, QString::number(kWindowSeconds)});
        QVERIFY(second.waitForStarted(10000));
        QByteArray out;
        int secondPort = 0;
        for (int i = 0; i < 300 && secondPort == 0 && second.state() == QProcess::Running; ++i) {
            second.waitForReadyRead(100);
            out += second.readAllStandardOutput();
            const qsizetype at = out.indexOf("listening on ");
            if (at >= 0 && out.indexOf('\n', at) > at)
                secondPort = out.mid(at + 13, out.indexOf('\n', at) - at - 13).trimmed().toInt();
        }
        QVERIFY2(secondPort > 0, second.readAllStandardError().constData());
        for (int i = 0; i < 5; ++i)
            QCOMPARE(signInFrom("127.0.0.11", i % 2 ? secondPort : port(), u"DEMO-PASIF"_s, u"PASIF"_s, u"TAHMIN"_s)
                         .value(u"sifredogru"_s).toBool(), false);
        for (int p : {port(), secondPort})
            QVERIFY(signInFrom("127.0.0.12", p, u"DEMO-PASIF"_s, u"PASIF"_s, u"PASIF1"_s).value(u"bekle"_s).toInt() > 0);
        second.terminate();
        QVERIFY(second.waitForFinished(10000));
    }

    // Behind a balancer (--trusted-proxy 127.0.0.7) failures count per address the balancer appended
    // to X-Forwarded-For, not per the balancer's own address; what a client wrote there before it,
    // or sends without the balancer, counts for nothing.
    void failures_countedPerForwardedAddress()
    {
        const auto failFrom = [&](const char *source, const QByteArray &forwarded, int ws) {
            return signInFrom(source, port(), u"VEKIL-"_s + QString::number(ws), u"MUSTERI"_s, u"TAHMIN"_s,
                              "X-Forwarded-For: " + forwarded + "\r\n");
        };
        const auto tokenFrom = [&](const char *source, const QByteArray &forwarded, int ws) {
            return signInFrom(source, port(), u"VEKIL-"_s + QString::number(ws), u"MUSTERI"_s, u"MUSTERI1"_s,
                              "X-Forwarded-For: " + forwarded + "\r\n")
                .value(u"token"_s)
                .toString();
        };
        for (int ws = 1; ws <= 5; ++ws)
            QCOMPARE(failFrom("127.0.0.7", "10.1.1." + QByteArray::number(ws) + ", 10.0.0.1", ws).value(u"sifredogru"_s).toBool(),
                     false);
        // 10.0.0.1 is held up, whatever it claims before; another client of the balancer is not.
        QVERIFY(tokenFrom("127.0.0.7", "10.0.0.1", 6).isEmpty());
        QVERIFY(tokenFrom("127.0.0.7", "10.0.0.2, 10.0.0.1", 6).isEmpty());
        QVERIFY(!tokenFrom("127.0.0.7", "10.0.0.1, 10.0.0.2", 6).isEmpty());
        // A peer that is not the balancer is counted by its own address: its header changes nothing.
        for (int ws = 1; ws <= 5; ++ws)
            QCOMPARE(failFrom("127.0.0.8", "10.2.2." + QByteArray::number(ws), ws).value(u"sifredogru"_s).toBool(), false);
        QVERIFY(tokenFrom("127.0.0.8", "10.2.2.9", 7).isEmpty());
        QVERIFY(!tokenFrom("127.0.0.7", "127.0.0.9", 8).isEmpty());
    }

    // A successful sign-in clears the count: four failures, a success, four more, and the right
    // password still goes through.
    void success_resetsTheCount()
    {
        QVERIFY(!signInFrom("127.0.0.6", port(), u"DEMO-BAYI"_s, u"BAYI"_s, u"BAYI1"_s).value(u"token"_s).toString().isEmpty());
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 4; ++i)
                QCOMPARE(signInFrom("127.0.0.6", port(), u"DEMO-BAYI"_s, u"BAYI"_s, u"TAHMIN"_s).value(u"sifredogru"_s).toBool(), false);
            QVERIFY(!signInFrom("127.0.0.6", port(), u"DEMO-BAYI"_s, u"BAYI"_s, u"BAYI1"_s).value(u"token"_s).toString().isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestSignIn)
#include "tst_signin.moc"
