// The web side the login talks to (IP echo, request page) and the public IP lookup over it.
#include "app/disip.h"
#include "app/formistekyeni.h"
#include "server/webside.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace {

// Tests the WebSide server over real HTTP. It covers DisIpAl's public-address lookup (echo, fixed
// answers, retries, read timeouts and cancelling), the request-form page whose address
// Tformistekyeni::istekAdresi builds together with its POST handler, and the request window's
// browser opener. istek is a blocking helper: it sends one GET, or one form POST when a body is
// given, and runs a local event loop until the reply finishes. Each slot starts its own server on
// port 0 and reads the bound port back through kok.
struct Cevap {
    int status = 0;
    QByteArray body;
};

Cevap istek(const QUrl &url, const QByteArray &postBody = {})
{
    QNetworkAccessManager nam;
    QNetworkRequest req(url);
    QNetworkReply *r;
    // A null body means GET; an empty but non-null QByteArray still sends a POST.
    if (postBody.isNull()) {
        r = nam.get(req);
    } else {
        req.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
        r = nam.post(req, postBody);
    }
    QEventLoop loop;
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The status is 0 when no HTTP response arrived. The reply is a child of nam and goes away
    // with it on return.
    return {r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll()};
}

} // namespace

class TstLoginWebside : public QObject
{
    Q_OBJECT

    static QUrl kok(const WebSide &w) { return QUrl(u"http://127.0.0.1:"_s + QString::number(w.port()) + u'/'); }

private Q_SLOTS:
    void ipLookup_answersCallerAddress()
    {
        WebSide web(nullptr);
        QVERIFY(web.listen("127.0.0.1", 0));
        // The server echoes the caller's address, and a loopback client sees 127.0.0.1.
        QCOMPARE(DisIpAl(kok(web)), std::optional<QString>(u"127.0.0.1"_s));
    }

    void ipLookup_fixedAnswerTrimmed_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("address with line end") << u" 85.105.1.2\r\n"_s << u"85.105.1.2"_s;
        // An empty answer still counts as an answer: the optional holds an empty string, not
        // nullopt.
        QTest::newRow("empty answer is an answer") << QString() << QString();
        QTest::newRow("blanks only") << u"  \n"_s << QString();
    }
    void ipLookup_fixedAnswerTrimmed()
    {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        WebSide web(nullptr);
        web.setFixedIpAnswer(answer);
        QVERIFY(web.listen("127.0.0.1", 0));
        // The third argument limits the lookup to one attempt here.
        const auto ip = DisIpAl(kok(web), nullptr, 1);
        QVERIFY(ip.has_value());
        QCOMPARE(*ip, expected);
    }

    void ipLookup_unreachable_retriesEverySecond()
    {
        WebSide web(nullptr);
        QVERIFY(web.listen("127.0.0.1", 0));
        const QUrl url = kok(web);
        // Stopping right after listen leaves a known port with nothing on it, so each connect is
        // refused at once.
        web.stop();
        QElapsedTimer t;
        t.start();
        QVERIFY(!DisIpAl(url, nullptr, 3).has_value());
        // Three refused attempts with a one-second pause between them.
        QVERIFY2(t.elapsed() >= 1900 && t.elapsed() < 8000, qPrintable(QString::number(t.elapsed())));
    }

    void ipLookup_silentServer_readTimeoutThenRetry()
    {
        // Accepts and never answers: each attempt ends after the read timeout, and the lookup
        // keeps going until the service answers; here it is cancelled instead.
        QTcpServer sessiz;
        QVERIFY(sessiz.listen(QHostAddress::LocalHost));
        const QUrl url(u"http://127.0.0.1:"_s + QString::number(sessiz.serverPort()));
        std::atomic_bool iptal = false;
        QElapsedTimer t;
        t.start();
        // Runs in a worker thread so this thread's event loop stays free to accept connections.
        // With 0 attempts the lookup does not stop on its own, and at least two attempts within
        // 1.5 s means the read timeout in use must be well under that.
        auto sonuc = QtConcurrent::run([&] { return DisIpAl(url, &iptal, 0, {15000, 300, 100}); });
        QTest::qWait(1500);
        QVERIFY(!sonuc.isFinished());
        QVERIFY2(sessiz.hasPendingConnections() || sessiz.isListening(), "no attempt reached the service");
        int baglanti = 0;
        // Drains the accepted connections and counts each one; deleteLater closes them once
        // control returns to the event loop.
        while (QTcpSocket *s = sessiz.nextPendingConnection()) {
            ++baglanti;
            s->deleteLater();
        }
        QVERIFY2(baglanti >= 2, qPrintable(QString::number(baglanti)));   // retried after a timeout
        // Setting the flag must end the lookup within 2 s, with no value.
        iptal = true;
        QTRY_VERIFY_WITH_TIMEOUT(sonuc.isFinished(), 2000);
        QVERIFY(!sonuc.result().has_value());
    }

    void requestPage_showsEscapedIdAndStoresPost()
    {
        QMutex m;
        QList<std::pair<QString, QString>> outbox;
        WebSide web([&](const QString &subject, const QString &body) {
            QMutexLocker l(&m);
            outbox.append({subject, body});
        });
        QVERIFY(web.listen("127.0.0.1", 0));

        // The address exactly as the login builds it; the browser encodes the blank.
        const QString adres = Tformistekyeni::istekAdresi(kok(web).toString(), u"WD-1<b>"_s);
        // The id goes in raw, with <b> unescaped and a blank for kullanici; TolerantMode below
        // lets QUrl encode these characters.
        QCOMPARE(adres, kok(web).toString() + u"formmailgonder.aspx?carino=0&kullanici= &id=WD-1<b>"_s);
        const Cevap page = istek(QUrl(adres, QUrl::TolerantMode));
        QCOMPARE(page.status, 200);
        // The page must HTML-escape the id, so the raw tag never appears in the body.
        QVERIFY(page.body.contains("WD-1&lt;b&gt;"));
        QVERIFY(!page.body.contains("WD-1<b>"));
        QVERIFY(page.body.contains("<form method=\"post\""));

        QUrlQuery form;
        form.addQueryItem(u"id"_s, u"WD-1"_s);
        form.addQueryItem(u"firma"_s, u"Öz Oto Ltd."_s);
        form.addQueryItem(u"yetkili"_s, u"Ayşe Çelik"_s);
        form.addQueryItem(u"telefon"_s, u"0555 000 11 22"_s);
        // The form body is URL-encoded UTF-8, so the non-ASCII values arrive intact.
        const Cevap sent = istek(kok(web).resolved(QUrl(u"formmailgonder.aspx"_s)),
                                 form.toString(QUrl::FullyEncoded).toUtf8());
        QCOMPARE(sent.status, 200);
        // The callback may run on the server's side of the exchange, so outbox is read only under
        // the same mutex it is written under.
        QMutexLocker l(&m);
        QCOMPARE(outbox.size(), 1);
        QCOMPARE(outbox[0].first, u"B2B İstek Formu: Öz Oto Ltd."_s);
        for (const QString &line : {u"Bilgisayar No: WD-1"_s, u"Yetkili: Ayşe Çelik"_s, u"Telefon: 0555 000 11 22"_s})
            QVERIFY2(outbox[0].second.contains(line), qPrintable(outbox[0].second));
    }

    void requestPage_postWithoutRequiredFields_rejected()
    {
        int stored = 0;
        WebSide web([&](const QString &, const QString &) { ++stored; });
        QVERIFY(web.listen("127.0.0.1", 0));
        // With firma and yetkili empty, the server answers 400 and the callback never runs.
        const Cevap r = istek(kok(web).resolved(QUrl(u"formmailgonder.aspx"_s)), QByteArray("firma=&yetkili="));
        QCOMPARE(r.status, 400);
        QCOMPARE(stored, 0);
    }

    void rootAndUnknownPaths()
    {
        WebSide web(nullptr);
        QVERIFY(web.listen("127.0.0.1", 0));
        const Cevap root = istek(kok(web));
        QCOMPARE(root.status, 200);
        QVERIFY(root.body.contains("Telmora Otomotiv"));
        QCOMPARE(istek(kok(web).resolved(QUrl(u"yok.html"_s))).status, 404);
        WebSide second(nullptr);
        // Listening on a port that is already bound must fail.
        QVERIFY2(!second.listen("127.0.0.1", web.port()), "a port in use must not be taken");
    }

    void requestWindow_opensBrowserAndShowsAddress()
    {
        QList<QUrl> opened;
        // Replaces the browser opener so that no real browser starts; it is reset right after use.
        Tformistekyeni::setAcici([&](const QUrl &u) { opened << u; });
        Tformistekyeni w;
        const QString adres = Tformistekyeni::istekAdresi(u"http://site.example/"_s, u"ABC123"_s);
        w.sayfaAc(adres);
        Tformistekyeni::setAcici({});
        QCOMPARE(opened.size(), 1);
        // FullyEncoded shows the blank as %20.
        QCOMPARE(opened[0].toString(QUrl::FullyEncoded),
                 u"http://site.example/formmailgonder.aspx?carino=0&kullanici=%20&id=ABC123"_s);
        QCOMPARE(w.findChild<QLineEdit *>(u"adres"_s)->text(), adres);
        QCOMPARE(w.size(), QSize(780, 555));
        w.show();
        auto *kapat = w.findChild<QPushButton *>(u"Button1"_s);
        QCOMPARE(kapat->text(), u"Kapat"_s);
        kapat->click();
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TstLoginWebside)
#include "tst_login_webside.moc"
