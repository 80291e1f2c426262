// Several clients at once on one customer's basket: no basket line or order is lost or doubled.

#include "support/rawcall.h"
#include "common/testserver.h"

#include "server/database.h"

#include <QTest>

#include <atomic>
#include <map>
#include <thread>

using namespace telmora::server;

// Two server-backed slots that run in declared order: initTestCase signs in once, and the basket
// test then drives the same customer's basket from several threads at once.
class TestConcurrency : public QObject
{
    Q_OBJECT

    TestServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        // Every call below needs a running server and a token; a failed start or an empty token
        // stops the case here, before any basket call.
        QVERIFY2(m_server.start(true), qPrintable(m_server.errorString()));
        setDefaultToken(signInToken(m_server.port(), QStringLiteral("DEMO-YONETICI"), QStringLiteral("YONETICI"),
                                    QStringLiteral("YONETICI1")));
        QVERIFY(!defaultToken().isEmpty());
    }

    void concurrentBasketAndOrders_keepEveryLineOnce()
    {
        const int port = m_server.port();
        // The number 20 is repeated in the SQL below, so a change here must be made there too.
        const int carino = 20;
        const QJsonObject s = sessionJson(carino, 3, 3);
        constexpr int threads = 6;
        constexpr int perThread = 12;
        constexpr int sharedStock = 5000; // every thread also adds this one stock

        // Phase 1: every thread adds its own stocks, changes every third quantity, and adds the shared
        // stock once. Expected: one line per stock with the last quantity each stock was given.
        std::map<int, double> expected; // stokno -> quantity, written only by its own thread
        std::mutex expectedMutex;
        std::atomic<int> sharedAdds{0};
        std::atomic<int> failures{0};
        auto worker = [&](int t) {
            for (int i = 0; i < perThread; ++i) {
                // Each thread gets its own range (t=2 gives 201 to 212), so no two threads add the
                // same own stock; later, stokno / 100 == t picks out a thread's own lines.
                const int stokno = 1 + t * 100 + i;
                // Quantities cycle through 1 to 4: for t=2 and i=5, (2+5)%4 gives 3, so the
                // quantity is 4.
                const double qty = 1 + (t + i) % 4;
                const RawReply r = callMethod(port, QStringLiteral("SepetEkle2"),
                                              {s, carino, stokno, QString(), QString(), qty, 20, 0, 0, 3, 0, 0, 0, 0});
                if (r.status != 200 || r.returned().toInt() != 1) {
                    ++failures;
                    continue;
                }
                // std::map is not safe for writes from several threads, even on distinct keys.
                std::lock_guard lock(expectedMutex);
                expected[stokno] = qty;
            }
            const RawReply shared = callMethod(port, QStringLiteral("SepetEkle2"),
                                               {s, carino, sharedStock, QString(), QString(), 1.0, 20, 0, 0, 3, 0, 0, 0, 0});
            // All six threads add the same stock once, so the one line is expected to hold their
            // sum: with no failures, quantity 6.
            if (shared.status == 200 && shared.returned().toInt() == 1)
                ++sharedAdds;
            else
                ++failures;
            // Change every third own line through its line number.
            for (const QJsonObject &line : tableRows(callMethod(port, QStringLiteral("SepetVer2"), {carino}).returned())) {
                const int stokno = line.value(QStringLiteral("STOKNO")).toInt();
                // The basket also shows other threads' lines; this keeps only own stocks whose
                // last two digits divide by 3, e.g. 103, which is then set to 10 + 103 % 7 = 15.
                if (stokno / 100 != t || stokno == sharedStock || (stokno % 100) % 3 != 0)
                    continue;
                const double qty = 10 + stokno % 7;
                // The stock is passed as 0 here; the line is named by its SIRANO.
                const RawReply r = callMethod(port, QStringLiteral("SepetGuncelle2"),
                                              {s, carino, 0, QString(), QString(), qty, 20, 0, 0, 3,
                                               line.value(QStringLiteral("SIRANO")).toInt(), 0, 0, 0});
                if (r.status == 200 && r.returned().toInt() == 1) {
                    std::lock_guard lock(expectedMutex);
                    expected[stokno] = qty;
                } else {
                    ++failures;
                }
            }
        };
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back(worker, t);
        for (auto &th : pool)
            th.join();
        QCOMPARE(failures.load(), 0);
        expected[sharedStock] = sharedAdds.load();

        std::map<int, double> inBasket;
        for (const QJsonObject &line : tableRows(callMethod(port, QStringLiteral("SepetVer2"), {carino}).returned())) {
            const int stokno = line.value(QStringLiteral("STOKNO")).toInt();
            // Two lines for one stock mean two concurrent adds of the shared stock were not
            // merged.
            QVERIFY2(!inBasket.count(stokno), "a stock is in the basket twice");
            inBasket[stokno] = line.value(QStringLiteral("MIKTAR")).toDouble();
        }
        QCOMPARE(inBasket, expected);

        // Phase 2: orders are sent from three threads while three others keep adding new stocks.
        // Every line must end up in exactly one place: one order, or still in the basket.
        std::atomic<int> ordersTrue{0};
        std::map<int, double> added;
        auto sender = [&] {
            // Three senders make up to 15 order attempts; a false return is not a failure, but
            // only true returns are counted.
            for (int i = 0; i < 5; ++i) {
                const RawReply r = callMethod(port, QStringLiteral("SiparisKaydet"),
                                              {s, carino, 2, 1, QStringLiteral("eşzamanlı"), 3, 1});
                if (r.status != 200)
                    ++failures;
                else if (r.returned().toBool())
                    ++ordersTrue;
            }
        };
        auto adder = [&](int t) {
            for (int i = 0; i < 10; ++i) {
                // These numbers (8000 to 8209) overlap neither phase 1's ranges nor the shared
                // stock 5000.
                const int stokno = 8000 + t * 100 + i;
                const RawReply r = callMethod(port, QStringLiteral("SepetEkle2"),
                                              {s, carino, stokno, QString(), QString(), 2.0, 20, 0, 0, 3, 0, 0, 0, 0});
                if (r.status == 200 && r.returned().toInt() == 1) {
                    // This reuses the phase 1 mutex to guard the map added.
                    std::lock_guard lock(expectedMutex);
                    added[stokno] = 2.0;
                } else {
                    ++failures;
                }
            }
        };
        pool.clear();
        for (int t = 0; t < 3; ++t) {
            pool.emplace_back(sender);
            pool.emplace_back(adder, t);
        }
        for (auto &th : pool)
            th.join();
        QCOMPARE(failures.load(), 0);
        // At least one order must succeed; otherwise phase 2 checked only the basket.
        QVERIFY(ordersTrue.load() >= 1);
        for (const auto &[stokno, qty] : added)
            expected[stokno] = qty;

        // What the database holds: the basket plus the lines of the orders of this test.
        Database db(m_server.databasePath());
        // Each order counted as true must exist once in the database, no more and no fewer.
        QCOMPARE(queryInt(db, "SELECT COUNT(*) FROM siparis WHERE carino = 20 AND aciklama = 'eşzamanlı'"), qint64(ordersTrue.load()));
        // The basket and this test's order lines together must hold each expected stock once. A
        // line an order took but left in the basket shows up twice; a lost line is missing from
        // the comparison below.
        Statement st(db, "SELECT stokno, miktar FROM sepet WHERE carino = 20 UNION ALL "
                         "SELECT l.stokno, l.miktar FROM siparissatir l JOIN siparis o ON o.idno = l.idno "
                         "WHERE o.carino = 20 AND o.aciklama = 'eşzamanlı'");
        std::map<int, double> held;
        while (st.step()) {
            QVERIFY2(!held.count(st.int32(0)), qPrintable(QStringLiteral("stock %1 held twice").arg(st.int32(0))));
            held[st.int32(0)] = st.real(1);
        }
        QCOMPARE(held, expected);
        // An order row with no lines counts as a fault, even when every stock is held once.
        QCOMPARE(queryInt(db, "SELECT COUNT(*) FROM siparis o WHERE carino = 20 AND NOT EXISTS "
                              "(SELECT 1 FROM siparissatir l WHERE l.idno = o.idno)"), qint64(0));
    }
};

QTEST_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
