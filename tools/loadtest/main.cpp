// telmora-loadtest: simulated signed-in customers against the real server over the real wire, with
// optional kill -9 of the server at random moments; afterwards the database must hold every call
// answered as done exactly once, every order exactly the lines that were selected, and pass
// PRAGMA integrity_check. Exit code 0 when no fault was found.

#include "customer.h"
#include "serverprocess.h"

#include "remote/errors.h"
#include "remote/giris.h"
#include "server/passwords.h"
#include "server/database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace telmora::server;
using namespace Qt::StringLiterals;

namespace {

constexpr char kPassword[] = "YUK1";

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

QString workstation(int n)
{
    return QStringLiteral("YUK-%1").arg(n, 3, 10, QLatin1Char('0'));
}

// Accounts YUK001... of customer type 3 for customers 1..n, their workstations, empty baskets.
// Returns the last order number before the run.
qint64 seed(const QString &dbPath, int customers, LoadCustomer::Choices *choices)
{
    Database db(dbPath);
    Transaction tx(db);
    const QString hash = hashPassword(QString::fromLatin1(kPassword));
    Statement user(db, "INSERT INTO kullanici (adi, sifre, mail, musteritipi, carino, saticino, aktif, versiyon) "
                       "SELECT ?, ?, '', 3, carino, saticino, 1, 3 FROM cari WHERE carino = ?");
    Statement ws(db, "INSERT INTO istasyon (bilgisayarid, kullanici, kayittarihi) VALUES (?, ?, 0)");
    for (int n = 1; n <= customers; ++n) {
        user.bindAll(QStringLiteral("YUK%1").arg(n, 3, 10, QLatin1Char('0')), hash, n);
        user.run();
        user.reset();
        if (db.changes() != 1)
            throw std::runtime_error("the demo data has fewer customers than asked for");
        ws.bindAll(workstation(n), db.lastInsertId());
        ws.run();
        ws.reset();
    }
    Statement clear(db, "DELETE FROM sepet WHERE carino BETWEEN 1 AND ?");
    clear.bind(1, customers);
    clear.run();
    Statement stock(db, "SELECT stokno FROM stok WHERE durum <> 0 ORDER BY stokno LIMIT 300");
    while (stock.step())
        choices->stock.push_back(stock.int32(0));
    Statement firm(db, "SELECT sirano, kargotur FROM kargofirma ORDER BY kargotur, sirano LIMIT 1");
    if (!firm.step() || choices->stock.empty())
        throw std::runtime_error("the demo data has no stock or cargo firm");
    choices->firma = firm.int32(0);
    choices->kargo = firm.int32(1);
    choices->teslim = qint32(queryInt(db, "SELECT MIN(id) FROM teslim"));
    const qint64 last = queryInt(db, "SELECT COALESCE(MAX(idno), 0) FROM siparis");
    tx.commit();
    return last;
}

// Compares the database with what the customers saw done. Returns the faults.
QStringList check(const QString &dbPath, const std::vector<std::unique_ptr<LoadCustomer>> &customers, qint64 lastOrder,
                  qint64 *ordersInDb, qint64 *linesInDb)
{
    QStringList faults;
    Database db(dbPath);
    Statement integrity(db, "PRAGMA integrity_check");
    while (integrity.step()) {
        if (integrity.text(0) != QLatin1String("ok"))
            faults << u"integrity_check: " + integrity.text(0);
    }
    for (const auto &c : customers) {
        const qint32 carino = c->carino();
        LoadCustomer::Basket basket;
        Statement lines(db, "SELECT stokno, miktar, sec FROM sepet WHERE carino = ? ORDER BY sirano");
        lines.bind(1, carino);
        while (lines.step()) {
            if (basket.count(lines.int32(0)))
                faults << QStringLiteral("customer %1: stock %2 twice in the basket").arg(carino).arg(lines.int32(0));
            basket[lines.int32(0)] = {lines.real(1), lines.int32(2)};
        }
        if (!(basket == c->basket()))
            faults << QStringLiteral("customer %1: the stored basket is not what the calls left").arg(carino);

        std::vector<LoadCustomer::Order> stored;
        Statement orders(db, "SELECT idno FROM siparis WHERE carino = ? AND idno > ? ORDER BY idno");
        orders.bindAll(carino, lastOrder);
        while (orders.step()) {
            LoadCustomer::Order o;
            Statement ol(db, "SELECT stokno, miktar FROM siparissatir WHERE idno = ?");
            ol.bind(1, orders.int64(0));
            while (ol.step()) {
                if (o.count(ol.int32(0)))
                    faults << QStringLiteral("customer %1: stock %2 twice in order %3").arg(carino).arg(ol.int32(0)).arg(orders.int64(0));
                o[ol.int32(0)] += ol.real(1);
                ++*linesInDb;
            }
            stored.push_back(o);
            ++*ordersInDb;
        }
        if (stored != c->orders())
            faults << QStringLiteral("customer %1: %2 orders stored, %3 sent; or their lines differ")
                          .arg(carino)
                          .arg(stored.size())
                          .arg(c->orders().size());
    }
    return faults;
}

QString tailOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    return QString::fromUtf8(all.right(2000));
}

qint32 percentile(std::vector<qint32> &v, double p)
{
    if (v.empty())
        return 0;
    const std::size_t k = std::min(v.size() - 1, std::size_t(p * double(v.size())));
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
    return v[k];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Load and crash test of the Telmora reference server"));
    parser.addHelpOption();
    const QCommandLineOption serverOpt(QStringLiteral("server"), QStringLiteral("telmora-server program."),
                                       QStringLiteral("path"), QStringLiteral(TELMORA_SERVER_BIN));
    const QCommandLineOption customersOpt(QStringLiteral("customers"), QStringLiteral("Simulated customers."),
                                          QStringLiteral("n"), QStringLiteral("50"));
    const QCommandLineOption secondsOpt(QStringLiteral("seconds"), QStringLiteral("Length of the load."), QStringLiteral("s"),
                                        QStringLiteral("60"));
    const QCommandLineOption killsOpt(QStringLiteral("kills"), QStringLiteral("kill -9 of the server at random moments."),
                                      QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption workersOpt(QStringLiteral("workers"), QStringLiteral("Server worker threads."),
                                        QStringLiteral("n"), QStringLiteral("8"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("n"),
                                     QStringLiteral("1"));
    const QCommandLineOption keepOpt(QStringLiteral("keep"), QStringLiteral("Keep the database and the server log."));
    parser.addOptions({serverOpt, customersOpt, secondsOpt, killsOpt, workersOpt, seedOpt, keepOpt});
    parser.process(app);
    const int customers = std::clamp(parser.value(customersOpt).toInt(), 1, 56);
    const double seconds = std::max(0.5, parser.value(secondsOpt).toDouble());
    const int kills = std::max(0, parser.value(killsOpt).toInt());
    const quint32 seedValue = parser.value(seedOpt).toUInt();

    QTemporaryDir dir;
    dir.setAutoRemove(!parser.isSet(keepOpt));
    const QString dbPath = dir.filePath(QStringLiteral("telmora.db"));
    ServerProcess server(parser.value(serverOpt), dir.filePath(QStringLiteral("server.log")));
    const int port = freePort();
    const QStringList args{QStringLiteral("--db"), dbPath, QStringLiteral("--port"), QString::number(port),
                           QStringLiteral("--workers"), parser.value(workersOpt), QStringLiteral("--quiet")};

    QElapsedTimer clock;
    clock.start();
    // Stopping checkpoints the demo data from the WAL into the database: on a busy disk that takes a while.
    if (!server.start(args + QStringList{QStringLiteral("--demo")}, 300000)) {
        std::fprintf(stderr, "demo database: %s\n", qPrintable(server.error()));
        return 2;
    }
    if (!server.terminate(60000)) {
        // The database is whole either way (the run below restarts after kills too); say so and go on.
        std::fprintf(stderr, "note: the demo server did not end on SIGTERM within 60 s and was killed; its log:\n%s\n",
                     qPrintable(tailOf(dir.filePath(QStringLiteral("server.log")))));
    }
    LoadCustomer::Choices choices;
    qint64 lastOrder = 0;
    try {
        lastOrder = seed(dbPath, customers, &choices);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "seeding: %s\n", e.what());
        return 2;
    }
    if (!server.start(args, 60000)) {
        std::fprintf(stderr, "%s\n", qPrintable(server.error()));
        return 2;
    }
    std::printf("demo database and %d accounts ready in %.1f s; server on port %d\n", customers, clock.elapsed() / 1000.0, port);

    // Sign-ins one after another: each costs the server 64 MiB and a fraction of a second.
    std::vector<std::unique_ptr<LoadCustomer>> load;
    clock.restart();
    for (int n = 1; n <= customers; ++n) {
        DSConnection c;
        c.setHostName(QStringLiteral("127.0.0.1"));
        c.setPort(port);
        try {
            c.open();
            const remote::GirisCevabi a = remote::GirisYap(
                c, {workstation(n), QStringLiteral("YUK%1").arg(n, 3, 10, QLatin1Char('0')), QString::fromLatin1(kPassword), 3});
            if (!a.basarili())
                throw std::runtime_error("sign-in refused");
            DSConnectionSettings s = c.settings();
            s.token = a.token;
            s.connectTimeoutMs = 1000;
            s.readTimeoutMs = 30000;
            load.push_back(std::make_unique<LoadCustomer>(s, *a.bilgi, choices, seedValue * 1000 + quint32(n)));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "sign-in of customer %d: %s\n", n, e.what());
            return 2;
        }
    }
    std::printf("%d sign-ins in %.1f s\n", customers, clock.elapsed() / 1000.0);

    std::atomic_bool stop{false};
    std::vector<std::thread> threads;
    clock.restart();
    for (auto &c : load)
        threads.emplace_back([&c, &stop] { c->run(stop); });

    // The kills fall at random moments of the run, at least 200 ms apart so each restart sees load.
    std::mt19937 random(seedValue);
    std::vector<qint64> killAt;
    std::uniform_int_distribution<qint64> when(200, std::max<qint64>(300, qint64(seconds * 1000) - 200));
    for (int k = 0; k < kills; ++k)
        killAt.push_back(when(random));
    std::sort(killAt.begin(), killAt.end());
    int killed = 0;
    qint64 restartMsTotal = 0;
    QString serverFault;
    for (qint64 at : killAt) {
        const qint64 wait = at - clock.elapsed();
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        server.kill9();
        ++killed;
        QElapsedTimer restart;
        restart.start();
        if (!server.start(args, 60000)) {
            serverFault = u"restart after kill " + QString::number(killed) + u": " + server.error();
            break;
        }
        restartMsTotal += restart.elapsed();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const qint64 left = qint64(seconds * 1000) - clock.elapsed();
    if (left > 0 && serverFault.isEmpty())
        std::this_thread::sleep_for(std::chrono::milliseconds(left));
    stop = true;
    const double elapsed = clock.elapsed() / 1000.0;
    QElapsedTimer ending;
    ending.start();
    for (auto &t : threads)
        t.join();
    const qint64 endingMs = ending.elapsed();
    if (!server.terminate(60000) && serverFault.isEmpty())
        serverFault = u"the server did not stop cleanly on SIGTERM within 60 s; its log ends:\n"_s
                      + tailOf(dir.filePath(QStringLiteral("server.log")));

    LoadCustomer::Counts total;
    QStringList faults;
    if (!serverFault.isEmpty())
        faults << serverFault;
    std::vector<qint32> latencies;
    qint64 fewest = -1, most = 0;
    for (const auto &c : load) {
        const auto &k = c->counts();
        fewest = fewest < 0 ? k.done : std::min(fewest, k.done);
        most = std::max(most, k.done);
        total.done += k.done;
        total.unanswered += k.unanswered;
        total.settledDone += k.settledDone;
        total.settledNotDone += k.settledNotDone;
        total.reads += k.reads;
        total.orders += qint64(c->orders().size());
        latencies.insert(latencies.end(), k.latencyUs.begin(), k.latencyUs.end());
        faults += c->faults();
    }
    qint64 ordersInDb = 0, linesInDb = 0;
    faults += check(dbPath, load, lastOrder, &ordersInDb, &linesInDb);

    std::printf("%d customers, %.1f s, %d kills (restart %.0f ms on average); the last calls ended %lld ms after the stop\n",
                customers, elapsed, killed, killed ? double(restartMsTotal) / killed : 0.0, static_cast<long long>(endingMs));
    std::printf("changes answered as done: %lld (%.0f/s); basket reads: %lld; orders: %lld stored with %lld lines\n",
                static_cast<long long>(total.done), total.done / elapsed, static_cast<long long>(total.reads),
                static_cast<long long>(ordersInDb), static_cast<long long>(linesInDb));
    std::printf("changes answered per customer: fewest %lld, most %lld\n", static_cast<long long>(fewest),
                static_cast<long long>(most));
    std::printf("calls without an answer: %lld, found done %lld, not done %lld\n", static_cast<long long>(total.unanswered),
                static_cast<long long>(total.settledDone), static_cast<long long>(total.settledNotDone));
    std::printf("answered calls: p50 %.1f ms, p95 %.1f ms, p99 %.1f ms\n", percentile(latencies, 0.50) / 1000.0,
                percentile(latencies, 0.95) / 1000.0, percentile(latencies, 0.99) / 1000.0);
    std::printf("integrity_check and the database against every answered call: %s\n",
                faults.isEmpty() ? "ok" : "FAULTS");
    for (const QString &f : faults.mid(0, 50))
        std::printf("  %s\n", qPrintable(f));
    if (parser.isSet(keepOpt))
        std::printf("database and server log kept in %s\n", qPrintable(dir.path()));
    return faults.isEmpty() ? 0 : 1;
}
