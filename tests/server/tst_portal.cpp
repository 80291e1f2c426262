// The browser portal's server side over real HTTP: its files and their security headers, the
// browser sign-in (the web-access switch, the password check, the failed-attempt limit, the tokens
// of the program), the calls made with such a token under the access table, the basket totals and
// the statement PDF, the end of the session, and the switch's column added to an older database.

#include "support/rawcall.h"
#include "common/testserver.h"

#include "server/database.h"
#include "server/portal.h"
#include "server/storage.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>

using namespace telmora::server;
using namespace Qt::StringLiterals;

namespace {

// failedSignIns_areLimited makes exactly kLimit wrong attempts and expects the next one to be
// refused, so the loop count and the server's --signin-limit flag must both come from this value.
constexpr int kLimit = 5;   // the server's --signin-limit here

// One reply reduced to status, body and headers; when the connection fails the helpers return a
// default Http, so a test sees status 0 instead of dereferencing an empty result.
struct Http {
    int status = 0;
    QByteArray body;
    httplib::Headers headers;
    // A body that is not a JSON object gives an empty object here, so error() is then an empty
    // string, which is what the successful sign-in rows compare against.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QString error() const { return json().value(u"error"_s).toString(); }
    // An absent header gives an empty string, so a comparison with the expected value fails
    // readably rather than throwing.
    std::string header(const char *name) const
    {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

// A fresh client for every request, so no connection or state carries over between calls.
Http get(int port, const std::string &path)
{
    httplib::Client cli("127.0.0.1", port);
    auto res = cli.Get(path.c_str());
    if (!res)
        return {};
    return {res->status, QByteArray::fromStdString(res->body), res->headers};
}

// With a token the request carries it as a Bearer header; without one it goes unauthenticated,
// which is how the 401 cases are made. A source binds the client to that local loopback address,
// so the server counts the attempt against that address.
Http post(int port, const std::string &path, const QByteArray &body, const QString &token = {},
          const char *source = nullptr)
{
    httplib::Client cli("127.0.0.1", port);
    if (source)
        cli.set_interface(source);
    cli.set_read_timeout(60, 0);
    httplib::Headers headers;
    if (!token.isEmpty())
        headers.emplace("Authorization", "Bearer " + token.toStdString());
    auto res = cli.Post(path.c_str(), headers, body.constData(), std::size_t(body.size()), "application/json");
    if (!res)
        return {};
    return {res->status, QByteArray::fromStdString(res->body), res->headers};
}

// Name and password always go in as JSON strings; malformedSignIn_isRefused builds its own body to
// send a number instead.
QByteArray signInBody(const QString &user, const QString &password)
{
    return QJsonDocument(QJsonObject{{u"adi"_s, user}, {u"sifre"_s, password}}).toJson(QJsonDocument::Compact);
}

} // namespace

// One server serves every slot and is started once in initTestCase. QTest runs the slots in
// declaration order, so state carries over: failed-attempt counts persist, and
// olderDatabase_getsTheSwitchOff stops the server, so it must stay last.
class TestPortal : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    TestServer m_server;
    int port() const { return m_server.port(); }

    // Opens a separate Database on the server's file for each script; it is used both while the
    // server runs and after it has stopped.
    void run(const QByteArray &sql)
    {
        Database db(m_server.databasePath());
        db.execScript(sql.constData());
    }
    // Gives an empty string when the sign-in fails, because such a reply has no token field.
    QString webToken(const QString &user, const QString &password)
    {
        return post(port(), "/b2b/api/giris", signInBody(user, password)).json().value(u"token"_s).toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        for (const auto &[name, text] : {std::pair{"index.html", "<!doctype html><title>Telmora</title><script src=app.js></script>"},
                                         std::pair{"app.js", "document.title = 'x';"}}) {
            QFile f(m_files.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        // The portal files must exist before the start, because the folder is handed to the server
        // as --portal.
        QVERIFY2(m_server.start(true, {u"--portal"_s, m_files.path(), u"--signin-limit"_s, QString::number(kLimit),
                                       u"--signin-window"_s, u"60"_s}),
                 qPrintable(m_server.errorString()));
        // An account made the way new accounts are: the switch is off unless turned on.
        run("INSERT INTO kullanici (adi, sifre, musteritipi, carino) SELECT 'WEBSIZ', sifre, 3, 1 FROM kullanici "
            "WHERE adi = 'MUSTERI'");
    }

    // Every file goes out with the policy that allows this origin's scripts only and no framing.
    void files_carryTheSecurityHeaders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("type");
        // The security headers are checked on the 404 rows too, so error answers carry the same
        // policy as files.
        QTest::newRow("the page") << u"/b2b/"_s << 200 << u"text/html; charset=utf-8"_s;
        QTest::newRow("its script") << u"/b2b/app.js"_s << 200 << u"text/javascript; charset=utf-8"_s;
        QTest::newRow("no such file") << u"/b2b/yok.js"_s << 404 << u"text/plain; charset=utf-8"_s;
        // Both the plain and the percent-encoded parent segments must end in 404, so no path
        // reaches a file outside the folder.
        QTest::newRow("out of the folder") << u"/b2b/../CMakeCache.txt"_s << 404 << u"text/plain; charset=utf-8"_s;
        QTest::newRow("escaped way out") << u"/b2b/%2e%2e/%2e%2e/etc/passwd"_s << 404 << u"text/plain; charset=utf-8"_s;
    }
    void files_carryTheSecurityHeaders()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, type);
        const Http r = get(port(), path.toStdString());
        QCOMPARE(r.status, status);
        QCOMPARE(QString::fromStdString(r.header("Content-Type")), type);
        const std::string csp = r.header("Content-Security-Policy");
        QVERIFY2(csp.find("frame-ancestors 'none'") != std::string::npos, csp.c_str());
        QVERIFY2(csp.find("script-src 'self'") != std::string::npos, csp.c_str());
        QVERIFY2(csp.find("unsafe-inline") == std::string::npos, csp.c_str());
        QCOMPARE(r.header("X-Content-Type-Options"), std::string("nosniff"));
        QCOMPARE(r.header("X-Frame-Options"), std::string("DENY"));
        QCOMPARE(r.header("Referrer-Policy"), std::string("no-referrer"));
        // A path ending in a slash is served index.html, any other path the named file; each row
        // is matched against the start of the text written in initTestCase.
        if (status == 200)
            QVERIFY(r.body.startsWith(path.endsWith(u"/") ? "<!doctype html>" : "document.title"));
    }

    // index.html loads app.js by a relative path, which resolves under /b2b/ only once the address
    // ends in a slash; hence the 301.
    void folderWithoutSlash_isRedirected()
    {
        const Http r = get(port(), "/b2b");
        QCOMPARE(r.status, 301);
        QCOMPARE(r.header("Location"), std::string("/b2b/"));
    }

    // The browser sign-in: the same password check as the program, and then the web-access switch.
    void signIn_answers_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // Wrong password, unknown name and inactive account share this one text and the status
        // 401, so the answer does not tell these cases apart.
        const QString wrong = Portal::wrongPasswordText();
        QTest::newRow("customer") << u"MUSTERI"_s << u"MUSTERI1"_s << 200 << QString();
        QTest::newRow("dealer") << u"BAYI"_s << u"BAYI1"_s << 200 << QString();
        QTest::newRow("salesperson") << u"SATICI"_s << u"SATICI1"_s << 200 << QString();
        QTest::newRow("wrong password") << u"MUSTERI"_s << u"MUSTERI2"_s << 401 << wrong;
        QTest::newRow("letter case of the password") << u"MUSTERI"_s << u"musteri1"_s << 401 << wrong;
        QTest::newRow("unknown name") << u"KIMSE"_s << u"MUSTERI1"_s << 401 << wrong;
        QTest::newRow("inactive account") << u"PASIF"_s << u"PASIF1"_s << 401 << wrong;
        // WEBSIZ received MUSTERI's stored password in initTestCase and kept the switch off, so
        // MUSTERI1 passes the password check and the switch alone gives 403.
        QTest::newRow("web access off") << u"WEBSIZ"_s << u"MUSTERI1"_s << 403 << Portal::noWebAccessText();
        // A name made only of a blank counts as empty and is answered with 400, before any
        // password check.
        QTest::newRow("empty name") << u" "_s << u"x"_s << 400 << u"Lütfen kullanıcı adını giriniz !"_s;
        QTest::newRow("empty password") << u"MUSTERI"_s << QString() << 400 << u"Lütfen kullanıcı şifresini giriniz !"_s;
    }
    void signIn_answers()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, text);
        const Http r = post(port(), "/b2b/api/giris", signInBody(user, password));
        QCOMPARE(r.status, status);
        QCOMPARE(r.error(), text);
        const QJsonObject a = r.json();
        // A token is present exactly when the status is 200; every refused row must carry none.
        QCOMPARE(a.contains(u"token"_s), status == 200);
        if (status == 200) {
            // The session record is the account's own, opened at the browser's workstation.
            const QJsonObject f = a.value(u"bilgi"_s).toObject().value(u"fields"_s).toObject();
            QCOMPARE(f.value(u"FADI"_s).toString(), user);
            QCOMPARE(f.value(u"FBILGISAYARID"_s).toString(), u"WEB"_s);
            // The session record comes back with an empty FSIFRE, so the stored password never
            // reaches the browser.
            QCOMPARE(f.value(u"FSIFRE"_s).toString(), QString());
            // 12 * 3600 = 43200, twelve hours counted in seconds.
            QCOMPARE(a.value(u"sure"_s).toInteger(), 12 * 3600);
        }
    }

    void malformedSignIn_isRefused()
    {
        // Text that is not JSON, a JSON array instead of an object, and a name sent as a number
        // all give the same 400 text.
        for (const QByteArray &body : {QByteArray("nope"), QByteArray("[]"), QByteArray(R"({"adi":1,"sifre":"x"})")}) {
            const Http r = post(port(), "/b2b/api/giris", body);
            QCOMPARE(r.status, 400);
            QCOMPARE(r.error(), u"Giriş isteği okunamadı."_s);
        }
    }

    // Failures count per name and per address in the program's table: after the limit even the
    // right password is not looked at, from another address too; other names are not blocked.
    void failedSignIns_areLimited()
    {
        for (int i = 0; i < kLimit; ++i)
            QCOMPARE(post(port(), "/b2b/api/giris", signInBody(u"YONETICI"_s, u"YANLIS"_s), {}, "127.0.0.2").status, 401);
        // The right password from an address that never failed is still refused, so the block is
        // held on the name itself.
        const Http blocked = post(port(), "/b2b/api/giris", signInBody(u"YONETICI"_s, u"YONETICI1"_s), {}, "127.0.0.3");
        QCOMPARE(blocked.status, 429);
        QVERIFY2(blocked.error().startsWith(u"Çok fazla hatalı giriş denemesi yapıldı. Lütfen "_s), qPrintable(blocked.error()));
        QVERIFY(!blocked.json().contains(u"token"_s));
        // The address that guessed is blocked for every name.
        QCOMPARE(post(port(), "/b2b/api/giris", signInBody(u"BAYI"_s, u"BAYI1"_s), {}, "127.0.0.2").status, 429);
        // The refused try at the line before adds at most one failure to BAYI, well under kLimit,
        // so BAYI from an unused address still signs in.
        QCOMPARE(post(port(), "/b2b/api/giris", signInBody(u"BAYI"_s, u"BAYI1"_s), {}, "127.0.0.4").status, 200);
    }

    // A browser's token is a program token: the same methods and access table, nothing more.
    void webToken_actsOnlyForItsCustomers()
    {
        const QString musteri = webToken(u"MUSTERI"_s, u"MUSTERI1"_s);
        QVERIFY(!musteri.isEmpty());
        // Customer 1 belongs to MUSTERI, which is also why initTestCase gave the WEBSIZ copy
        // carino 1.
        QCOMPARE(callMethodAs(port(), musteri, u"SepetVer2"_s, {1}).status, 200);
        const RawReply other = callMethodAs(port(), musteri, u"SepetVer2"_s, {2});
        QCOMPARE(other.status, 403);
        QVERIFY(other.error().startsWith(u"Bu işlem için yetkiniz yok"_s));
        // The portal's own calls follow the same access table as the program methods.
        QCOMPARE(post(port(), "/b2b/api/sepettoplam", R"({"carino":2})", musteri).status, 403);
        QCOMPARE(post(port(), "/b2b/api/ekstrepdf", R"({"carino":2})", musteri).status, 403);
        // Without a token the answer is 401, before the customer number is looked at.
        QCOMPARE(post(port(), "/b2b/api/sepettoplam", R"({"carino":1})").status, 401);
        // A customer number sent as a string is refused with 400, not converted.
        QCOMPARE(post(port(), "/b2b/api/sepettoplam", R"({"carino":"1"})", musteri).status, 400);
        // A salesperson acts for the own customers.
        const QString satici = webToken(u"SATICI"_s, u"SATICI1"_s);
        // SATICI is allowed customer 2 but not customer 1, the reverse of MUSTERI.
        QCOMPARE(post(port(), "/b2b/api/sepettoplam", R"({"carino":2})", satici).status, 200);
        QCOMPARE(post(port(), "/b2b/api/sepettoplam", R"({"carino":1})", satici).status, 403);
    }

    // The totals of the selected lines, by the program's rule, as the selection changes.
    void basketTotals_followTheSelection()
    {
        const QString token = webToken(u"MUSTERI"_s, u"MUSTERI1"_s);
        const QList<QJsonObject> lines = tableRows(callMethodAs(port(), token, u"SepetVer2"_s, {1}).returned());
        // At least two lines are needed, so that one can be left out while the selection still
        // holds lines.
        QVERIFY(lines.size() >= 2);
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(callMethodAs(port(), token, u"SepetSecimGuncelle"_s, {lines[i].value(u"SIRANO"_s), i == 0 ? 0 : 1}).status, 200);
        const QJsonObject t = post(port(), "/b2b/api/sepettoplam", R"({"carino":1})", token).json();
        QCOMPARE(t.value(u"satir"_s).toInt(), lines.size());
        QCOMPARE(t.value(u"secili"_s).toInt(), lines.size() - 1);
        double gross = 0, discount = 0;
        for (int i = 1; i < lines.size(); ++i) {
            gross += lines[i].value(u"TUTAR"_s).toDouble();
            discount += lines[i].value(u"INDIRIMTUTAR"_s).toDouble();
        }
        QVERIFY(gross > 0);
        // Each total is rounded to cents as round(x * 100) / 100.
        QCOMPARE(t.value(u"aratoplam"_s).toDouble(), std::round(gross * 100) / 100);
        QCOMPARE(t.value(u"indirim"_s).toDouble(), std::round(discount * 100) / 100);
        const double net = t.value(u"net"_s).toDouble();
        QCOMPARE(net, std::round((gross - discount) * 100) / 100);
        // Tax is 20% of the rounded net and the grand total 120% of it, each in cents: a net of
        // 837.90 gives round(16758) / 100 = 167.58 and round(100548) / 100 = 1005.48.
        QCOMPARE(t.value(u"vergi"_s).toDouble(), std::round(net * 20) / 100);
        QCOMPARE(t.value(u"genel"_s).toDouble(), std::round(net * 120) / 100);

        // Every line is deselected; these statuses are not checked, only the totals that follow.
        for (const QJsonObject &l : lines)
            callMethodAs(port(), token, u"SepetSecimGuncelle"_s, {l.value(u"SIRANO"_s), 0});
        const QJsonObject none = post(port(), "/b2b/api/sepettoplam", R"({"carino":1})", token).json();
        QCOMPARE(none.value(u"secili"_s).toInt(), 0);
        // With nothing selected the grand total is 0, not an error.
        QCOMPARE(none.value(u"genel"_s).toDouble(), 0.0);
    }

    void statementPdf_isAPdfDownload()
    {
        const QString token = webToken(u"MUSTERI"_s, u"MUSTERI1"_s);
        const Http r = post(port(), "/b2b/api/ekstrepdf", R"({"carino":1})", token);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.header("Content-Type"), std::string("application/pdf"));
        // An attachment disposition makes the browser save the file rather than show it.
        QVERIFY(r.header("Content-Disposition").starts_with("attachment"));
        // The body must begin with the PDF signature.
        QVERIFY(r.body.startsWith("%PDF-"));
    }

    // "Çıkış": the program's end of session ends a browser's token too.
    void signOut_endsTheWebSession()
    {
        const QString token = webToken(u"MUSTERI"_s, u"MUSTERI1"_s);
        // The token works before the sign-out, so the 401 afterwards comes from the sign-out and
        // not from a bad token.
        QCOMPARE(callMethodAs(port(), token, u"SepetVer2"_s, {1}).status, 200);
        QCOMPARE(rawPostPath(port(), u"oturum/cikis"_s, {}, token).json().value(u"bitti"_s).toBool(), true);
        QCOMPARE(callMethodAs(port(), token, u"SepetVer2"_s, {1}).status, 401);
        // The portal's own calls refuse the ended token as well, not only the program methods.
        QCOMPARE(post(port(), "/b2b/api/sepettoplam", R"({"carino":1})", token).status, 401);
    }

    // A database made before the switch existed gets its column when the server opens it, off
    // for every account.
    void olderDatabase_getsTheSwitchOff()
    {
        // The server is stopped before the column is dropped, so the change and the reopening
        // happen with no running server on the file.
        m_server.stop();
        run("ALTER TABLE kullanici DROP COLUMN webgiris");
        // Opening the database through Storage is the step expected to add the column back.
        Storage storage(m_server.databasePath());
        QCOMPARE(queryInt(storage.db(), "SELECT COUNT(*) FROM kullanici WHERE webgiris = 0"),
                 queryInt(storage.db(), "SELECT COUNT(*) FROM kullanici"));
        // Without this check an empty table would pass the equality above as 0 == 0.
        QVERIFY(queryInt(storage.db(), "SELECT COUNT(*) FROM kullanici") > 0);
    }
};

QTEST_GUILESS_MAIN(TestPortal)
#include "tst_portal.moc"
