// The real server over HTTP on loopback: hostile requests, the sign-in record, search columns,
// the basket-to-order road, documents.

#include "support/rawcall.h"
#include "common/testserver.h"

#include "server/demodata.h"
#include "server/schema.h"
#include "server/database.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>
#include <cmath>

using telmora::server::demoAccounts;

// Runs every slot against one TestServer started in initTestCase. The slots share its database, so
// anything a slot writes stays for the slots after it: orders, the registered workstation, and
// stock 333 marked out of stock. The basket tests use customers 10 and 12, and first check that
// those baskets are empty.
class TestMethodServer : public QObject
{
    Q_OBJECT

    TestServer m_server;
    int port() const { return m_server.port(); }

    // Called after each hostile request and each oversized body. A 200 reply that echoes the
    // non-ASCII word back shows the server still accepts requests and still decodes UTF-8 text
    // correctly.
    void expectAlive()
    {
        const RawReply r = callMethod(port(), QStringLiteral("EchoString"), {QStringLiteral("canlı")});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.returned().toString(), QStringLiteral("canlı"));
    }

    // Returns the rows of a customer's basket from SepetVer2. The callers index these rows by
    // position and expect them in the order the stocks were first added: lines[0] is the first
    // stock put in.
    QList<QJsonObject> basket(int carino)
    {
        return tableRows(callMethod(port(), QStringLiteral("SepetVer2"), {carino}).returned());
    }

private Q_SLOTS:
    // If start fails, the server's error text becomes the failure message and no slot runs. The
    // token signed in here is the default used by every later callMethod call. The dealer check
    // uses callMethodAs so it can pass its own token instead.
    void initTestCase()
    {
        QVERIFY2(m_server.start(true), qPrintable(m_server.errorString()));
        // The senior salesperson may act for every customer the tests below use.
        setDefaultToken(signInToken(port(), QStringLiteral("DEMO-YONETICI"), QStringLiteral("YONETICI"), QStringLiteral("YONETICI1")));
        QVERIFY(!defaultToken().isEmpty());
    }

    // A plain GET on the REST root, with no method and no body. The method count in the reply is
    // pinned exactly, so this fails whenever the count the server reports changes.
    void handshake_answersAtOnce()
    {
        const RawReply r = rawGet(port(), QStringLiteral("/datasnap/rest/"));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value(QStringLiteral("methods")).toInt(), 113);
    }

    // Each row gives a method, raw body bytes, the expected status and a fragment the error text
    // must contain. Most fragments are parameter names (carino, bilgi, miktar, ind1, secim, n). So
    // the rows check that the server names the argument it refused, not just that it refused.
    void hostileRequests_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorPart");
        // The session is serialised once as compact JSON and spliced into the bodies as bytes,
        // because these rows are posted raw rather than built by callMethod.
        const QByteArray s = QJsonDocument(sessionJson(1, 3)).toJson(QJsonDocument::Compact);
        QTest::newRow("garbage") << QStringLiteral("SepetVer2") << QByteArray("\x01\x02 not json {") << 400 << QStringLiteral("malformed");
        // With no body at all, the error only has to name the method.
        QTest::newRow("empty body") << QStringLiteral("SepetVer2") << QByteArray() << 400 << QStringLiteral("SepetVer2");
        QTest::newRow("no parameters member") << QStringLiteral("SepetVer2") << QByteArray("{}") << 400 << QStringLiteral("_parameters");
        // SepetVer2 takes exactly one parameter: the empty list fails as too few and the
        // two-element list as too many.
        QTest::newRow("too few") << QStringLiteral("SepetVer2") << QByteArray("{\"_parameters\":[]}") << 400 << QStringLiteral("expected");
        QTest::newRow("too many") << QStringLiteral("SepetVer2") << QByteArray("{\"_parameters\":[1,2]}") << 400 << QStringLiteral("more than");
        // A numeric string is not converted to an int. It is refused by the parameter's name.
        QTest::newRow("text for int") << QStringLiteral("SepetVer2") << QByteArray("{\"_parameters\":[\"1\"]}") << 400 << QStringLiteral("carino");
        // 4294967296 is 2^32, a whole number that does not fit in 32 bits. It is refused for its
        // range rather than as a fraction.
        QTest::newRow("int32 overflow") << QStringLiteral("SepetVer2") << QByteArray("{\"_parameters\":[4294967296]}") << 400 << QStringLiteral("int32");
        // 1e400 is beyond the range of a double; the error only has to name the parameter.
        QTest::newRow("huge integer") << QStringLiteral("SepetVer2") << QByteArray("{\"_parameters\":[1e400]}") << 400 << QStringLiteral("carino");
        QTest::newRow("fraction for int") << QStringLiteral("SepetVer2") << QByteArray("{\"_parameters\":[1.5]}") << 400 << QStringLiteral("carino");
        // The record's type field names a different class from the TSonucBilgisi that
        // StokAraGetir's second parameter expects.
        QTest::newRow("record of another class") << QStringLiteral("StokAraGetir")
            << QByteArray("{\"_parameters\":[\"FREN\",{\"type\":\"baglantiu.TTusSonuclari\",\"id\":1,\"fields\":{}}]}") << 400 << QStringLiteral("TSonucBilgisi");
        QTest::newRow("record as text") << QStringLiteral("StokAraGetir") << QByteArray("{\"_parameters\":[\"FREN\",\"x\"]}") << 400 << QStringLiteral("bilgi");
        // A null where the session record belongs is refused the same way as text.
        QTest::newRow("absent session") << QStringLiteral("StokAraGetir") << QByteArray("{\"_parameters\":[\"FREN\",null]}") << 400 << QStringLiteral("bilgi");
        // SepetEkle2 takes 14 values with the session first. The sixth is the quantity (miktar)
        // and the ninth the first discount rate (ind1). These three rows each break exactly one of
        // them.
        QTest::newRow("quantity 1e300") << QStringLiteral("SepetEkle2")
            << ("{\"_parameters\":[" + s + ",1,1,\"\",\"\",1e300,20,10,0,0,0,0,0,0]}") << 400 << QStringLiteral("miktar");
        QTest::newRow("negative quantity") << QStringLiteral("SepetEkle2")
            << ("{\"_parameters\":[" + s + ",1,1,\"\",\"\",-3,20,10,0,0,0,0,0,0]}") << 400 << QStringLiteral("miktar");
        QTest::newRow("rate above 100") << QStringLiteral("SepetEkle2")
            << ("{\"_parameters\":[" + s + ",1,1,\"\",\"\",1,20,10,250,0,0,0,0,0]}") << 400 << QStringLiteral("ind1");
        // Other slots only ever send 0 or 1 as the selection flag.
        QTest::newRow("selection flag 7") << QStringLiteral("SepetSecimGuncelle") << QByteArray("{\"_parameters\":[1,7]}") << 400 << QStringLiteral("secim");
        // CariSepetVer is called with list 1 in windowTables_carryTheirColumns; 99 is refused by
        // its parameter name, n.
        QTest::newRow("desk list 99") << QStringLiteral("CariSepetVer") << ("{\"_parameters\":[" + s + ",99]}") << 400 << QStringLiteral("n");
        QTest::newRow("unknown method") << QStringLiteral("DropEverything") << QByteArray("{\"_parameters\":[]}") << 404 << QStringLiteral("unknown method");
        // 100000 opening brackets with no closing ones: a parser that recursed into them without a
        // limit could run out of stack. The test only requires a 400 and a server that still
        // answers.
        QTest::newRow("nesting bomb") << QStringLiteral("EchoString") << (QByteArray("{\"_parameters\":") + QByteArray(100000, '[')) << 400 << QStringLiteral("EchoString");
        // The bytes 0xFF 0xFE can never occur in valid UTF-8, so the string member cannot be
        // decoded.
        QTest::newRow("invalid utf-8") << QStringLiteral("EchoString") << QByteArray("{\"_parameters\":[\"\xff\xfe\"]}") << 400 << QStringLiteral("EchoString");
    }
    void hostileRequests()
    {
        QFETCH(QString, method);
        QFETCH(QByteArray, body);
        const RawReply r = rawPost(port(), method, body);
        QTEST(r.status, "status");
        QFETCH(QString, errorPart);
        // On a mismatch, the whole reply body is printed so the actual error text is visible.
        QVERIFY2(r.error().contains(errorPart), qPrintable(QString::fromUtf8(r.body)));
        expectAlive();
    }

    // The text mixes quotes, a statement separator, a comment marker and LIKE wildcards. Both
    // stock search and customer search must return zero rows for it, and EchoString must return it
    // unchanged.
    void sqlMetacharacters_areOnlyText()
    {
        const QString evil = QStringLiteral("'; DROP TABLE stok; -- %' OR '1'='1");
        RawReply r = callMethod(port(), QStringLiteral("StokAraGetir"), {evil, sessionJson(1, 3)});
        QCOMPARE(r.status, 200);
        QCOMPARE(tableRows(r.returned()).size(), 0);
        r = callMethod(port(), QStringLiteral("CariAra"), {sessionJson(0, 2), evil});
        QCOMPARE(r.status, 200);
        QCOMPARE(tableRows(r.returned()).size(), 0);
        // A megabyte of short words is cut to a usable search, not turned into a huge query.
        r = callMethod(port(), QStringLiteral("StokAraGetir"), {QStringLiteral("A B %_ ").repeated(150000), sessionJson(1, 3)});
        QCOMPARE(r.status, 200);
        r = callMethod(port(), QStringLiteral("EchoString"), {evil});
        QCOMPARE(r.returned().toString(), evil);
        // Run after the hostile searches: finding exactly one row for a known code shows the stok
        // table is still present and searchable.
        r = callMethod(port(), QStringLiteral("StokAraGetir"), {QStringLiteral("DRF-100000"), sessionJson(1, 3)});
        QCOMPARE(tableRows(r.returned()).size(), 1);
    }

    // Each body is a single EchoString argument, large enough that it must be refused.
    void oversizedBodies_refusedWhileServing()
    {
        // Shifting by 20 multiplies by 1,048,576, so the two sizes are 9,437,184 and 52,428,800
        // bytes.
        for (const qsizetype size : {qsizetype(9) << 20, qsizetype(50) << 20}) {
            QByteArray body = "{\"_parameters\":[\"";
            body += QByteArray(size, 'A');
            body += "\"]}";
            const RawReply r = rawPost(port(), QStringLiteral("EchoString"), body);
            // The server answers 413 before reading the body; a client still sending may see the
            // connection closed instead. Either way nothing is echoed.
            if (r.status != 0) {
                // Checked only when some status came back, since a status of 0 is also accepted
                // here.
                QCOMPARE(r.status, 413);
                QVERIFY2(r.error().contains(u"too large"), r.body.constData());
            }
            expectAlive();
        }
    }

    // Each demo account's workstation is looked up with no password. The expected fields are
    // derived from the account itself: the active flag is 0 only for PASIF, the version is 4 only
    // for GUNCELLE and 3 otherwise.
    void signIn_byWorkstation()
    {
        for (const auto &a : demoAccounts()) {
            const RawReply r = callMethod(port(), QStringLiteral("BuyukGetir"), {QString::fromLatin1(a.workstation)});
            QCOMPARE(r.status, 200);
            const QJsonObject f = r.returned().toObject().value(QStringLiteral("fields")).toObject();
            QCOMPARE(f.value(QStringLiteral("FVarmi")).toBool(), true);
            QCOMPARE(f.value(QStringLiteral("FADI")).toString(), QString::fromLatin1(a.user));
            QCOMPARE(f.value(QStringLiteral("FSIFRE")).toString(), QString());   // passwords are never handed out
            QCOMPARE(f.value(QStringLiteral("FMusteriTipi")).toInt(), a.customerType);
            QCOMPARE(f.value(QStringLiteral("FAKTIF")).toInt(), QByteArray(a.user) == "PASIF" ? 0 : 1);
            QCOMPARE(f.value(QStringLiteral("FVersion")).toInt(), QByteArray(a.user) == "GUNCELLE" ? 4 : 3);
            // Compares two booleans, so a customer number must be present exactly when the
            // customer type is 3 or more. For example, type 2 must have none and type 4 must have
            // one.
            QCOMPARE(f.value(QStringLiteral("FCARINO")).toInt() > 0, a.customerType >= 3);
        }
        // An unknown station is not an error: the record says it does not exist, still carries
        // version 3 and echoes back the station id.
        const RawReply r = callMethod(port(), QStringLiteral("BuyukGetir"), {QStringLiteral("NO-SUCH-STATION")});
        const QJsonObject f = r.returned().toObject().value(QStringLiteral("fields")).toObject();
        QCOMPARE(f.value(QStringLiteral("FVarmi")).toBool(), false);
        QCOMPARE(f.value(QStringLiteral("FVersion")).toInt(), 3);
        QCOMPARE(f.value(QStringLiteral("FBILGISAYARID")).toString(), QStringLiteral("NO-SUCH-STATION"));
    }

    // Runs the server binary as a separate process on the same database file the live server uses.
    // The live server must then see the new workstation with no restart.
    void registerWorkstation_letsItSignIn()
    {
        // Returns the process exit code. This test expects 1 for an unknown account and 0 on
        // success.
        auto run = [&](const QString &account) {
            QProcess p;
            p.start(QStringLiteral(TELMORA_SERVER_BIN), {QStringLiteral("--db"), m_server.databasePath(),
                                                         QStringLiteral("--register-workstation"), QStringLiteral("TEST-WS-1"),
                                                         QStringLiteral("--account"), account});
            p.waitForFinished(60000);
            return p.exitCode();
        };
        // The refused registration must leave nothing behind for the station.
        QCOMPARE(run(QStringLiteral("NOBODY")), 1);
        QCOMPARE(callMethod(port(), QStringLiteral("BuyukGetir"), {QStringLiteral("TEST-WS-1")}).returned().toObject()
                     .value(QStringLiteral("fields")).toObject().value(QStringLiteral("FVarmi")).toBool(), false);
        QCOMPARE(run(QStringLiteral("SATICI")), 0);
        const QJsonObject f = callMethod(port(), QStringLiteral("BuyukGetir"), {QStringLiteral("TEST-WS-1")}).returned().toObject()
                                  .value(QStringLiteral("fields")).toObject();
        QCOMPARE(f.value(QStringLiteral("FVarmi")).toBool(), true);
        QCOMPARE(f.value(QStringLiteral("FADI")).toString(), QStringLiteral("SATICI"));
        // The registered station must now lead to a working sign-in with that account's password,
        // not just to a lookup.
        QVERIFY(!signInToken(port(), QStringLiteral("TEST-WS-1"), QStringLiteral("SATICI"), QStringLiteral("SATICI1")).isEmpty());
    }

    // The first campaign item offered to customer 1 (type 3) is searched by its barcode. The
    // result must carry all 25 listed columns. Its row is flagged K = 1, and both the gross and
    // the net price equal the campaign price.
    void stockSearch_carriesTheCustomersPrices()
    {
        const QJsonValue campaigns = callMethod(port(), QStringLiteral("KampanyaliVer2"), {1, 3}).returned();
        const QList<QJsonObject> camp = tableRows(campaigns);
        QVERIFY(!camp.isEmpty());
        const QString code = camp.first().value(QStringLiteral("BARKOD")).toString();

        const QJsonValue table = callMethod(port(), QStringLiteral("StokAraGetir"), {code, sessionJson(1, 3)}).returned();
        const QStringList cols = tableColumns(table);
        for (const char *c : {"STOK_STOKNO", "BARKOD", "ADI", "MARKA", "FINISHKOD", "MODEL", "KDV", "FIYAT", "NETFIYAT",
                              "KDVDAHIL", "LISTEFIYAT1", "KAMPFIYAT", "INDIRIMYAZI", "K", "IND1", "IND2", "IND3", "IND4",
                              "DURUM", "RESIM", "Y", "OEM1", "KALAN", "ALINANSIPARIS", "VERILENSIPARIS"})
            QVERIFY2(cols.contains(QString::fromLatin1(c)), c);
        const QJsonObject row = tableRows(table).first();
        QCOMPARE(row.value(QStringLiteral("K")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("FIYAT")).toDouble(), row.value(QStringLiteral("KAMPFIYAT")).toDouble());
        QCOMPARE(row.value(QStringLiteral("NETFIYAT")).toDouble(), row.value(QStringLiteral("KAMPFIYAT")).toDouble());

        // A dealer account (type 4) gets no campaign price and no campaign list.
        const QString bayi = signInToken(port(), QStringLiteral("DEMO-BAYI"), QStringLiteral("BAYI"), QStringLiteral("BAYI1"));
        // Runs under the dealer's own token, with a session for customer 2 of type 4.
        const QJsonObject dealer =
            tableRows(callMethodAs(port(), bayi, QStringLiteral("StokAraGetir"), {code, sessionJson(2, 4)}).returned()).first();
        QCOMPARE(dealer.value(QStringLiteral("K")).toInt(), 0);
        QCOMPARE(dealer.value(QStringLiteral("FIYAT")).toDouble(), dealer.value(QStringLiteral("LISTEFIYAT1")).toDouble());
        // The net price must be below the list price unless the first discount rate is 0.
        QVERIFY(dealer.value(QStringLiteral("NETFIYAT")).toDouble() < dealer.value(QStringLiteral("FIYAT")).toDouble()
                || dealer.value(QStringLiteral("IND1")).toDouble() == 0);
        QCOMPARE(tableRows(callMethod(port(), QStringLiteral("KampanyaliVer2"), {1, 4}).returned()).size(), 0);
    }

    // Customer 10 fills a basket, deselects one line, changes another and places the order. The
    // order must hold only the selected lines, and the unselected line must stay in the basket.
    void basketToOrder_takesExactlyTheSelectedLines()
    {
        const int carino = 10;
        const QJsonObject s = sessionJson(carino, 3, 3);
        QVERIFY(basket(carino).isEmpty());
        // Recorded so later checks count only orders placed by this test.
        const int ordersBefore = int(tableRows(callMethod(port(), QStringLiteral("OncekiSiparisler"), {carino}).returned()).size());
        // The 14 values follow the SepetEkle2 layout used in the hostile rows. The eighth is the
        // unit price the client claims, 1.0. The call returns 1 when a line is added or raised and
        // 0 otherwise.
        auto add = [&](int stokno, double qty) {
            return callMethod(port(), QStringLiteral("SepetEkle2"),
                              {s, carino, stokno, QString(), QString(), qty, 20, 1.0, 0, 3, 0, 0, 0, 0}).returned().toInt();
        };
        QCOMPARE(add(101, 2), 1);
        QCOMPARE(add(202, 1), 1);
        QCOMPARE(add(303, 5), 1);
        QCOMPARE(add(101, 3), 1);         // the same stock again raises its line
        QCOMPARE(add(99999999, 1), 0);    // no such stock: nothing added
        QList<QJsonObject> lines = basket(carino);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].value(QStringLiteral("STOKNO")).toInt(), 101);
        QCOMPARE(lines[0].value(QStringLiteral("MIKTAR")).toDouble(), 5.0);
        // The server's own price, not the 1.0 the request claimed.
        const QJsonObject stock = tableRows(callMethod(port(), QStringLiteral("StokAraGetir"),
                                                       {lines[0].value(QStringLiteral("BARKOD")).toString(), s}).returned()).first();
        // The line's gross and net unit prices must equal those a stock search gives the same
        // session.
        QCOMPARE(lines[0].value(QStringLiteral("BIRIMFIYAT")).toDouble(), stock.value(QStringLiteral("FIYAT")).toDouble());
        QCOMPARE(lines[0].value(QStringLiteral("NETBIRIMFIYAT")).toDouble(), stock.value(QStringLiteral("NETFIYAT")).toDouble());
        for (const QJsonObject &l : lines)
            QCOMPARE(l.value(QStringLiteral("SEC")).toInt(), 1);

        // The second line (stock 202) is deselected and must be what remains after the order.
        const int kept = lines[1].value(QStringLiteral("SIRANO")).toInt();
        QCOMPARE(callMethod(port(), QStringLiteral("SepetSecimGuncelle"), {kept, 0}).status, 200);
        // SepetGuncelle2 is given the third line's SIRANO in its eleventh value and sets that
        // line's quantity to 7. Together with the first line's 5, the order total becomes 5 + 7 =
        // 12.
        QCOMPARE(callMethod(port(), QStringLiteral("SepetGuncelle2"),
                            {s, carino, 0, QString(), QString(), 7.0, 20, 0, 0, 3, lines[2].value(QStringLiteral("SIRANO")).toInt(), 0, 0, 0})
                     .returned().toInt(), 1);
        // Another customer's session cannot delete this basket's lines.
        QCOMPARE(callMethod(port(), QStringLiteral("SepetSatirSil"), {sessionJson(11, 3), kept, QStringLiteral("x")}).returned().toInt(), 0);

        // Places the order with a delivery option, a cargo type, a note holding a line break and
        // Turkish letters, and a cargo firm. The result is true on success.
        auto order = [&](int teslim, int kargo, int firm) {
            return callMethod(port(), QStringLiteral("SiparisKaydet"),
                              {s, carino, teslim, kargo, QStringLiteral("Not: satır 1\nsatır 2"), 3, firm}).returned().toBool();
        };
        QCOMPARE(order(2, 1, 6), false);  // firm 6 is not of cargo type 1
        QCOMPARE(order(99, 1, 1), false); // no such delivery option
        // The two refused attempts must leave all three lines in place.
        QCOMPARE(basket(carino).size(), 3);
        QCOMPARE(order(2, 3, 6), true);

        lines = basket(carino);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].value(QStringLiteral("SIRANO")).toInt(), kept);
        // The first row is taken to be the order just placed.
        const QList<QJsonObject> orders = tableRows(callMethod(port(), QStringLiteral("OncekiSiparisler"), {carino}).returned());
        QCOMPARE(orders.size(), ordersBefore + 1);
        const int idno = orders.first().value(QStringLiteral("IDNO")).toInt();
        QCOMPARE(orders.first().value(QStringLiteral("VERENINNOTU")).toString(), QStringLiteral("Not: satır 1\nsatır 2"));
        QCOMPARE(orders.first().value(QStringLiteral("KARGOADI")).toString(), QStringLiteral("MARMARA AMBARI"));
        const QList<QJsonObject> detail = tableRows(callMethod(port(), QStringLiteral("SiparisAyrintisi2"), {carino, idno}).returned());
        QCOMPARE(detail.size(), 2);
        // Only the two selected lines arrive, with 5 and 7 units.
        QCOMPARE(detail[0].value(QStringLiteral("MIKTAR")).toDouble() + detail[1].value(QStringLiteral("MIKTAR")).toDouble(), 12.0);
        // KALAN equals MIKTAR because nothing of the new order has been delivered yet.
        for (const QJsonObject &d : detail)
            QCOMPARE(d.value(QStringLiteral("KALAN")).toDouble(), d.value(QStringLiteral("MIKTAR")).toDouble());
        const QJsonObject dip = callMethod(port(), QStringLiteral("SiparisAytintisiDip"), {0, idno}).returned().toObject()
                                    .value(QStringLiteral("fields")).toObject();
        QCOMPARE(dip.value(QStringLiteral("FDurumu")).toString(), QStringLiteral("Alındı"));
        QCOMPARE(dip.value(QStringLiteral("FKargoCinsi")).toString(), QStringLiteral("Ambar"));

        // Nothing selected: refused, nothing recorded.
        QCOMPARE(callMethod(port(), QStringLiteral("SepetSecimGuncelle"), {kept, 0}).status, 200);
        // The kept line is deselected, so the basket holds one line with none selected: the order
        // is refused and the count stays at ordersBefore + 1.
        QCOMPARE(order(2, 3, 6), false);
        QCOMPARE(tableRows(callMethod(port(), QStringLiteral("OncekiSiparisler"), {carino}).returned()).size(), ordersBefore + 1);
    }

    // An earlier order back into the basket: one call, today's prices, a stock already in the
    // basket raised, a stock out of stock named and left out; another customer's order gives nothing.
    void reorder_putsTheLinesBackOnce()
    {
        // Customer 12 orders stocks 111, 222 and 333 in quantities 2, 3 and 4, so the basket is
        // empty again. Stock 333 is then made unavailable, and one unit of 111 is put back before
        // reordering.
        const int carino = 12;
        const QJsonObject s = sessionJson(carino, 3, 3);
        QVERIFY(basket(carino).isEmpty());
        const int stocks[] = {111, 222, 333};
        const double qty[] = {2, 3, 4};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(callMethod(port(), QStringLiteral("SepetEkle2"),
                                {s, carino, stocks[i], QString(), QString(), qty[i], 20, 1.0, 0, 3, 0, 0, 0, 0}).returned().toInt(), 1);
        QCOMPARE(callMethod(port(), QStringLiteral("SiparisKaydet"), {s, carino, 2, 3, QString(), 3, 6}).returned().toBool(), true);
        const int idno = tableRows(callMethod(port(), QStringLiteral("OncekiSiparisler"), {carino}).returned()).first()
                             .value(QStringLiteral("IDNO")).toInt();
        // Placing the order emptied the basket, since new lines start selected.
        QVERIFY(basket(carino).isEmpty());

        QString outCode;
        {
            // Writes straight to the server's database file. The braces end the Statement and
            // Database objects before the server is called again.
            telmora::server::Database db(m_server.databasePath());
            telmora::server::Statement st(db, "UPDATE stok SET durum = 0 WHERE stokno = 333");
            st.run();
            telmora::server::Statement code(db, "SELECT kod FROM stok WHERE stokno = 333");
            QVERIFY(code.step());
            outCode = code.text(0);
        }
        // Stock 111 is in the basket already.
        QCOMPARE(callMethod(port(), QStringLiteral("SepetEkle2"),
                            {s, carino, 111, QString(), QString(), 1.0, 20, 1.0, 0, 3, 0, 0, 0, 0}).returned().toInt(), 1);

        // Someone else's order: nothing added, nothing named.
        const QJsonArray other = callMethod(port(), QStringLiteral("SiparisiTekrarla"), {sessionJson(13, 3), idno, QJsonValue()}).result();
        QCOMPARE(other.last().toInt(), 0);
        QCOMPARE(other.at(2).toString(), QString());
        QVERIFY(basket(13).isEmpty());

        const QJsonArray r = callMethod(port(), QStringLiteral("SiparisiTekrarla"), {s, idno, QJsonValue()}).result();
        // Two lines are added, 111 and 222, because 333 now has durum 0.
        QCOMPARE(r.last().toInt(), 2);
        // Skipped stocks are separated by CRLF. The single entry starts with the stock's code and
        // " - ", and ends with the out-of-stock note.
        const QStringList skipped = r.at(2).toString().split(QStringLiteral("\r\n"));
        QCOMPARE(skipped.size(), 1);
        QVERIFY2(skipped.first().startsWith(outCode + QStringLiteral(" - ")) && skipped.first().endsWith(QStringLiteral("(stokta yok)")),
                 qPrintable(skipped.first()));

        const QList<QJsonObject> lines = basket(carino);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].value(QStringLiteral("STOKNO")).toInt(), 111);
        // 1 unit already in the basket plus 2 from the order gives 3: the existing line is raised,
        // not duplicated.
        QCOMPARE(lines[0].value(QStringLiteral("MIKTAR")).toDouble(), 3.0);
        QCOMPARE(lines[1].value(QStringLiteral("STOKNO")).toInt(), 222);
        QCOMPARE(lines[1].value(QStringLiteral("MIKTAR")).toDouble(), 3.0);
        const QJsonObject stock = tableRows(callMethod(port(), QStringLiteral("StokAraGetir"),
                                                       {lines[1].value(QStringLiteral("BARKOD")).toString(), s}).returned()).first();
        // The reordered line carries the net price a search gives now, not the price stored with
        // the earlier order.
        QCOMPARE(lines[1].value(QStringLiteral("NETBIRIMFIYAT")).toDouble(), stock.value(QStringLiteral("NETFIYAT")).toDouble());
        // Leaves customer 12's basket empty again.
        QCOMPARE(callMethod(port(), QStringLiteral("SepetHepsiniSil"), {s}).status, 200);
    }

    // Every customer of a demo account has an order of today and a partly delivered one.
    void demoCustomers_haveRecentOrdersAndBalances()
    {
        // TARIH holds a day number with the time as a fraction. Taking the floor of both sides
        // matches any time of the same day.
        const double today = std::floor(telmora::server::dayNumberNow());
        for (int carino = 1; carino <= 4; ++carino) {
            bool ofToday = false;
            for (const QJsonObject &row : tableRows(callMethod(port(), QStringLiteral("OncekiSiparisler"), {carino}).returned()))
                ofToday = ofToday || std::floor(row.value(QStringLiteral("TARIH")).toDouble()) == today;
            QVERIFY2(ofToday, qPrintable(QString::number(carino)));
            bool partly = false;
            // A balance row counts as partly delivered only when something has been delivered and
            // something is still outstanding.
            for (const QJsonObject &row : tableRows(callMethod(port(), QStringLiteral("BakiyelerVer2"), {carino}).returned()))
                partly = partly || (row.value(QStringLiteral("TESLIMEDILEN")).toDouble() > 0 && row.value(QStringLiteral("KALAN")).toDouble() > 0);
            QVERIFY2(partly, qPrintable(QString::number(carino)));
        }
    }

    void documents_areRealPdfWithTurkishText()
    {
        // A virtual-POS collection of customer 1 from its statement.
        int posNo = 0;
        // Walks customer 1's statement until a collection row maps to a positive virtual-POS
        // number.
        for (const QJsonObject &row : tableRows(callMethod(port(), QStringLiteral("CariEkstreVer"), {1}).returned())) {
            if (row.value(QStringLiteral("TURADI")).toString() != u"Tahsilat")
                continue;
            posNo = callMethod(port(), QStringLiteral("SanalposSiranoVer"), {row.value(QStringLiteral("IDNO")).toInt()}).returned().toInt();
            if (posNo > 0)
                break;
        }
        QVERIFY(posNo > 0);
        // A method, its arguments, and a heading that must appear in the PDF's extracted text.
        struct Doc {
            QString method;
            QJsonArray args;
            QString expected;
        };
        const Doc docs[] = {
            {QStringLiteral("SAnalPosPdfVer"), {posNo, QJsonValue()}, QStringLiteral("Sanal POS Ödeme Makbuzu")},
            {QStringLiteral("RaporGetir"), {6, 6, 1, 0, QStringLiteral("."), 46000.0, 46000.0, QJsonValue()},
             QStringLiteral("Cari Toplu Alacak Vadeleri")},
            {QStringLiteral("RaporGetir"), {6, 6, 1, 1, QStringLiteral("AHMET YILMAZ"), 46000.0, 46000.0, QJsonValue()},
             QStringLiteral("Cari Özeti")},
            {QStringLiteral("RaporGetir"), {7, 7, 1, 1, QStringLiteral("AHMET YILMAZ"), 40000.0, 60000.0, QJsonValue()},
             QStringLiteral("Cari Alış Satış Tablosu")},
        };
        for (const Doc &d : docs) {
            const RawReply r = callMethod(port(), d.method, d.args);
            QCOMPARE(r.status, 200);
            const QJsonArray result = r.result();
            const QJsonObject stream = result.last().toObject();
            const QByteArray pdf = QByteArray::fromBase64(stream.value(QStringLiteral("data")).toString().toLatin1());
            // Each result ends with a stream object whose data member is base64. The byte count
            // sits at position 7 for RaporGetir and at position 1 for SAnalPosPdfVer, and it must
            // equal the decoded size.
            const int sizeOrdinal = d.method == u"RaporGetir" ? 7 : 1;
            QCOMPARE(qint64(pdf.size()), qint64(result.at(sizeOrdinal).toDouble()));
            QVERIFY(pdf.startsWith("%PDF"));
            QProcess p;
            // Needs pdftotext on the PATH. With "-" for both input and output, it reads the PDF
            // from stdin and writes text to stdout. The expected headings contain Turkish letters,
            // so they must survive into the extracted text.
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-"), QStringLiteral("-")});
            QVERIFY(p.waitForStarted());
            p.write(pdf);
            p.closeWriteChannel();
            // Uses the default 30-second wait from QProcess.
            QVERIFY(p.waitForFinished());
            const QString text = QString::fromUtf8(p.readAllStandardOutput());
            QVERIFY2(text.contains(d.expected), qPrintable(text.left(400)));
        }
        // No such receipt: an empty stream with size 0.
        const RawReply none = callMethod(port(), QStringLiteral("SAnalPosPdfVer"), {987654, QJsonValue()});
        // Position 1 is the size, as in the loop above.
        QCOMPARE(none.result().at(1).toInt(), 0);
    }

    // A customer or order number below 1 names nothing: an empty table with the usual columns, never
    // another customer's rows or every customer's.
    void numbersBelowOne_answerNothing_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonArray>("known");
        QTest::addColumn<QJsonArray>("none");
        // The highest order number of customer 1, and the number of the last sales invoice in its
        // statement, are used as real records. A query keyed only on the other argument would
        // still find rows for them.
        int order = 0;
        for (const QJsonObject &row : tableRows(callMethod(port(), QStringLiteral("OncekiSiparisler"), {1}).returned()))
            order = std::max(order, row.value(QStringLiteral("IDNO")).toInt());
        int invoice = 0;
        for (const QJsonObject &row : tableRows(callMethod(port(), QStringLiteral("CariEkstreVer"), {1}).returned()))
            if (row.value(QStringLiteral("TURADI")).toString() == u"Satış Faturası")
                invoice = row.value(QStringLiteral("IDNO")).toInt();
        // Without these, the rows below would be built around records that do not exist.
        QVERIFY(order > 0);
        QVERIFY(invoice > 0);
        // Twenty rows in all: five customer-keyed methods times two bad numbers, two order-detail
        // methods times four cases, and two invoice rows.
        for (const char *m : {"BakiyelerVer", "BakiyelerVer2", "OncekiSiparisler", "OncekiSiparisler2", "Oncekiler"}) {
            for (int carino : {0, -1})
                QTest::addRow("%s(%d)", m, carino) << QString::fromLatin1(m) << QJsonArray{1} << QJsonArray{carino};
        }
        for (const char *m : {"SiparisAyrintisi", "SiparisAyrintisi2"}) {
            for (int idno : {0, -1})
                QTest::addRow("%s(1, %d)", m, idno) << QString::fromLatin1(m) << QJsonArray{1, order} << QJsonArray{1, idno};
            for (int carino : {0, -1})
                QTest::addRow("%s(%d, order)", m, carino) << QString::fromLatin1(m) << QJsonArray{1, order} << QJsonArray{carino, order};
        }
        for (int carino : {0, -1})
            QTest::addRow("FaturaGetir(%d, invoice)", carino) << QStringLiteral("FaturaGetir") << QJsonArray{1, invoice}
                                                              << QJsonArray{carino, invoice};
    }
    // The known call must return rows, so that an empty answer to the bad call means something.
    // The bad call must keep exactly the same columns and return no rows.
    void numbersBelowOne_answerNothing()
    {
        QFETCH(QString, method);
        QFETCH(QJsonArray, known);
        QFETCH(QJsonArray, none);
        const RawReply some = callMethod(port(), method, known);
        QCOMPARE(some.status, 200);
        QVERIFY(!tableRows(some.returned()).isEmpty());
        const RawReply r = callMethod(port(), method, none);
        QCOMPARE(r.status, 200);
        QCOMPARE(tableColumns(r.returned()), tableColumns(some.returned()));
        QCOMPARE(tableRows(r.returned()).size(), 0);
    }

    // The outstanding balance among the counters belongs to the customer asked for; without one it is 0.
    void counters_withoutCustomer_haveNoBalance()
    {
        const int bakiye = 5; // out parameter ordinal of BalonGetir2
        // The first value is the customer number; the six nulls fill the out parameters the result
        // array returns in order.
        const QJsonArray own = callMethod(port(), QStringLiteral("BalonGetir2"), {1, QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue()}).result();
        QVERIFY(own.at(bakiye).toInt() > 0);
        const QJsonArray none = callMethod(port(), QStringLiteral("BalonGetir2"), {0, QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue()}).result();
        QCOMPARE(none.at(bakiye).toInt(), 0);

        // Returns -1 when no row comes back, so a missing counters row cannot pass for a zero
        // balance.
        auto balance = [&](const QJsonObject &session) {
            const QList<QJsonObject> rows = tableRows(callMethod(port(), QStringLiteral("BalonGetir"), {session}).returned());
            return rows.isEmpty() ? -1.0 : rows.first().value(QStringLiteral("BAKIYE")).toDouble();
        };
        QVERIFY(balance(sessionJson(1, 3)) > 0);
        QCOMPARE(balance(sessionJson(0, 2)), 0.0);
    }

    // Each row lists only the columns a window relies on. Extra columns are allowed, because the
    // test checks for containment rather than equality.
    void windowTables_carryTheirColumns_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonArray>("args");
        QTest::addColumn<QStringList>("columns");
        const QJsonObject s = sessionJson(1, 2, 1);
        QTest::newRow("basket") << QStringLiteral("SepetVer2") << QJsonArray{1}
            << QStringList{QStringLiteral("SIRANO"), QStringLiteral("SEC"), QStringLiteral("TUTAR"), QStringLiteral("INDIRIMTUTAR"), QStringLiteral("BARKOD"), QStringLiteral("STOKADI"), QStringLiteral("STOKNO"), QStringLiteral("MARKA"), QStringLiteral("FINISHKOD"), QStringLiteral("MODEL"), QStringLiteral("KDV"), QStringLiteral("BIRIMFIYAT"), QStringLiteral("NETBIRIMFIYAT"), QStringLiteral("MIKTAR"), QStringLiteral("INDIRIMORANI1"), QStringLiteral("INDIRIMORANI4"), QStringLiteral("VERGITUTARI"), QStringLiteral("NETTUTAR"), QStringLiteral("VEREN")};
        QTest::newRow("previous orders") << QStringLiteral("OncekiSiparisler") << QJsonArray{1}
            << QStringList{QStringLiteral("IDNO"), QStringLiteral("TARIH"), QStringLiteral("KARGO"), QStringLiteral("TESLIM"), QStringLiteral("VEREN"), QStringLiteral("VERGI"), QStringLiteral("NETTUTAR"), QStringLiteral("TUTAR"), QStringLiteral("DURUM"), QStringLiteral("KARGOADI"), QStringLiteral("VERENINNOTU"), QStringLiteral("ALANNOTU")};
        QTest::newRow("balances") << QStringLiteral("BakiyelerVer2") << QJsonArray{1}
            << QStringList{QStringLiteral("SIRANO"), QStringLiteral("STOKHAR_NO"), QStringLiteral("IDNO"), QStringLiteral("STOK_STOKNO"), QStringLiteral("MIKTAR"), QStringLiteral("KALAN"), QStringLiteral("TESLIMEDILEN"), QStringLiteral("ELDEKI"), QStringLiteral("ILKFIYAT"), QStringLiteral("ACIKLAMA")};
        QTest::newRow("statement") << QStringLiteral("CariEkstreVer") << QJsonArray{1}
            << QStringList{QStringLiteral("TARIH"), QStringLiteral("TURADI"), QStringLiteral("EVRAK"), QStringLiteral("BORC"), QStringLiteral("ALACAK"), QStringLiteral("KUR"), QStringLiteral("BAKIYE"), QStringLiteral("D"), QStringLiteral("IDNO"), QStringLiteral("ACIKLAMA")};
        QTest::newRow("invoice totals") << QStringLiteral("FaturaAltGetir") << QJsonArray{1}
            << QStringList{QStringLiteral("TOPLAM"), QStringLiteral("TOPLAMINDIRIM"), QStringLiteral("MATRAH"), QStringLiteral("KDVTUTAR"), QStringLiteral("KDVDAHIL")};
        QTest::newRow("desk") << QStringLiteral("CariAra") << QJsonArray{s, QString()}
            << QStringList{QStringLiteral("CARINO"), QStringLiteral("CARIKOD"), QStringLiteral("CARIADI"), QStringLiteral("SATICISI"), QStringLiteral("TLBAKIYE"), QStringLiteral("DURUM"), QStringLiteral("SEPET"), QStringLiteral("ALINDI"), QStringLiteral("PARCALIHAZIRLANDI"), QStringLiteral("VADE")};
        QTest::newRow("desk status list") << QStringLiteral("CariSepetVer") << QJsonArray{s, 1}
            << QStringList{QStringLiteral("CARINO"), QStringLiteral("GSM"), QStringLiteral("SEPET"), QStringLiteral("YETKILI"), QStringLiteral("EMAIL")};
        QTest::newRow("counters") << QStringLiteral("BalonGetir") << QJsonArray{s} << QStringList{QStringLiteral("SEPET"), QStringLiteral("YENI"), QStringLiteral("KAMPANYA"), QStringLiteral("DUYURU"), QStringLiteral("BAKIYE")};
        QTest::newRow("received orders") << QStringLiteral("RaporAlinanSiparisler") << QJsonArray{s, 0.0, 100000.0}
            << QStringList{QStringLiteral("SATICIADI"), QStringLiteral("IDNO"), QStringLiteral("CARINO"), QStringLiteral("TARIH"), QStringLiteral("KARGO"), QStringLiteral("VERGI"), QStringLiteral("NETTUTAR"), QStringLiteral("TUTAR")};
        QTest::newRow("cargo firms") << QStringLiteral("KargolarVer") << QJsonArray{1} << QStringList{QStringLiteral("ADI"), QStringLiteral("UYARI"), QStringLiteral("SIRANO")};
    }
    void windowTables_carryTheirColumns()
    {
        QFETCH(QString, method);
        QFETCH(QJsonArray, args);
        QFETCH(QStringList, columns);
        const RawReply r = callMethod(port(), method, args);
        QCOMPARE(r.status, 200);
        const QStringList got = tableColumns(r.returned());
        for (const QString &c : columns)
            QVERIFY2(got.contains(c), qPrintable(c));
        // Every table must also return at least one row, so each query depends on the demo data
        // for customer 1 and the session built above.
        QVERIFY(!tableRows(r.returned()).isEmpty());
    }
};

// QTEST_MAIN creates the application object and runs the private slots in declaration order. The
// order matters, because later slots see data written by earlier ones. The .moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestMethodServer)
#include "tst_methodserver.moc"
