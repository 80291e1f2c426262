// telmora-loadtest: simulated signed-in customers against the real server over the real wire.
// Either it starts its own server (optionally killing it with kill -9 at random moments), or it drives
// a running one, such as a balancer in front of several instances (--target, --db naming the database
// they share; --kill-pid kills one instance in the middle). Afterwards the database must hold every
// call answered as done exactly once, every order exactly the lines that were selected, and (SQLite)
// pass PRAGMA integrity_check. Exit code 0 when no fault was found.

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
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace telmora::server;
using namespace Qt::StringLiterals;

namespace {

// The one password every load account gets; prepareAccounts stores its hash and signIn sends it.
constexpr char kPassword[] = "YUK1";

// Gets a free loopback port by binding a TCP socket to port 0 and reading back the port the kernel
// assigned, then closes the socket so the server can bind that port. Returns 0 if bind or
// getsockname fails.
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

// Zero-padded to three digits, so customer 7 gets YUK-007; the 999-customer limit keeps every name
// the same width.
QString workstation(int n)
{
    return QStringLiteral("YUK-%1").arg(n, 3, 10, QLatin1Char('0'));
}

// Same padding as the workstation names, so customer 7 gets YUK007; the string range check in
// prepareAccounts relies on this fixed width.
QString account(int n)
{
    return QStringLiteral("YUK%1").arg(n, 3, 10, QLatin1Char('0'));
}

// Accounts YUK001... of customer type 3 for customers 1..n with their workstations; customers the
// demo data lacks are made as copies of the demo's (a number beyond the demo's, its own code).
// Accounts already there are kept, so a shared database is prepared once for many runs. Plain SQL
// through Statement: the same for SQLite and PostgreSQL.
void prepareAccounts(Database &db, int customers)
{
    // One transaction covers every insert and the final check; commit is reached only when the
    // check passes.
    Transaction tx(db);
    const qint64 demoCustomers = queryInt(db, "SELECT COUNT(*) FROM cari");
    if (demoCustomers < 1)
        throw std::runtime_error("the database has no customers: fill the demo data first");
    const QString hash = hashPassword(QString::fromLatin1(kPassword));
    // Every insert is guarded by NOT EXISTS, so running it again on a prepared database adds
    // nothing.
    Statement cari(db, "INSERT INTO cari (carino, carikod, cariadi, yetkili, indirim, vade, kampanya, saticino) "
                       "SELECT ?, ?, cariadi, yetkili, indirim, vade, kampanya, saticino FROM cari "
                       "WHERE carino = ? AND NOT EXISTS (SELECT 1 FROM cari WHERE carino = ?)");
    // The account takes carino n and the saticino of that cari row; if no cari row n exists,
    // nothing is inserted and the final check fails.
    Statement user(db, "INSERT INTO kullanici (adi, sifre, mail, musteritipi, carino, saticino, aktif, versiyon) "
                       "SELECT ?, ?, '', 3, carino, saticino, 1, 3 FROM cari "
                       "WHERE carino = ? AND NOT EXISTS (SELECT 1 FROM kullanici WHERE adi = ?)");
    // The workstation is linked to the account through its sirano, looked up by account name.
    Statement ws(db, "INSERT INTO istasyon (bilgisayarid, kullanici, kayittarihi) SELECT ?, sirano, 0 FROM kullanici "
                     "WHERE adi = ? AND NOT EXISTS (SELECT 1 FROM istasyon WHERE bilgisayarid = ?)");
    for (int n = 1; n <= customers; ++n) {
        if (n > demoCustomers) {
            // A customer beyond the demo count copies customer 1 + (n - 1) % demoCustomers under
            // carikod YUK-CARI-n; for example, with 40 demo customers, customer 45 copies customer
            // 5.
            cari.bindAll(n, QStringLiteral("YUK-CARI-%1").arg(n), qint64(1 + (n - 1) % demoCustomers), n);
            cari.run();
            // Each statement is reset after running so it can be bound again for the next
            // customer.
            cari.reset();
        }
        user.bindAll(account(n), hash, n, account(n));
        user.run();
        user.reset();
        ws.bindAll(workstation(n), account(n), workstation(n));
        ws.run();
        ws.reset();
    }
    // Counts the accounts from YUK001 up to the last one that have a workstation; the string
    // bounds work because every name has the same width. Fewer than customers aborts before
    // commit.
    Statement check(db, "SELECT COUNT(*) FROM kullanici k JOIN istasyon i ON i.kullanici = k.sirano "
                        "WHERE k.adi >= 'YUK001' AND k.adi <= ? AND k.carino BETWEEN 1 AND ?");
    check.bindAll(account(customers), customers);
    if (!check.step() || check.int64(0) < customers)
        throw std::runtime_error("not every customer has its account and workstation");
    tx.commit();
}

// Empties the customers' baskets and reads what they will order and search for. Returns the last
// order number before the run.
qint64 seed(Database &db, int customers, LoadCustomer::Choices *choices)
{
    Transaction tx(db);
    // Clears only the baskets of carino 1 to customers, the numbers the load accounts are tied to.
    Statement clear(db, "DELETE FROM sepet WHERE carino BETWEEN 1 AND ?");
    clear.bind(1, customers);
    clear.run();
    // Up to 300 stock rows with a nonzero durum, in stock order, form the pool every add draws
    // from.
    Statement stock(db, "SELECT stokno, kod, adi, model FROM stok WHERE durum <> 0 ORDER BY stokno LIMIT 300");
    while (stock.step()) {
        choices->stock.push_back(stock.int32(0));
        // Searches as typed: a code, or the first word of the name with the model.
        const std::size_t k = choices->stock.size();
        // Every fifth item becomes a search text: the 10th, 20th and so on give the kod, while the
        // 5th, 15th and so on give the first word of adi, a space, and the first word of model,
        // trimmed.
        if (k % 5 == 0)
            choices->searches << (k % 10 == 0 ? stock.text(1) : stock.text(2).section(u' ', 0, 0, QString::SectionSkipEmpty) + u' '
                                                                   + stock.text(3).section(u' ', 0, 0, QString::SectionSkipEmpty))
                                     .trimmed();
    }
    // The first kargofirma row by kargotur, then sirano, supplies both firma and kargo for every
    // order.
    Statement firm(db, "SELECT sirano, kargotur FROM kargofirma ORDER BY kargotur, sirano LIMIT 1");
    if (!firm.step() || choices->stock.empty())
        throw std::runtime_error("the demo data has no stock or cargo firm");
    choices->firma = firm.int32(0);
    choices->kargo = firm.int32(1);
    choices->teslim = qint32(queryInt(db, "SELECT MIN(id) FROM teslim"));
    // Orders with an idno above this are the run's own, and check() compares only those.
    const qint64 last = queryInt(db, "SELECT COALESCE(MAX(idno), 0) FROM siparis");
    tx.commit();
    return last;
}

// Compares the database with what the customers saw done. Returns the faults.
QStringList check(const QString &location, const std::vector<std::unique_ptr<LoadCustomer>> &customers, qint64 lastOrder,
                  qint64 *ordersInDb, qint64 *linesInDb)
{
    // Rebuilds each customer's basket and new orders from the database and compares them with what
    // the customer recorded. A stock appearing twice in a basket or an order is a fault. Order
    // lines are summed per stock, and stored orders are compared in idno order against the order
    // they were recorded in. The counters are only added to, so the caller must start them at
    // zero.
    QStringList faults;
    Database db(location);
    if (!isPostgreSqlLocation(location)) {
        Statement integrity(db, "PRAGMA integrity_check");
        while (integrity.step()) {
            if (integrity.text(0) != QLatin1String("ok"))
                faults << u"integrity_check: " + integrity.text(0);
        }
    }
    for (const auto &c : customers) {
        const qint32 carino = c->carino();
        LoadCustomer::Basket basket;
        Statement lines(db, "SELECT stokno, miktar, sec FROM sepet WHERE carino = ? ORDER BY sirano");
        lines.bind(1, carino);
        while (lines.step()) {
            if (basket.count(lines.int32(0)))
                faults << QStringLiteral("customer %1: stock %2 twice in the basket").arg(carino).arg(lines.int32(0));
            // Built as a LoadCustomer::Basket, so operator== compares miktar and sec exactly as
            // the customer recorded them.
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

// Returns the last 2000 bytes of a log for fault messages, or an empty string if the file cannot
// be opened.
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

// Signs the customers in through host:port, `threads` at a time (each sign-in costs the server a
// memory-hard password hash). Fills `load` in customer order; false with a message on a failure.
bool signIn(const QString &host, int port, int customers, int threads, const LoadCustomer::Choices &choices, quint32 seedValue,
            std::vector<std::unique_ptr<LoadCustomer>> *load)
{
    // Each slot n - 1 is written by one thread only, the one that drew n from the shared counter,
    // so every customer is signed in exactly once.
    load->resize(std::size_t(customers));
    std::atomic_int next{1};
    std::mutex failureMutex;
    QString failure;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            // n = next++ hands out numbers atomically; moving next past customers stops the other
            // threads after their current sign-in.
            for (int n = next++; n <= customers; n = next++) {
                DSConnection c;
                c.setHostName(host);
                c.setPort(port);
                try {
                    c.open();
                    const remote::GirisCevabi a =
                        remote::GirisYap(c, {workstation(n), account(n), QString::fromLatin1(kPassword), 3});
                    if (!a.basarili())
                        throw std::runtime_error("sign-in refused");
                    // The customer's connection keeps the host and port of the sign-in plus its
                    // token, with 1 s to connect and 30 s to read. Each customer gets seedValue
                    // times 1000 plus n as its seed, so seed 1 gives customer 7 the seed 1007.
                    DSConnectionSettings s = c.settings();
                    s.token = a.token;
                    s.connectTimeoutMs = 1000;
                    s.readTimeoutMs = 30000;
                    (*load)[std::size_t(n - 1)] = std::make_unique<LoadCustomer>(s, *a.bilgi, choices, seedValue * 1000 + quint32(n));
                } catch (const std::exception &e) {
                    // The first failure ends the sign-ins; a later failure from another thread may
                    // replace its message.
                    const std::lock_guard lock(failureMutex);
                    failure = QStringLiteral("sign-in of customer %1: %2").arg(n).arg(QString::fromUtf8(e.what()));
                    next = customers + 1;
                    return;
                }
            }
        });
    }
    for (auto &w : workers)
        w.join();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return false;
    }
    return true;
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
    const QCommandLineOption customersOpt(QStringLiteral("customers"), QStringLiteral("Simulated customers (1 to 999)."),
                                          QStringLiteral("n"), QStringLiteral("50"));
    const QCommandLineOption secondsOpt(QStringLiteral("seconds"), QStringLiteral("Length of the load."), QStringLiteral("s"),
                                        QStringLiteral("60"));
    const QCommandLineOption killsOpt(QStringLiteral("kills"), QStringLiteral("kill -9 of the own server at random moments."),
                                      QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption workersOpt(QStringLiteral("workers"), QStringLiteral("Server worker threads."),
                                        QStringLiteral("n"), QStringLiteral("8"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("n"),
                                     QStringLiteral("1"));
    const QCommandLineOption searchOpt(QStringLiteral("search-percent"), QStringLiteral("Share of the calls that are stock searches."),
                                       QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption keepOpt(QStringLiteral("keep"), QStringLiteral("Keep the database and the server log."));
    const QCommandLineOption targetOpt(QStringLiteral("target"),
                                       QStringLiteral("Drive the running server (or balancer) at host:port instead of starting one; "
                                                      "needs --db."),
                                       QStringLiteral("host:port"));
    const QCommandLineOption dbOpt(QStringLiteral("db"),
                                   QStringLiteral("The database the target uses (SQLite file or postgresql:// address): "
                                                  "accounts are made and the calls checked there."),
                                   QStringLiteral("location"));
    const QCommandLineOption prepareOpt(QStringLiteral("prepare"),
                                        QStringLiteral("Only make the customers' accounts in --db, then exit."));
    const QCommandLineOption killPidOpt(QStringLiteral("kill-pid"),
                                        QStringLiteral("With --target: kill -9 this process (one server instance) in the "
                                                       "middle of the load."),
                                        QStringLiteral("pid"));
    parser.addOptions({serverOpt, customersOpt, secondsOpt, killsOpt, workersOpt, seedOpt, searchOpt, keepOpt, targetOpt, dbOpt,
                       prepareOpt, killPidOpt});
    parser.process(app);
    // Customers are clamped to 1 through 999 so account names keep three digits, and the run lasts
    // at least 0.5 s.
    const int customers = std::clamp(parser.value(customersOpt).toInt(), 1, 999);
    const double seconds = std::max(0.5, parser.value(secondsOpt).toDouble());
    const int kills = std::max(0, parser.value(killsOpt).toInt());
    const quint32 seedValue = parser.value(seedOpt).toUInt();
    const bool external = parser.isSet(targetOpt);
    // Exit code 2 marks a usage or setup failure, 1 marks faults found, and 0 a clean run.
    if ((external || parser.isSet(prepareOpt)) && !parser.isSet(dbOpt)) {
        std::fprintf(stderr, "--target and --prepare need --db, the database the servers use\n");
        return 2;
    }
    if (external && kills > 0) {
        std::fprintf(stderr, "--kills restarts the own server; with --target use --kill-pid\n");
        return 2;
    }
    // Numbers of 1 or below are refused: kill treats 0 and negative numbers as process groups, and
    // 1 is init.
    if (parser.isSet(killPidOpt) && (!external || parser.value(killPidOpt).toInt() <= 1)) {
        std::fprintf(stderr, "--kill-pid needs --target and a process number\n");
        return 2;
    }
    QString targetHost;
    int port = 0;
    if (external) {
        const QString t = parser.value(targetOpt);
        // The host is everything before the last colon; for example, db.local:8080 gives db.local
        // and port 8080.
        targetHost = t.section(u':', 0, -2);
        bool ok = false;
        port = t.section(u':', -1).toInt(&ok);
        if (targetHost.isEmpty() || !ok || port < 1 || port > 65535) {
            std::fprintf(stderr, "--target must be host:port\n");
            return 2;
        }
    }

    // Prepare-only mode makes the accounts in --db and exits without any load.
    if (parser.isSet(prepareOpt)) {
        try {
            Database db(parser.value(dbOpt));
            prepareAccounts(db, customers);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "preparing the accounts: %s\n", e.what());
            return 2;
        }
        std::printf("%d accounts ready\n", customers);
        return 0;
    }

    QTemporaryDir dir;
    // The directory holds the own database and the server log; with --keep it is left in place
    // after the run.
    dir.setAutoRemove(!parser.isSet(keepOpt));
    const QString dbPath = external ? parser.value(dbOpt) : dir.filePath(QStringLiteral("telmora.db"));
    // The process object exists in both modes but is started only when there is no --target.
    ServerProcess server(parser.value(serverOpt), dir.filePath(QStringLiteral("server.log")));
    if (!external)
        port = freePort();
    const QStringList args{QStringLiteral("--db"), dbPath, QStringLiteral("--port"), QString::number(port),
                           QStringLiteral("--workers"), parser.value(workersOpt), QStringLiteral("--quiet")};

    QElapsedTimer clock;
    clock.start();
    // The first start with --demo fills a new database and is then stopped, so that accounts and
    // seed data can be written to the file while no server runs.
    if (!external) {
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
    }
    LoadCustomer::Choices choices;
    choices.searchPercent = std::clamp(parser.value(searchOpt).toInt(), 0, 100);
    qint64 lastOrder = 0;
    try {
        // The accounts and the seed data are written straight into the database; with --target,
        // the running servers share this same database.
        Database db(dbPath);
        prepareAccounts(db, customers);
        lastOrder = seed(db, customers, &choices);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "seeding: %s\n", e.what());
        return 2;
    }
    // The own server is started again, now without --demo, for the load itself.
    if (!external && !server.start(args, 60000)) {
        std::fprintf(stderr, "%s\n", qPrintable(server.error()));
        return 2;
    }
    if (external)
        std::printf("%d accounts ready in %.1f s; driving %s\n", customers, clock.elapsed() / 1000.0,
                    qPrintable(parser.value(targetOpt)));
    else
        std::printf("demo database and %d accounts ready in %.1f s; server on port %d\n", customers, clock.elapsed() / 1000.0,
                    port);

    std::vector<std::unique_ptr<LoadCustomer>> load;
    clock.restart();
    // Through a balancer the sign-ins spread over the instances; a lone server takes them one by one.
    if (!signIn(external ? targetHost : QStringLiteral("127.0.0.1"), port, customers, external ? 4 : 1, choices, seedValue,
                &load))
        return 2;
    std::printf("%d sign-ins in %.1f s\n", customers, clock.elapsed() / 1000.0);

    std::atomic_bool stop{false};
    std::vector<std::thread> threads;
    clock.restart();
    // Each customer runs in its own thread; the threads share only stop and the answered counter.
    for (auto &c : load)
        threads.emplace_back([&c, &stop] { c->run(stop); });

    // The kills fall at random moments of the run, at least 200 ms apart so each restart sees load.
    std::mt19937 random(seedValue);
    std::vector<qint64> killAt;
    // Kill times are drawn from 200 ms up to the run's length less 200 ms, with the upper bound at
    // least 300 ms; for example, 60 s gives 200 to 59800 ms. Sorted, they are met in order, and a
    // time already passed during a restart is acted on at once.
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
        // Restart time is measured from just after the kill until start returns, and is averaged
        // over the kills in the report.
        server.kill9();
        ++killed;
        QElapsedTimer restart;
        restart.start();
        // A failed restart ends the kill loop and skips the rest of the run's wait.
        if (!server.start(args, 60000)) {
            serverFault = u"restart after kill " + QString::number(killed) + u": " + server.error();
            break;
        }
        restartMsTotal += restart.elapsed();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // One instance behind the balancer killed in the middle; the others must take its customers.
    double instanceKilledAt = -1;
    qint64 answeredAtKill = 0;
    if (parser.isSet(killPidOpt)) {
        // The instance is killed halfway through --seconds; the answered total is read first so
        // the calls answered after the kill can be counted.
        const qint64 wait = qint64(seconds * 500) - clock.elapsed();
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        const pid_t pid = pid_t(parser.value(killPidOpt).toInt());
        answeredAtKill = LoadCustomer::answeredTotal();
        if (::kill(pid, SIGKILL) == 0)
            instanceKilledAt = clock.elapsed() / 1000.0;
        else
            serverFault = QStringLiteral("kill -9 of process %1 failed: %2").arg(pid).arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Sleeps out the rest of the run unless a server fault has already ended it.
    const qint64 left = qint64(seconds * 1000) - clock.elapsed();
    if (left > 0 && serverFault.isEmpty())
        std::this_thread::sleep_for(std::chrono::milliseconds(left));
    stop = true;
    const double elapsed = clock.elapsed() / 1000.0;
    // The count after the kill runs up to this moment, not through the settling after the stop.
    const qint64 answeredAtStop = LoadCustomer::answeredTotal();
    QElapsedTimer ending;
    ending.start();
    for (auto &t : threads)
        t.join();
    // How long the customers took to finish after the stop, including any settling of unanswered
    // calls.
    const qint64 endingMs = ending.elapsed();
    // Only the own server is stopped; failing to stop within 60 s is reported unless a server
    // fault is already recorded.
    if (!external && !server.terminate(60000) && serverFault.isEmpty())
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
        // fewest starts at -1 so that the first customer's count replaces it.
        fewest = fewest < 0 ? k.done : std::min(fewest, k.done);
        most = std::max(most, k.done);
        total.done += k.done;
        total.unanswered += k.unanswered;
        total.settledDone += k.settledDone;
        total.settledNotDone += k.settledNotDone;
        total.reads += k.reads;
        total.orders += qint64(c->orders().size());
        latencies.insert(latencies.end(), k.latencyUs.begin(), k.latencyUs.end());
        for (int kind = 0; kind < LoadCustomer::KindCount; ++kind) {
            auto &into = total.latencyUsByKind[std::size_t(kind)];
            into.insert(into.end(), k.latencyUsByKind[std::size_t(kind)].begin(), k.latencyUsByKind[std::size_t(kind)].end());
            total.unansweredByKind[std::size_t(kind)] += k.unansweredByKind[std::size_t(kind)];
        }
        faults += c->faults();
    }
    qint64 ordersInDb = 0, linesInDb = 0;
    try {
        // An exception while checking becomes a fault rather than ending the program, so the
        // report still prints.
        faults += check(dbPath, load, lastOrder, &ordersInDb, &linesInDb);
    } catch (const std::exception &e) {
        faults << u"the check of the database failed: "_s + QString::fromUtf8(e.what());
    }

    if (external)
        std::printf("%d customers through %s, %.1f s", customers, qPrintable(parser.value(targetOpt)), elapsed);
    else
        std::printf("%d customers, %.1f s, %d kills (restart %.0f ms on average)", customers, elapsed, killed,
                    killed ? double(restartMsTotal) / killed : 0.0);
    std::printf("; the last calls ended %lld ms after the stop\n", static_cast<long long>(endingMs));
    if (instanceKilledAt >= 0) {
        // The rate after the kill divides the calls answered between the kill and the stop by the
        // seconds between them.
        const double after = elapsed - instanceKilledAt;
        std::printf("instance %s killed (kill -9) at %.1f s; calls answered after it: %lld (%.0f/s)\n",
                    qPrintable(parser.value(killPidOpt)), instanceKilledAt, static_cast<long long>(answeredAtStop - answeredAtKill),
                    after > 0 ? (answeredAtStop - answeredAtKill) / after : 0.0);
    }
    // Each percentile call reorders latencies, which is harmless because only order statistics are
    // read from it.
    std::printf("calls answered: %lld (%.0f/s), p50 %.1f ms, p95 %.1f ms, p99 %.1f ms\n", static_cast<long long>(latencies.size()),
                double(latencies.size()) / elapsed, percentile(latencies, 0.50) / 1000.0, percentile(latencies, 0.95) / 1000.0,
                percentile(latencies, 0.99) / 1000.0);
    std::printf("  %-12s %9s %8s %9s %9s %11s\n", "kind", "answered", "per s", "p50 ms", "p99 ms", "unanswered");
    for (int kind = 0; kind < LoadCustomer::KindCount; ++kind) {
        auto &v = total.latencyUsByKind[std::size_t(kind)];
        const qint64 n = qint64(v.size());
        std::printf("  %-12s %9lld %8.0f %9.1f %9.1f %11lld\n", LoadCustomer::kindName(LoadCustomer::Kind(kind)),
                    static_cast<long long>(n), double(n) / elapsed, percentile(v, 0.50) / 1000.0, percentile(v, 0.99) / 1000.0,
                    static_cast<long long>(total.unansweredByKind[std::size_t(kind)]));
    }
    std::printf("changes answered as done: %lld (%.0f/s); basket reads: %lld; orders: %lld stored with %lld lines\n",
                static_cast<long long>(total.done), total.done / elapsed, static_cast<long long>(total.reads),
                static_cast<long long>(ordersInDb), static_cast<long long>(linesInDb));
    std::printf("changes answered per customer: fewest %lld, most %lld\n", static_cast<long long>(fewest),
                static_cast<long long>(most));
    std::printf("changes without an answer: %lld, found done %lld, not done %lld\n", static_cast<long long>(total.unanswered),
                static_cast<long long>(total.settledDone), static_cast<long long>(total.settledNotDone));
    // integrity_check is mentioned only for SQLite, as check() runs it only there.
    std::printf("%sthe database against every answered call: %s\n", !isPostgreSqlLocation(dbPath) ? "integrity_check and " : "",
                faults.isEmpty() ? "ok" : "FAULTS");
    // At most 50 faults are printed, with the total count shown first when there are more.
    if (faults.size() > 50)
        std::printf("%lld faults, the first 50:\n", static_cast<long long>(faults.size()));
    for (const QString &f : faults.mid(0, 50))
        std::printf("  %s\n", qPrintable(f));
    if (parser.isSet(keepOpt) && !external)
        std::printf("database and server log kept in %s\n", qPrintable(dir.path()));
    // Any fault gives exit code 1; usage and setup failures already returned 2.
    return faults.isEmpty() ? 0 : 1;
}
