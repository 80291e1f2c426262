// The write paths through the dispatcher in this process, on a small fixture: how many round trips
// each call costs the database (PostgreSQL: requests over the network; SQLite: statements run),
// balances changed from several threads at once, the quick order's merging and all-or-nothing.

#include "support/rawcall.h"

#include "common/testdatabase.h"
#include "server/database.h"
#include "server/dispatcher.h"
#include "server/sessions.h"
#include "server/storage.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace telmora::server;

namespace {

// Shared fixture, run into every fresh database by init and into the replica copy. Customer 1
// gives a 10 % discount against stock 1's own 5; stock 4 has durum 0 and stock 5 a list price of
// 0. Order 1 holds open lines for stocks 1 and 3. The two UPDATEs set each stock's alinansiparis
// equal to its line's kalan (10 and 4), so the received totals start matching the open quantities.
const char kFixture[] =
    "INSERT INTO satici (saticino, adi) VALUES (1, 'SATICI');"
    "INSERT INTO cari (carino, carikod, cariadi, indirim, saticino) VALUES (1, 'C1', 'CARI BIR', 10, 1), (2, 'C2', 'CARI IKI', 0, 1);"
    "INSERT INTO kullanici (sirano, adi, sifre, musteritipi, carino) VALUES (1, 'MUSTERI', 'x', 3, 1), (2, 'YONETICI', 'x', 2, 0);"
    "INSERT INTO stok (stokno, kod, adi, listefiyat, isk1, durum) VALUES (1, 'K1', 'FREN BALATASI', 100, 5, 1), "
    "(2, 'K2', 'DEBRIYAJ SETI', 250, 0, 1), (3, 'K3', 'YAG FILTRESI', 40, 0, 1), (4, 'K4', 'SILECEK', 30, 0, 0), "
    "(5, 'K5', 'ESKI PARCA', 0, 0, 1);"
    "INSERT INTO stok_kod (anahtar, stokno) VALUES ('K1', 1), ('K2', 2), ('K3', 3), ('K4', 4), ('K5', 5);"
    "INSERT INTO teslim (id, adi) VALUES (1, 'ADRESE');"
    "INSERT INTO kargotur (id, adi) VALUES (1, 'ALICI ODEMELI');"
    "INSERT INTO kargofirma (sirano, kargotur, adi) VALUES (1, 1, 'FIRMA');"
    "INSERT INTO siparis (idno, carino, tarih, teslimid, kargoid, kargofirma) VALUES (1, 1, 45000, 1, 1, 1);"
    "INSERT INTO siparissatir (sirano, idno, carino, stokno, miktar, kalan, birimfiyat, ilkfiyat, kdv, tarih) "
    "VALUES (1, 1, 1, 1, 10, 10, 100, 100, 20, 45000), (2, 1, 1, 3, 4, 4, 40, 40, 20, 45000);"
    "UPDATE stok SET alinansiparis = 10 WHERE stokno = 1;"
    "UPDATE stok SET alinansiparis = 4 WHERE stokno = 3;";

QByteArray body(const QJsonArray &params)
{
    // Wraps the positional parameters as {"_parameters": [...]} in compact JSON, the request body
    // that Dispatcher::call takes as a std::string.
    return QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), params}}).toJson(QJsonDocument::Compact);
}

} // namespace

class TestWritePaths : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // These three are built in this order on the same Storage, and are released in the reverse
    // order in init and cleanupTestCase, so none outlives the storage it was given.
    std::unique_ptr<Storage> m_storage;
    std::unique_ptr<Sessions> m_sessions;
    std::unique_ptr<Dispatcher> m_dispatcher;
    // Tokens from Sessions::open: user 1 (the customer account, carino 1) on WS1, and user 2 on
    // WS2.
    QString m_customer, m_senior;
    // Numbers the database files, so each test writes to a file no earlier test has touched.
    int m_databases = 0;

    Dispatcher::Reply call(const QString &token, const char *method, const QJsonArray &params)
    {
        return m_dispatcher->call(method, body(params).toStdString(), token);
    }
    QJsonValue returned(const Dispatcher::Reply &r)
    {
        // Non-JSON bodies or bodies without a "result" array give an empty array here and so an
        // undefined value below. Write methods put their status flag last; the quick order's
        // refusals put their message just before it.
        const QJsonArray a = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("result")).toArray();
        return a.isEmpty() ? QJsonValue() : a.last();
    }
    // Reads through db(), the primary connection, never readDb(), which lets the replica test tell
    // the two apart.
    qint64 one(const char *sql) { return queryInt(m_storage->db(), sql, -1); }
    double real(const char *sql)
    {
        Statement st(m_storage->db(), sql);
        // -1 stands for "no row", since none of the checked quantities is negative.
        return st.step() ? st.real(0) : -1;
    }

private Q_SLOTS:
    void init()
    {
        m_dispatcher.reset();
        m_sessions.reset();
        m_storage.reset();
        // ++m_databases gives the first test yazma1.db, the second yazma2.db, and so on.
        m_storage = std::make_unique<Storage>(testDatabase(m_dir.filePath(QStringLiteral("yazma%1.db").arg(++m_databases))));
        m_storage->db().execScript(kFixture);
        m_sessions = std::make_unique<Sessions>(*m_storage);
        m_dispatcher = std::make_unique<Dispatcher>(*m_storage, *m_sessions);
        m_customer = m_sessions->open(1, QStringLiteral("WS1"));
        m_senior = m_sessions->open(2, QStringLiteral("WS2"));
    }
    void cleanupTestCase()
    {
        m_dispatcher.reset();
        m_sessions.reset();
        m_storage.reset();
    }

    // Every call is made once to prepare its statements, then counted on its second run.
    void eachCall_fewRoundTrips()
    {
        const QJsonObject s = sessionJson(1, 3, 1);
        // Reads the storage's round-trip counter before and after one call. The difference is what
        // that call alone cost; the reply's status is passed out when asked for.
        auto trips = [&](const QString &token, const char *method, const QJsonArray &params, int *status = nullptr) {
            const quint64 before = m_storage->db().roundTrips();
            const Dispatcher::Reply r = call(token, method, params);
            if (status)
                *status = r.status;
            return m_storage->db().roundTrips() - before;
        };
        // If the counted second run is not answered with 200, the result is 999, so the bound
        // check fails rather than passing on a cheap error.
        auto twice = [&](const QString &token, const char *method, const QJsonArray &params) {
            int status = 0;
            trips(token, method, params, &status);
            const quint64 n = trips(token, method, params, &status);
            if (status != 200)
                qWarning("%s answered %d", method, status);
            return status == 200 ? n : 999;
        };
        // Read again on every use, because saving the order empties the basket and later calls
        // create new lines. The result is -1 when customer 1 has no line for stock 2.
        const auto line = [&] { return int(one("SELECT sirano FROM sepet WHERE carino = 1 AND stokno = 2")); };

        // What the caller waits for, the session check included (one read of the token's account).
        const quint64 add = twice(m_customer, "SepetEkle2", {s, 1, 2, QString(), QString(), 1.0, 20, 0, 0, 0, 0, 0, 0, 0});
        const quint64 basket = twice(m_customer, "SepetVer2", {1});
        const quint64 change = twice(m_customer, "SepetGuncelle2", {s, 1, 2, QString(), QString(), 3.0, 20, 0, 0, 0, line(), 0, 0, 0});
        const quint64 select = twice(m_customer, "SepetSecimGuncelle", {line(), 1});
        const quint64 quick = twice(m_customer, "HizliSipariseEkle", {s, QStringLiteral("3\t2\n2\t1"), QJsonValue()});
        const quint64 balance = twice(m_customer, "BakiyeDegistir", {s, 1, 0, 1, 6.0, 6.0, QString()});
        // Counted on its only run: the first run empties the basket, as the next check shows, so a
        // second run would have nothing to save.
        const quint64 order = trips(m_customer, "SiparisKaydet", {s, 1, 1, 1, QStringLiteral("not"), 0, 1});
        QCOMPARE(one("SELECT COUNT(*) FROM sepet WHERE carino = 1"), qint64(0));
        const quint64 reorder = twice(m_customer, "SiparisiTekrarla", {s, 1, QJsonValue()});
        // Counted once as well, since the first run deletes the line that a second run would name.
        const quint64 remove = trips(m_customer, "SepetSatirSil", {s, line(), QString()});
        const quint64 search = twice(m_customer, "StokAraGetir", {QStringLiteral("K2"), s});
        qInfo("round trips: add %llu, basket %llu, change %llu, select %llu, quick %llu, balance %llu, order %llu, reorder %llu, "
              "delete %llu, search %llu",
              add, basket, change, select, quick, balance, order, reorder, remove, search);
        // The counts are printed on both backends, but only PostgreSQL's are held to the bounds
        // below.
        if (!testingPostgreSql())
            QSKIP("SQLite runs the statements in the process: only PostgreSQL's round trips are bounded");
        QVERIFY(add <= 3);
        QVERIFY(change <= 3);
        QVERIFY(select <= 3);     // the line's owner is checked first
        QVERIFY(quick <= 3);
        QVERIFY(balance <= 3);
        QVERIFY(order <= 3);
        QVERIFY(remove <= 3);
        QVERIFY(reorder <= 4);    // the order's owner, its lines with their stocks, one upsert
        QVERIFY(basket <= 2);
        QVERIFY(search <= 6);     // exact codes, code prefixes, name words, the customer, the rows
    }

    // Balance changes of one line from several threads: the stock's received total ends as far
    // from its start as the line's balance, none of the differences lost or counted twice.
    void concurrentBalanceChanges_stockTotalFollowsTheLine()
    {
        const QJsonObject s = sessionJson(1, 2, 2);
        std::atomic<int> failures{0};
        auto worker = [&](int t) {
            for (int i = 0; i < 15; ++i) {
                // b cycles through 0 to 19 with the thread and the step. For example, thread 1 at
                // step 2 gives (7 + 6) % 20 = 13.
                const double b = (t * 7 + i * 3) % 20;
                // Steps 4, 9 and 14 of each thread call BakiyeDuzenle instead, so 12 of the 60
                // calls interleave with the other method's changes.
                const Dispatcher::Reply r = i % 5 == 4 ? call(m_senior, "BakiyeDuzenle", {s, 1, 0, 1, 0.0, 0.0, QString()})
                                                       : call(m_senior, "BakiyeDegistir", {s, 1, 0, 1, b, b, QString()});
                // A call only counts as done when it is answered with 200 and the returned value
                // is 1.
                if (r.status != 200 || returned(r).toInt() != 1) {
                    qWarning("%d %s", r.status, r.body.constData());
                    ++failures;
                }
            }
        };
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(worker, t);
        for (std::thread &th : threads)
            th.join();
        QCOMPARE(failures.load(), 0);
        const double kalan = real("SELECT kalan FROM siparissatir WHERE sirano = 1");
        // Both values start at 10, so the stock must end exactly where the line ends. For example,
        // a final kalan of 13 requires alinansiparis 13; one lost or doubled change would leave
        // them apart.
        QCOMPARE(real("SELECT alinansiparis FROM stok WHERE stokno = 1"), 10 + (kalan - 10));
    }

    // With a read replica the searches read it and the basket the primary: here the "replica" is a
    // second database whose stock 2 has another name, so the answer tells where each read went.
    void readReplica_searchesReadItBasketReadsPrimary()
    {
        const QString replica = testDatabase(m_dir.filePath(QStringLiteral("replika%1.db").arg(++m_databases)));
        {
            Storage copy(replica);
            copy.db().execScript(kFixture);
            copy.db().execScript("UPDATE stok SET adi = 'REPLIKADAKI AD' WHERE stokno = 2");
        }
        const QString primary = m_storage->path();
        m_dispatcher.reset();
        m_sessions.reset();
        m_storage.reset();
        m_storage = std::make_unique<Storage>(primary, replica);
        m_sessions = std::make_unique<Sessions>(*m_storage);
        m_dispatcher = std::make_unique<Dispatcher>(*m_storage, *m_sessions);
        QVERIFY(m_storage->hasReplica());
        QVERIFY(&m_storage->readDb() != &m_storage->db());

        const QJsonObject s = sessionJson(1, 3, 1);
        const Dispatcher::Reply found = call(m_customer, "StokAraGetir", {QStringLiteral("K2"), s});
        QCOMPARE(found.status, 200);
        // Only the replica carries this name for stock 2, so finding it proves the search read
        // there.
        QVERIFY2(found.body.contains("REPLIKADAKI AD"), found.body.constData());
        QCOMPARE(returned(call(m_customer, "SepetEkle2", {s, 1, 2, QString(), QString(), 2.0, 20, 0, 0, 0, 0, 0, 0, 0})).toInt(), 1);
        const Dispatcher::Reply basket = call(m_customer, "SepetVer2", {1});
        QCOMPARE(basket.status, 200);
        // The basket shows stock 2 under its primary name, so the basket read the primary.
        QVERIFY2(basket.body.contains("DEBRIYAJ SETI"), basket.body.constData());
        // Counted through db(), so the added line is on the primary.
        QCOMPARE(one("SELECT COUNT(*) FROM sepet WHERE carino = 1"), qint64(1));
    }

    void quickOrder_mergesRepeatsAndRefusesWholeList()
    {
        const QJsonObject s = sessionJson(1, 3, 1);
        QCOMPARE(returned(call(m_customer, "SepetEkle2", {s, 1, 2, QString(), QString(), 2.0, 20, 0, 0, 0, 0, 0, 0, 0})).toInt(), 1);
        // Stock 2 is in the basket already and twice in the list; stock 1 is new, at the customer's prices.
        Dispatcher::Reply r = call(m_customer, "HizliSipariseEkle", {s, QStringLiteral("2\t1\n1\t3\n2\t0,5"), QJsonValue()});
        QCOMPARE(r.status, 200);
        QCOMPARE(returned(r).toInt(), 3);
        // Two rows, not three, because both list entries for stock 2 went into the existing line.
        QCOMPARE(one("SELECT COUNT(*) FROM sepet WHERE carino = 1"), qint64(2));
        QCOMPARE(real("SELECT miktar FROM sepet WHERE carino = 1 AND stokno = 2"), 3.5);
        QCOMPARE(real("SELECT miktar FROM sepet WHERE carino = 1 AND stokno = 1"), 3.0);
        QCOMPARE(real("SELECT ind1 FROM sepet WHERE carino = 1 AND stokno = 1"), 10.0);   // the customer's 10 % beats the stock's 5
        QCOMPARE(one("SELECT sec FROM sepet WHERE carino = 1 AND stokno = 1"), qint64(1));

        // A stock without a price, a quantity that is no number, an unknown stock: nothing changes.
        const struct {
            const char *list;
            const char *hata;
        } bad[] = {{"3\t1\n5\t1", "2. satırdaki stok bulunamadı ya da satıştan kalktı."},
                   {"3\t1\n2\tiki", "2. satırın miktarı hatalı (K2)."},
                   {"999\t1", "1. satırdaki stok bulunamadı ya da satıştan kalktı."}};
        for (const auto &b : bad) {
            r = call(m_customer, "HizliSipariseEkle", {s, QString::fromUtf8(b.list), QJsonValue()});
            QCOMPARE(r.status, 200);
            // A refusal is still answered with 200. The result ends with 0, with the message
            // naming the line just before it.
            const QJsonArray a = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("result")).toArray();
            QCOMPARE(a.last().toInt(), 0);
            QCOMPARE(a.at(a.size() - 2).toString(), QString::fromUtf8(b.hata));
            // The basket stays exactly as the merge above left it: two rows, with stock 2 at 3.5.
            QCOMPARE(one("SELECT COUNT(*) FROM sepet WHERE carino = 1"), qint64(2));
            QCOMPARE(real("SELECT miktar FROM sepet WHERE carino = 1 AND stokno = 2"), 3.5);
        }
    }
};

// Runs the test class under a QCoreApplication, since no widget is needed.
QTEST_GUILESS_MAIN(TestWritePaths)
#include "tst_writepaths.moc"
