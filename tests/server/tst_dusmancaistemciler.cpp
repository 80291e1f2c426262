// The real server over TCP against clients that do not play by the rules: bodies that lie about or
// exceed the limit, endless lines, slow and trickling senders, more idle connections than workers,
// requests the wire format refuses. Each gets a clear answer or a closed connection, the server
// stays up, and other clients keep being served. The server runs with two workers and short
// time-outs so that a held worker shows.

#include "support/rawcall.h"
#include "common/testserver.h"

#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A plain TCP client, so a test can send any bytes at any pace.
class RawClient
{
public:
    explicit RawClient(int port)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(quint16(port));
        m_connected = ::connect(m_socket, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    }
    ~RawClient() { ::close(m_socket); }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return m_connected; }

    // False once the server no longer takes bytes (it closed the connection).
    bool send(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_socket, bytes.constData() + done, std::size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    // Everything the server sends until it closes the connection or stays silent for waitMs.
    QByteArray receive(int waitMs = 30000)
    {
        QByteArray got;
        char buffer[65536];
        pollfd p{m_socket, POLLIN, 0};
        while (::poll(&p, 1, waitMs) > 0) {
            const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (n <= 0) {
                m_closed = true;
                break;
            }
            got.append(buffer, n);
        }
        return got;
    }
    // One answer: its head and as many body bytes as its Content-Length names.
    QByteArray receiveAnswer(int waitMs = 30000)
    {
        QByteArray got;
        char buffer[65536];
        pollfd p{m_socket, POLLIN, 0};
        for (;;) {
            const qsizetype end = got.indexOf("\r\n\r\n");
            if (end >= 0) {
                const qsizetype at = got.indexOf("Content-Length: ");
                const qsizetype length = at >= 0 ? got.mid(at + 16, got.indexOf('\r', at) - at - 16).toLongLong() : 0;
                if (got.size() >= end + 4 + length)
                    return got;
            }
            if (::poll(&p, 1, waitMs) <= 0)
                return got;
            const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (n <= 0) {
                m_closed = true;
                return got;
            }
            got.append(buffer, n);
        }
    }
    bool closedByServer() const { return m_closed; }

private:
    int m_socket = -1;
    bool m_connected = false;
    bool m_closed = false;
};

int statusOf(const QByteArray &answer)
{
    if (!answer.startsWith("HTTP/1.1 "))
        return 0;
    return answer.mid(9, 3).toInt();
}

QByteArray head(const char *method, qint64 length, const QByteArray &extra = {})
{
    const QByteArray token = defaultToken().toLatin1();
    return QByteArray(method) + " /datasnap/rest/TServerMethods1/EchoString HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           + (token.isEmpty() ? QByteArray() : "Authorization: Bearer " + token + "\r\n")
           + (length >= 0 ? "Content-Length: " + QByteArray::number(length) + "\r\n" : QByteArray()) + extra + "\r\n";
}

QByteArray echoBody(qsizetype textBytes)
{
    return "{\"_parameters\":[\"" + QByteArray(textBytes, 'a') + "\"]}";
}

} // namespace

class TestDusmancaIstemciler : public QObject
{
    Q_OBJECT

    TestServer m_server;
    int port() const { return m_server.port(); }

    void expectAlive()
    {
        const RawReply r = callMethod(port(), u"EchoString"_s, {u"canlı"_s});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.returned().toString(), u"canlı"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(true, {u"--workers"_s, u"2"_s, u"--read-timeout"_s, u"1"_s, u"--request-timeout"_s,
                                       u"3"_s, u"--keep-alive-timeout"_s, u"1"_s, u"--keep-alive-max"_s, u"3"_s}),
                 qPrintable(m_server.errorString()));
        // Calls are made as the demo customer.
        setDefaultToken(signInToken(port(), u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s));
        QVERIFY(!defaultToken().isEmpty());
    }

    // Requests beyond the limits: refused from what arrived, whatever the rest would have been.
    void oversized_refused_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray nineMb = echoBody(9 << 20);
        QByteArray chunked = head("POST", -1, "Transfer-Encoding: chunked\r\n");
        for (qsizetype i = 0; i < nineMb.size(); i += 1 << 20) {
            const QByteArray piece = nineMb.mid(i, 1 << 20);
            chunked += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        }
        chunked += "0\r\n\r\n";
        // Only the head is sent: the server must answer without waiting for ten gigabytes.
        QTest::newRow("10 GB declared, nothing sent") << head("POST", 10'000'000'000LL) << 413;
        QTest::newRow("9 MB sent chunked, no length declared") << chunked << 413;
        QTest::newRow("header line of 10 MB") << (head("POST", 20).chopped(2) + "X-Pad: " + QByteArray(10 << 20, 'x')) << 413;
    }
    void oversized_refused()
    {
        QFETCH(QByteArray, request);
        RawClient c(port());
        QVERIFY(c.connected());
        c.send(request);   // the server may close before all of it is taken
        const QByteArray answer = c.receive();
        QTEST(statusOf(answer), "status");
        QVERIFY2(answer.contains("too large"), answer.left(300).constData());
        QVERIFY(c.closedByServer());
        expectAlive();
    }

    void endlessRequestLine_closedWithoutGrowing()
    {
        RawClient c(port());
        QVERIFY(c.connected());
        c.send("POST /datasnap/rest/TServerMethods1/" + QByteArray(20 << 20, 'A'));
        const QByteArray answer = c.receive();
        QVERIFY2(answer.isEmpty() || statusOf(answer) == 413, answer.left(300).constData());
        QVERIFY(c.closedByServer());
        expectAlive();
    }

    // A client that sends half a request and stops holds one worker until the read time-out; the
    // other worker goes on serving meanwhile, and the stalled client is told why it was dropped.
    void stalledClient_timesOutWhileOthersAreServed()
    {
        RawClient stalled(port());
        QVERIFY(stalled.send(head("POST", 100) + "{\"_parameters\":[\"ya"));
        expectAlive();
        const QByteArray answer = stalled.receive();
        QCOMPARE(statusOf(answer), 408);
        QVERIFY2(answer.contains("not received in time"), answer.constData());
        QVERIFY(stalled.closedByServer());
    }

    // Both workers held by stalled clients: a real call waits for the first time-out, then is served.
    void everyWorkerStalled_callStillAnswered()
    {
        std::vector<std::unique_ptr<RawClient>> stalled;
        for (int i = 0; i < 2; ++i) {
            stalled.push_back(std::make_unique<RawClient>(port()));
            QVERIFY(stalled.back()->send(head("POST", 100)));
        }
        expectAlive();
        for (auto &c : stalled)
            QCOMPARE(statusOf(c->receive()), 408);
    }

    // The body a byte at a time, each well inside the read time-out: the whole request's time-out
    // ends it. (A request line trickled in is dropped the same way, without an answer.)
    void tricklingClient_endedByTheRequestTimeout()
    {
        RawClient slow(port());
        const QByteArray body = echoBody(60);
        QVERIFY(slow.send(head("POST", body.size())));
        QByteArray answer;
        // The pause between bytes listens for the server's answer.
        for (qsizetype i = 0; i < body.size() && answer.isEmpty(); ++i) {
            if (!slow.send(body.mid(i, 1)))
                break;
            answer = slow.receive(300);
        }
        answer += slow.receive();
        QCOMPARE(statusOf(answer), 408);
        QVERIFY(slow.closedByServer());
        expectAlive();
    }

    // Ten idle connections on two workers: each is dropped after the keep-alive time-out, and a real
    // call queued behind them is answered.
    void moreIdleConnectionsThanWorkers_callAnswered()
    {
        std::vector<std::unique_ptr<RawClient>> idle;
        for (int i = 0; i < 10; ++i) {
            idle.push_back(std::make_unique<RawClient>(port()));
            QVERIFY(idle.back()->connected());
        }
        expectAlive();
        for (auto &c : idle) {
            QCOMPARE(c->receive(), QByteArray());
            QVERIFY(c->closedByServer());
        }
    }

    // Kept-alive connections give their worker up as soon as they go idle, and stay open: with a
    // keep-alive time-out of 300 s a call queued behind them is still answered, and each kept
    // connection answers its next call on the same connection.
    void idleKeptAliveConnections_yieldToWaitingCall()
    {
        TestServer server;
        QVERIFY2(server.start(true, {u"--workers"_s, u"2"_s, u"--keep-alive-timeout"_s, u"300"_s}),
                 qPrintable(server.errorString()));
        const QString token = signInToken(server.port(), u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s);
        const QByteArray auth = "Authorization: Bearer " + token.toLatin1() + "\r\n";
        const QByteArray body = echoBody(3);
        const QByteArray request = "POST /datasnap/rest/TServerMethods1/EchoString HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth
                                   + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        std::vector<std::unique_ptr<RawClient>> kept;
        for (int i = 0; i < 2; ++i) {
            kept.push_back(std::make_unique<RawClient>(server.port()));
            QVERIFY(kept.back()->send(request));
            QCOMPARE(statusOf(kept.back()->receiveAnswer()), 200);
        }
        const RawReply r = callMethodAs(server.port(), token, u"EchoString"_s, {u"sırada"_s});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.returned().toString(), u"sırada"_s);
        for (auto &c : kept) {
            QVERIFY(c->send(request));
            QCOMPARE(statusOf(c->receiveAnswer()), 200);
            QVERIFY(!c->closedByServer());
        }
        // Stopping the server closes the parked connections.
        server.stop();
        for (auto &c : kept) {
            QCOMPARE(c->receive(), QByteArray());
            QVERIFY(c->closedByServer());
        }
    }

    // New connections that send their first request a little after connecting, while another call
    // waits for a worker: they are not idle kept-alive ones and are answered, as is the waiting call.
    void newConnectionsSlowToSend_answeredWhileOthersWait()
    {
        const QByteArray body = echoBody(3);
        std::vector<std::unique_ptr<RawClient>> late;
        for (int i = 0; i < 2; ++i) {
            late.push_back(std::make_unique<RawClient>(port()));
            QVERIFY(late.back()->connected());
        }
        QTest::qWait(50);
        RawClient waiting(port());
        QVERIFY(waiting.send(head("POST", body.size()) + body));
        QTest::qWait(150);
        for (auto &c : late)
            QVERIFY(c->send(head("POST", body.size()) + body));
        for (auto &c : late)
            QCOMPARE(statusOf(c->receiveAnswer()), 200);
        QCOMPARE(statusOf(waiting.receiveAnswer()), 200);
    }

    void keepAliveMax_endsTheConnection()
    {
        RawClient c(port());
        const QByteArray body = echoBody(3);
        QByteArray answers;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(c.send(head("POST", body.size()) + body));
            answers += c.receiveAnswer();
        }
        QCOMPARE(answers.count("HTTP/1.1 200"), 3);
        QVERIFY(answers.contains("Connection: close"));
        QCOMPARE(c.receive(), QByteArray());
        QVERIFY(c.closedByServer());
    }

    // Request bodies the wire format refuses, beyond those the method endpoint test sends.
    void refusedBodies_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("trailing content") << u"EchoString"_s << QByteArray(R"({"_parameters":["a"]} {})") << 400 << u"EchoString"_s;
        QTest::newRow("parameters as an object") << u"EchoString"_s << QByteArray(R"({"_parameters":{"Value":"a"}})") << 400
                                                 << u"parameter array"_s;
        QTest::newRow("top level array") << u"EchoString"_s << QByteArray(R"([["a"]])") << 400 << u"JSON object"_s;
        QTest::newRow("broken escape") << u"EchoString"_s << QByteArray(R"({"_parameters":["\u12"]})") << 400 << u"EchoString"_s;
        QTest::newRow("number for text") << u"EchoString"_s << QByteArray(R"({"_parameters":[12]})") << 400 << u"Value"_s;
        QTest::newRow("null for an int32") << u"SepetVer2"_s << QByteArray(R"({"_parameters":[null]})") << 400 << u"carino"_s;
        QTest::newRow("NaN for a double") << u"CariEkstreVer2"_s << QByteArray(R"({"_parameters":[1,NaN,2]})") << 400
                                          << u"CariEkstreVer2"_s;
        QTest::newRow("1e999 for a double") << u"CariEkstreVer2"_s << QByteArray(R"({"_parameters":[1,1e999,2]})") << 400
                                            << u"CariEkstreVer2"_s;
        QTest::newRow("text for a bool") << u"StokAraGetirQZV"_s
                                         << QByteArray(R"({"_parameters":["a","","","","evet",false,false,false,null]})") << 400
                                         << u"_kampanya"_s;
        QTest::newRow("record with a text id and fields as an array") << u"SepetSayisi"_s
                                                         << QByteArray(R"({"_parameters":[{"type":"baglantiu.TSonucBilgisi","id":"x","fields":[]}]})")
                                                         << 400 << u"SepetSayisi"_s;
        // Found by fuzz_request: a value in an out parameter's place was skipped without being parsed.
        QTest::newRow("broken literal for an out parameter") << u"RaporGetir"_s
                                                             << QByteArray(R"({"_parameters":[6,1,1,0,"F",0,18,nul]})") << 400
                                                             << u"malformed JSON"_s;
        QTest::newRow("method name of 5000 letters") << QString(5000, u'M') << QByteArray(R"({"_parameters":[]})") << 404
                                                     << u"unknown method"_s;
    }
    void refusedBodies()
    {
        QFETCH(QString, method);
        QFETCH(QByteArray, body);
        const RawReply r = rawPost(port(), method, body);
        QTEST(r.status, "status");
        QFETCH(QString, errorPart);
        QVERIFY2(r.error().contains(errorPart), r.body.left(300).constData());
        expectAlive();
    }

    void cleanupTestCase()
    {
        QVERIFY2(m_server.isRunning(), qPrintable(m_server.log().right(2000)));
    }
};

QTEST_GUILESS_MAIN(TestDusmancaIstemciler)
#include "tst_dusmancaistemciler.moc"
