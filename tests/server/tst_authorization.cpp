// Every call is authorized from its session token, over real HTTP against the real server: one
// data row per method of the access table, each guarded argument pointed at a customer outside the
// caller's reach; no answer gives away a password or a password hash.

#include "support/rawcall.h"
#include "common/testserver.h"

#include "server/authorization.h"
#include "server/demodata.h"
#include "server/dispatcher.h"
#include "server/database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

#include <optional>

using namespace telmora::server;
using remote::Kind;
using remote::Method;

namespace {

// A thing of each kind that belongs to one customer.
struct Things {
    int carino = 0;
    qint64 invoice = 0, collection = 0, receipt = 0, basketLine = 0, order = 0, orderLine = 0;
    QString workstation;
};

struct Caller {
    const char *name;
    QString token;
    int own = 0;       // a customer it may act for
    int foreign = 0;   // one it may not
};

} // namespace

class TestAuthorization : public QObject
{
    Q_OBJECT

    TestServer m_server;
    Caller m_musteri{"customer (type 3)"};
    Caller m_satici{"salesperson (type 1)"};
    QString m_yonetici;   // senior salesperson (type 2)

    int port() const { return m_server.port(); }

    qint64 one(Database &db, const char *sql, int carino)
    {
        Statement st(db, sql);
        st.bind(1, carino);
        return st.step() && !st.isNull(0) ? st.int64(0) : 0;
    }

    // The customer's things, made where the demo data has none (or a call removed them).
    Things things(int carino)
    {
        Database db(m_server.databasePath());
        Things t;
        t.carino = carino;
        auto ensure = [&](qint64 &slot, const char *find, const QByteArray &make) {
            slot = one(db, find, carino);
            if (slot == 0) {
                db.execScript(make.constData());
                slot = one(db, find, carino);
            }
        };
        const QByteArray c = QByteArray::number(carino);
        ensure(t.invoice, "SELECT MIN(idno) FROM fatura WHERE carino = ?",
               "INSERT INTO fatura (carino, tarih, evrakno) VALUES (" + c + ", 45000, 'TEST');");
        ensure(t.collection, "SELECT MIN(t.idno) FROM tahsilat t JOIN sanalpos p ON p.tahsilat = t.idno WHERE t.carino = ?",
               "INSERT INTO tahsilat (carino, tarih, tur, cins, vade, tutar) VALUES (" + c
                   + ", 45000, 'Tahsilat', 'Kredi Kartı', 45000, 100); INSERT INTO sanalpos (tahsilat, kartsahibi, kartno, "
                     "banka, onaykodu, tutar, tarih) VALUES ((SELECT MAX(idno) FROM tahsilat), 'TEST', '4111', 'TEST', '000000', 100, 45000);");
        t.receipt = one(db, "SELECT sirano FROM sanalpos WHERE tahsilat = ?", int(t.collection));
        ensure(t.basketLine, "SELECT MIN(sirano) FROM sepet WHERE carino = ?",
               "INSERT INTO sepet (carino, stokno, miktar, birimfiyat, kdv, tarih) VALUES (" + c + ", 101, 1, 10, 20, 45000);");
        ensure(t.order, "SELECT MIN(idno) FROM siparis WHERE carino = ?",
               "INSERT INTO siparis (carino, tarih, teslimid, kargoid, kargofirma) VALUES (" + c + ", 45000, 1, 1, 1);");
        ensure(t.orderLine, "SELECT MIN(sirano) FROM siparissatir WHERE carino = ?",
               "INSERT INTO siparissatir (idno, carino, stokno, miktar, kalan, birimfiyat, ilkfiyat, kdv, tarih) VALUES ("
                   + QByteArray::number(t.order) + ", " + c + ", 101, 2, 2, 10, 10, 20, 45000);");
        Statement ws(db, "SELECT i.bilgisayarid FROM istasyon i JOIN kullanici k ON k.sirano = i.kullanici WHERE k.carino = ?");
        ws.bind(1, carino);
        if (ws.step())
            t.workstation = ws.text(0);
        return t;
    }

    // What the calls could change: every table but the catalogue's own, the pictures and the
    // sessions (which a call renews), and the stock's running totals.
    QByteArray digest()
    {
        Database db(m_server.databasePath());
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const char *table : {"sepet", "siparis", "siparissatir", "teslimat", "fatura", "faturasatir", "tahsilat", "sanalpos",
                                  "carihareket", "giden", "arama_log", "kullanici", "istasyon", "cari", "satici", "duyuru", "ayar"}) {
            Statement st(db, (std::string("SELECT * FROM ") + table + " ORDER BY 1").c_str()); // the key comes first
            while (st.step())
                for (int c = 0; c < st.columnCount(); ++c)
                    h.addData(QByteArray(st.blob(c) + '\x1f'));
        }
        Statement st(db, "SELECT SUM(kalan), SUM(alinansiparis), SUM(verilensiparis), SUM(listefiyat) FROM stok");
        st.step();
        for (int c = 0; c < 4; ++c)
            h.addData(QByteArray::number(st.real(c), 'g', 17));
        return h.result();
    }

    // Arguments any method accepts, as for customer `own`; the guard at `poisoned` (if any) names
    // the thing of `other` instead.
    QJsonArray arguments(Method m, const Things &own, std::optional<int> poisoned = {}, const Things &other = {})
    {
        const AccessRule &rule = accessRule(m);
        QJsonArray args;
        for (const remote::ParamInfo &p : remote::methodInfo(m).params) {
            const QByteArray name = QByteArray(p.name).toLower();
            if (p.out) {
                args.append(QJsonValue());
                continue;
            }
            int guard = -1;
            for (int g = 0; g < int(rule.guards.size()); ++g)
                if (!rule.guards[g].param.empty() && rule.guards[g].param == std::string_view(p.name))
                    guard = g;
            if (guard >= 0) {
                const Things &t = poisoned == guard ? other : own;
                switch (rule.guards[guard].names) {
                case Names::Customer:
                    args.append(p.kind == Kind::Text ? QJsonValue(QString::number(t.carino)) : QJsonValue(t.carino));
                    break;
                case Names::Session: args.append(sessionJson(t.carino, 3)); break;
                case Names::Workstation: args.append(t.workstation); break;
                case Names::Invoice: args.append(t.invoice); break;
                case Names::Collection: args.append(t.collection); break;
                case Names::Receipt: args.append(t.receipt); break;
                case Names::BasketLine: args.append(t.basketLine); break;
                case Names::Order: args.append(t.order); break;
                case Names::OrderLine: args.append(t.orderLine); break;
                case Names::None: break;
                }
                continue;
            }
            switch (p.kind) {
            case Kind::Text:
                args.append(name == "kod" || name == "s" || name == "aranan" || name == "value" ? QStringLiteral("FREN")
                                                                                               : QStringLiteral("TEST"));
                break;
            case Kind::Int32:
            case Kind::Int64:
                args.append(name == "stokno" ? 101 : name == "raporno" || name == "bolum" ? 6
                                                 : name == "sira" || name == "neresi" || name == "ilk" ? 0
                                                                                                       : 1);
                break;
            case Kind::Double:
                args.append(name == "tarih1" ? 45000.0 : name == "tarih2" ? 47000.0 : name == "kdv" ? 20.0
                                                     : name == "fiyat"    ? 100.0
                                                     : name.startsWith("ind") ? 0.0
                                                                              : 1.0);
                break;
            case Kind::Bool: args.append(false); break;
            case Kind::Record:
            case Kind::Object: args.append(sessionJson(own.carino, 3)); break;
            case Kind::Callback: args.append(true); break;
            default: args.append(QJsonValue()); break;
            }
        }
        return args;
    }

    static QString describe(const RawReply &r)
    {
        return QStringLiteral("HTTP %1: %2").arg(r.status).arg(QString::fromUtf8(r.body.left(300)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // No log line per call: nobody reads them here, and a full pipe would stall the server.
        QVERIFY2(m_server.start(true, {QStringLiteral("--quiet")}), qPrintable(m_server.errorString()));
        m_musteri.token = signInToken(port(), QStringLiteral("DEMO-MUSTERI"), QStringLiteral("MUSTERI"), QStringLiteral("MUSTERI1"));
        m_satici.token = signInToken(port(), QStringLiteral("DEMO-SATICI"), QStringLiteral("SATICI"), QStringLiteral("SATICI1"));
        m_yonetici = signInToken(port(), QStringLiteral("DEMO-YONETICI"), QStringLiteral("YONETICI"), QStringLiteral("YONETICI1"));
        QVERIFY(!m_musteri.token.isEmpty() && !m_satici.token.isEmpty() && !m_yonetici.isEmpty());
        // The customer's own customer is 1 and the dealer's is 2; the salesperson (number 2) serves
        // customer 2, and customer 1 is salesperson 1's.
        Database db(m_server.databasePath());
        QCOMPARE(queryInt(db, "SELECT carino FROM kullanici WHERE adi = 'MUSTERI'"), qint64(1));
        QCOMPARE(queryInt(db, "SELECT saticino FROM kullanici WHERE adi = 'SATICI'"), qint64(2));
        QCOMPARE(queryInt(db, "SELECT saticino FROM cari WHERE carino = 2"), qint64(2));
        QCOMPARE(queryInt(db, "SELECT saticino FROM cari WHERE carino = 1"), qint64(1));
        m_musteri.own = 1;
        m_musteri.foreign = 2;
        m_satici.own = 2;
        m_satici.foreign = 1;
    }

    // One row per method: without a token it is refused (401); with one, each argument that names a
    // customer's thing is refused (403, nothing changed) when the thing is outside the caller's
    // customers, for a customer and for a salesperson; the same call within reach answers, and the
    // senior salesperson may make it for anyone.
    void everyMethod_authorizedFromTheToken_data()
    {
        QTest::addColumn<int>("method");
        for (const AccessRule &r : kAccessRules)
            QTest::newRow(remote::methodInfo(r.method).name) << int(r.method);
    }
    void everyMethod_authorizedFromTheToken()
    {
        QFETCH(int, method);
        const Method m = Method(method);
        const QString name = QString::fromLatin1(remote::methodInfo(m).name);
        const AccessRule &rule = accessRule(m);

        const Things one = things(1), two = things(2);
        const RawReply anonymous = callMethodAs(port(), QString(), name, arguments(m, one));
        if (rule.open) {
            QCOMPARE(anonymous.status, 200);
        } else {
            QVERIFY2(anonymous.status == 401, qPrintable(describe(anonymous)));
            QCOMPARE(anonymous.error(), Dispatcher::noSessionText());
            const RawReply forged = callMethodAs(port(), QString(64, u'a'), name, arguments(m, one));
            QCOMPARE(forged.status, 401);
        }

        for (Caller *c : {&m_musteri, &m_satici}) {
            const Things own = c->own == 1 ? one : two;
            const Things foreign = c->foreign == 1 ? one : two;
            const RawReply fine = callMethodAs(port(), c->token, name, arguments(m, own));
            QVERIFY2(fine.status == 200, qPrintable(QString::fromLatin1(c->name) + u": " + describe(fine)));
            for (int g = 0; g < int(rule.guards.size()); ++g) {
                if (rule.guards[g].param.empty())
                    continue;
                // A call that went through may have used up a basket line: name live things.
                const Things ownNow = things(own.carino), foreignNow = things(foreign.carino);
                const QByteArray before = digest();
                const RawReply r = callMethodAs(port(), c->token, name, arguments(m, ownNow, g, foreignNow));
                const QString where = QString::fromLatin1(c->name) + u", " + QLatin1String(rule.guards[g].param.data(), qsizetype(rule.guards[g].param.size()));
                QVERIFY2(r.status == 403, qPrintable(where + u": " + describe(r)));
                QVERIFY2(r.error().startsWith(u"Bu işlem için yetkiniz yok"), qPrintable(r.error()));
                QVERIFY2(digest() == before, qPrintable(where + u": the database changed"));

                const RawReply all = callMethodAs(port(), m_yonetici, name, arguments(m, things(own.carino), g, things(foreign.carino)));
                QVERIFY2(all.status == 200, qPrintable(where + u", senior salesperson: " + describe(all)));
            }
        }
    }

    // docs/security.md prints the table the dispatcher consults, row for row.
    void accessTable_inTheDocsIsTheCodes()
    {
        QFile f(QStringLiteral(TELMORA_SOURCE_DIR "/docs/security.md"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString doc = QString::fromUtf8(f.readAll());
        const QString table = accessTableMarkdown();
        if (!doc.contains(table)) {
            QFile out(QDir::temp().filePath(QStringLiteral("telmora-access-table.md")));
            if (out.open(QIODevice::WriteOnly))
                out.write(table.toUtf8());
            QFAIL(qPrintable(u"docs/security.md does not hold the access table as the code has it; the code's is in "
                             + out.fileName()));
        }
    }

    // Customer A (and a salesperson) against customer B's basket, statement and order, with data a
    // wrong answer would really change: B has a selected basket line, so an order accepted for B
    // would be recorded.
    void customerAndSalesperson_cannotReachOtherCustomers_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("where");   // "record" or "argument": which one names customer B
        for (const char *m : {"SepetVer2", "CariEkstreVer", "SiparisKaydet"})
            for (const char *w : {"record", "argument"})
                if (QByteArray(m) == "SiparisKaydet" || QByteArray(w) == "argument")
                    QTest::addRow("%s, B in the %s", m, w) << QString::fromLatin1(m) << QString::fromLatin1(w);
    }
    void customerAndSalesperson_cannotReachOtherCustomers()
    {
        QFETCH(QString, method);
        QFETCH(QString, where);
        auto call = [&](const QString &token, int a, int b) {
            // Everything names customer a except the record or the argument, which names b.
            const int inRecord = where == u"record" ? b : a;
            const int inArgument = where == u"argument" ? b : a;
            if (method == u"SiparisKaydet")
                return callMethodAs(port(), token, method, {sessionJson(inRecord, 3), inArgument, 2, 3, QStringLiteral("yetkisiz"), 0, 6});
            return callMethodAs(port(), token, method, {inArgument});
        };
        Database db(m_server.databasePath());
        for (int b : {1, 2})
            db.execScript(QByteArray("DELETE FROM sepet WHERE carino = " + QByteArray::number(b)
                                     + "; INSERT INTO sepet (carino, stokno, miktar, birimfiyat, kdv, tarih, sec) VALUES ("
                                     + QByteArray::number(b) + ", 202, 3, 10, 20, 45000, 1);")
                              .constData());
        for (const Caller *c : {&m_musteri, &m_satici}) {
            const QByteArray before = digest();
            const RawReply r = call(c->token, c->own, c->foreign);
            QVERIFY2(r.status == 403, qPrintable(QString::fromLatin1(c->name) + u": " + describe(r)));
            QVERIFY(r.json().value(QStringLiteral("result")).isUndefined());
            QVERIFY2(digest() == before, c->name);
        }
        // The senior salesperson may: the order for customer 2 is recorded.
        const qint64 orders = queryInt(db, "SELECT COUNT(*) FROM siparis WHERE carino = 2");
        const RawReply r = call(m_yonetici, 2, 2);
        QVERIFY2(r.status == 200, qPrintable(describe(r)));
        if (method == u"SiparisKaydet") {
            QCOMPARE(r.returned().toBool(), true);
            QCOMPARE(queryInt(db, "SELECT COUNT(*) FROM siparis WHERE carino = 2"), orders + 1);
        } else if (method == u"SepetVer2") {
            QCOMPARE(tableRows(r.returned()).size(), 1);
        }
    }

    // Lists over many customers keep to the caller's: a customer sees its own, a salesperson its
    // own customers, the senior salesperson all of them.
    void lists_keepToTheCallersCustomers()
    {
        Database db(m_server.databasePath());
        const qint64 all = queryInt(db, "SELECT COUNT(*) FROM cari");
        const qint64 ofSalesperson2 = queryInt(db, "SELECT COUNT(*) FROM cari WHERE saticino = 2");
        struct Case {
            QString token;
            qint64 customers;
        };
        for (const Case &c : {Case{m_musteri.token, 1}, Case{m_satici.token, ofSalesperson2}, Case{m_yonetici, all}}) {
            QCOMPARE(qint64(callMethodAs(port(), c.token, QStringLiteral("CarileriVer"), {}).returned().toArray().size()), c.customers);
            QCOMPARE(qint64(tableRows(callMethodAs(port(), c.token, QStringLiteral("CariAra"), {sessionJson(0, 2), QString()}).returned()).size()),
                     c.customers);
        }
        // The record's claims count for nothing: a customer that claims to be the senior
        // salesperson still sees only its own customer.
        QJsonObject claim = sessionJson(1, 2);
        QJsonObject fields = claim.value(QStringLiteral("fields")).toObject();
        fields.insert(QStringLiteral("FSaticiNo"), 1);
        claim.insert(QStringLiteral("fields"), fields);
        QCOMPARE(tableRows(callMethodAs(port(), m_musteri.token, QStringLiteral("CariAra"), {claim, QString()}).returned()).size(), 1);
    }

    // No answer carries a password or a password hash: every method, called as each account that
    // can sign in, and every sign-in answer.
    void noAnswer_givesAwayPasswordsOrHashes()
    {
        QList<QByteArray> secrets{"$argon2"};
        for (const DemoAccount &a : demoAccounts())
            secrets << QByteArray(a.password);
        auto clean = [&](const QByteArray &body, const QString &what) {
            for (const QByteArray &s : secrets)
                QVERIFY2(!body.contains(s), qPrintable(what + u" contains " + QString::fromLatin1(s)));
        };
        Database db(m_server.databasePath());
        for (const DemoAccount &a : demoAccounts()) {
            const int version = int(queryInt(db, QByteArray("SELECT versiyon FROM kullanici WHERE adi = '" + QByteArray(a.user) + "'").constData()));
            const QString ws = QString::fromLatin1(a.workstation), user = QString::fromLatin1(a.user);
            for (const QString &password : {QString::fromLatin1(a.password), QStringLiteral("YANLIS")}) {
                const QJsonObject answer = rawSignIn(port(), ws, user, password, version);
                clean(QJsonDocument(answer).toJson(QJsonDocument::Compact), QStringLiteral("the sign-in answer for ") + user);
            }
            const QString token = signInToken(port(), ws, user, QString::fromLatin1(a.password), version);
            if (token.isEmpty()) {
                QCOMPARE(user, QStringLiteral("PASIF"));   // the inactive account gets no session
                continue;
            }
            const int carino = int(queryInt(db, QByteArray("SELECT carino FROM kullanici WHERE adi = '" + QByteArray(a.user) + "'").constData()));
            const Things own = things(carino > 0 ? carino : 2);
            for (const remote::MethodInfo &mi : remote::serverMethods()) {
                const RawReply r = callMethodAs(port(), token, QString::fromLatin1(mi.name), arguments(Method(mi.number - 1), own));
                QVERIFY2(r.status == 200 || r.status == 403, qPrintable(user + u" " + QLatin1String(mi.name) + u": " + describe(r)));
                clean(r.body, user + u" " + QLatin1String(mi.name));
            }
        }
        // The stored passwords are hashes, each with its own salt.
        Statement st(db, "SELECT sifre FROM kullanici");
        QSet<QString> hashes;
        while (st.step()) {
            QVERIFY(st.text(0).startsWith(u"$argon2id$"));
            hashes << st.text(0);
        }
        QCOMPARE(qsizetype(hashes.size()), qsizetype(demoAccounts().size()));
    }
};

QTEST_GUILESS_MAIN(TestAuthorization)
#include "tst_authorization.moc"
