// Basket adds with PostgreSQL a network hop away: a small TCP proxy on loopback delays every chunk
// by 2 ms each way between telmora-server and the database, then 1 and 8 customers add lines as
// fast as they can, each on its own connection, for a fixed time. Prints adds per second and the
// latency of one add (median, 95th percentile) for each.
//
//   TELMORA_BENCH_PG      libpq URI of a PostgreSQL database to use (required), for example
//                         tools/pgtest.sh start DIR && TELMORA_BENCH_PG=$(cat DIR/url)
//   TELMORA_BENCH_SERVER  the telmora-server program (default: ../server/telmora-server beside this one)
//   TELMORA_BENCH_DELAY   milliseconds each way (2)
//   TELMORA_BENCH_SECONDS seconds per run (10)
//   TELMORA_BENCH_CUSTOMERS the runs, comma-separated (1,8)
//   TELMORA_BENCH_CALL    add (default) or search: name-word searches of the demo catalogue instead,
//                         for their CPU per call (run it on a database with the demo data)

#include "server/database.h"
#include "server/sessions.h"
#include "server/storage.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace telmora::server;
using Clock = std::chrono::steady_clock;

namespace {

// Falls back when the variable is unset or not an integer; e.g. TELMORA_BENCH_DELAY=abc gives 2,
// while "0" is returned as 0.
int envInt(const char *name, int fallback)
{
    const QByteArray v = qgetenv(name);
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : fallback;
}

// One direction of a proxied connection: a reader stamps each chunk with the moment it may go on,
// a writer sends it then, so the delay is added once per chunk and chunks keep their order.
class DelayedPipe
{
public:
    // Both threads start here and run until the source closes or a send fails; the destructor
    // blocks on joining them, so a pipe lives as long as its connection.
    DelayedPipe(int from, int to, std::chrono::microseconds delay) : m_from(from), m_to(to), m_delay(delay)
    {
        m_reader = std::thread([this] { read(); });
        m_writer = std::thread([this] { write(); });
    }
    ~DelayedPipe()
    {
        m_reader.join();
        m_writer.join();
    }

private:
    void read()
    {
        char buf[65536];
        for (;;) {
            // recv returning 0 (peer closed) or an error marks the pipe done, but the writer still
            // sends every chunk already queued before it ends.
            const ssize_t n = ::recv(m_from, buf, sizeof buf, 0);
            std::lock_guard lock(m_mutex);
            if (n <= 0) {
                m_done = true;
                m_cv.notify_one();
                return;
            }
            // The due time is stamped on arrival: a chunk read at t goes out at t + delay however
            // long earlier chunks waited, as long as the writer keeps up.
            m_queue.push_back({Clock::now() + m_delay, std::string(buf, std::size_t(n))});
            m_cv.notify_one();
        }
    }
    void write()
    {
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [this] { return m_done || !m_queue.empty(); });
            // The queue can only be empty here once the reader is done; shutting the write side
            // passes the end of stream on to the other end.
            if (m_queue.empty()) {
                ::shutdown(m_to, SHUT_WR);
                return;
            }
            Chunk c = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            // Sleeps with the lock released, so the reader keeps queuing chunks meanwhile.
            std::this_thread::sleep_until(c.due);
            std::size_t sent = 0;
            while (sent < c.data.size()) {
                const ssize_t n = ::send(m_to, c.data.data() + sent, c.data.size() - sent, MSG_NOSIGNAL);
                // A failed send shuts the read side of the source, so the reader's recv returns
                // and both threads can be joined.
                if (n <= 0) {
                    ::shutdown(m_from, SHUT_RD);
                    return;
                }
                sent += std::size_t(n);
            }
        }
    }

    struct Chunk {
        Clock::time_point due;
        std::string data;
    };
    int m_from, m_to;
    std::chrono::microseconds m_delay;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Chunk> m_queue;
    bool m_done = false;
    std::thread m_reader, m_writer;
};

int tcpSocket()
{
    // TCP_NODELAY makes small messages go out at once instead of being held back by Nagle's
    // algorithm, which would add to the set delay.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return s;
}

// Accepts on a loopback port and joins each connection to the database's port through two
// delayed pipes. Lives until the program ends.
class DelayProxy
{
public:
    DelayProxy(int targetPort, std::chrono::microseconds delay) : m_target(targetPort), m_delay(delay)
    {
        // Binds loopback with port 0, so the kernel picks a free port; getsockname reads it back
        // into m_port.
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listener, 128);
        socklen_t len = sizeof a;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        // The accept loop runs on a detached thread for the rest of the program.
        std::thread([this] { serve(); }).detach();
    }
    int port() const { return m_port; }

private:
    void serve()
    {
        for (;;) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                continue;
            const int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // Each client connection gets its own connection to the target port on loopback, so
            // the database must listen on this machine.
            const int server = tcpSocket();
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(quint16(m_target));
            // When the database cannot be reached the client connection is dropped and the loop
            // waits for the next one.
            if (::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
                ::close(client);
                ::close(server);
                continue;
            }
            // Each connection's pipes run until either side closes; then their sockets go.
            std::thread([client, server, delay = m_delay] {
                {
                    // The pipes' destructors join their threads, so this block ends only when both
                    // directions have finished; only then are the sockets closed.
                    DelayedPipe up(client, server, delay);
                    DelayedPipe down(server, client, delay);
                }
                ::close(client);
                ::close(server);
            }).detach();
        }
    }

    int m_target;
    std::chrono::microseconds m_delay;
    int m_listener = -1;
    int m_port = 0;
};

// Customers 9001... with their accounts and 2,000 items, made once in the database.
void prepare(Database &db, int customers)
{
    // Skips all setup when enough bench customers (carino above 9000) already exist; the items are
    // checked separately below.
    if (queryInt(db, "SELECT COUNT(*) FROM cari WHERE carino > 9000") >= customers)
        return;
    // All inserts run in one transaction; ON CONFLICT DO NOTHING lets a rerun over partly prepared
    // data go through.
    Transaction tx(db);
    db.execScript("INSERT INTO satici (saticino, adi) VALUES (9001, 'BENCH') ON CONFLICT DO NOTHING");
    for (int i = 1; i <= customers; ++i) {
        const QByteArray n = QByteArray::number(9000 + i);
        // Customer 9000 + i with code B followed by its number and a discount of 5, under seller
        // 9001, plus a user row with the same number and musteritipi 3.
        db.execScript(QByteArray("INSERT INTO cari (carino, carikod, cariadi, indirim, saticino) VALUES (" + n + ", 'B" + n + "', 'BENCH " + n
                       + "', 5, 9001) ON CONFLICT DO NOTHING; INSERT INTO kullanici (sirano, adi, sifre, musteritipi, carino) VALUES ("
                       + n + ", 'BENCH" + n + "', 'x', 3, " + n + ") ON CONFLICT DO NOTHING")
                          .constData());
    }
    // Items 900001 to 902000, with prices 10 + g % 500 and discounts g % 10 and g % 3.
    if (queryInt(db, "SELECT COUNT(*) FROM stok WHERE stokno > 900000") < 2000)
        db.execScript("INSERT INTO stok (stokno, kod, adi, listefiyat, isk1, isk2, durum) "
                      "SELECT 900000 + g, 'BK' || g, 'BENCH PARCA ' || g, 10 + g % 500, g % 10, g % 3, 1 "
                      "FROM generate_series(1, 2000) g ON CONFLICT DO NOTHING");
    tx.commit();
}

// CPU time a process used so far, in milliseconds (utime + stime of /proc/PID/stat); 0 when gone.
double cpuMs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = f.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    // Clock ticks to milliseconds, e.g. 250 ticks at 100 per second is 2,500 ms.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// CPU time of the database's client backends (this machine's PostgreSQL), in milliseconds.
double databaseCpuMs(Database &db)
{
    // The backends' /proc entries can be read only on this machine, so a remote database adds 0
    // for each of them.
    Statement st(db, "SELECT pid FROM pg_stat_activity WHERE backend_type = 'client backend'");
    double sum = 0;
    while (st.step())
        sum += cpuMs(st.int64(0));
    return sum;
}

struct RunResult {
    int customers = 0;
    qint64 adds = 0, failures = 0;
    double seconds = 0, p50 = 0, p95 = 0;
};

bool g_search = false;

RunResult run(int port, const std::vector<QString> &tokens, int customers, int seconds)
{
    static const char *const texts[] = {"FREN BALATASI DOBLO", "YAG FILTRESI", "AMORTISOR CLIO", "BUJI", "DEBRIYAJ SETI FOCUS",
                                        "SILECEK", "TRIGER KAYISI", "RADYATOR LINEA"};
    std::atomic<bool> stop{false};
    std::atomic<qint64> failures{0};
    // One latency list per thread, so the threads never share a list; they are merged after the
    // joins.
    std::vector<std::vector<double>> latencies{std::size_t(customers)};
    std::vector<std::thread> threads;
    const Clock::time_point start = Clock::now();
    for (int c = 0; c < customers; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client cli("127.0.0.1", port);
            cli.set_keep_alive(true);
            cli.set_tcp_nodelay(true);
            // Token c belongs to customer 9001 + c, because main opens the tokens in that order.
            const httplib::Headers auth{{"Authorization", "Bearer " + tokens[std::size_t(c)].toStdString()}};
            const int carino = 9001 + c;
            const std::string session = R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FCARINO":)" + std::to_string(carino)
                                        + R"(,"FMusteriTipi":3,"FVarmi":true}})";
            for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
                // The item shifts with each customer and call, e.g. c = 1, i = 0 gives 900001 +
                // 211 = 900212.
                const int stokno = 900001 + (c * 211 + i) % 2000;
                const std::string body = g_search ? R"({"_parameters":[")" + std::string(texts[(c + i) % 8]) + R"(",)" + session + "]}"
                                                  : R"({"_parameters":[)" + session + "," + std::to_string(carino) + ","
                                                        + std::to_string(stokno) + R"(,"","",1,20,0,0,0,0,0,0,0]})";
                const Clock::time_point t0 = Clock::now();
                const auto res = cli.Post(g_search ? "/datasnap/rest/TServerMethods1/StokAraGetir" : "/datasnap/rest/TServerMethods1/SepetEkle2",
                                          auth, body, "application/json");
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                // An add counts as done only on status 200 with ",1]}" in the body; only the first
                // failure is printed, so a failing run does not flood stderr.
                if (!res || res->status != 200 || (!g_search && res->body.find(",1]}") == std::string::npos)) {
                    if (failures++ == 0)
                        std::fprintf(stderr, "add failed: %d %s\n", res ? res->status : 0, res ? res->body.c_str() : "");
                }
                else
                    latencies[std::size_t(c)].push_back(ms);
            }
        });
    }
    // The threads check stop between calls, so a call in flight still finishes; seconds is
    // measured up to after the joins and so includes it.
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (std::thread &t : threads)
        t.join();
    RunResult r;
    r.customers = customers;
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto &l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    r.adds = qint64(all.size());
    r.failures = failures;
    if (!all.empty()) {
        // Nearest-rank percentiles on the sorted list; e.g. 200 samples give index 100 for p50 and
        // 190 for p95, and the min keeps the index inside the list.
        r.p50 = all[all.size() / 2];
        r.p95 = all[std::min(all.size() - 1, all.size() * 95 / 100)];
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString uri = QString::fromLocal8Bit(qgetenv("TELMORA_BENCH_PG"));
    if (uri.isEmpty()) {
        std::fprintf(stderr, "TELMORA_BENCH_PG: the libpq URI of a PostgreSQL database is needed\n");
        return 2;
    }
    const int delayMs = envInt("TELMORA_BENCH_DELAY", 2);
    const int seconds = envInt("TELMORA_BENCH_SECONDS", 10);
    g_search = qgetenv("TELMORA_BENCH_CALL") == "search";
    QList<int> runs;
    for (const QString &n : QString::fromLocal8Bit(qgetenv("TELMORA_BENCH_CUSTOMERS")).split(u',', Qt::SkipEmptyParts))
        runs << n.toInt();
    if (runs.isEmpty())
        runs = {1, 8};
    // The setup and tokens cover the largest run; smaller runs use the first customers of those.
    const int most = *std::max_element(runs.begin(), runs.end());

    Storage storage(uri);
    prepare(storage.db(), most);
    Sessions sessions(storage);
    std::vector<QString> tokens;
    for (int c = 0; c < most; ++c)
        tokens.push_back(sessions.open(9001 + c, QStringLiteral("BENCH")));

    QUrl direct(uri);
    // The proxy forwards to the URI's port (5432 when none is given); the server gets the far URI,
    // rewritten to the proxy, while this program's own Storage connects directly.
    DelayProxy proxy(direct.port(5432), std::chrono::milliseconds(delayMs));
    QUrl far = direct;
    far.setHost(QStringLiteral("127.0.0.1"));
    far.setPort(proxy.port());

    QString program = QString::fromLocal8Bit(qgetenv("TELMORA_BENCH_SERVER"));
    if (program.isEmpty())
        program = QCoreApplication::applicationDirPath() + u"/../server/telmora-server";
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With port 0 the server picks its own port, which is read from its "listening on N" line,
    // waiting up to 60 s for each line of output.
    server.start(program, {QStringLiteral("--db"), far.toString(), QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                           QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--workers"), QStringLiteral("8"),
                           QStringLiteral("--quiet")});
    int port = 0;
    while (port == 0 && server.waitForReadyRead(60000)) {
        const QByteArray line = server.readLine();
        if (line.startsWith("listening on "))
            port = line.mid(13).trimmed().toInt();
    }
    if (port == 0) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }

    std::printf("database %d ms away each way; %d s per run\n", delayMs, seconds);
    const char *what = g_search ? "searches" : "adds";
    std::printf("%-10s %10s %9s/s %10s %10s %10s\n", "customers", what, what, "p50 ms", "p95 ms", "failed");
    double single = 0;
    for (int customers : runs) {
        // The bench customers' basket rows are deleted before the warm-up and again before the
        // timed run, so each starts from an empty basket.
        storage.db().execScript("DELETE FROM sepet WHERE carino > 9000");
        // A one-second warm-up whose result is thrown away.
        run(port, tokens, customers, 1);   // connections opened, statements prepared
        storage.db().execScript("DELETE FROM sepet WHERE carino > 9000");
        // CPU is read before and after the run; the differences divided by the number of calls
        // give the CPU per call.
        const double server0 = cpuMs(server.processId()), db0 = databaseCpuMs(storage.db());
        const RunResult r = run(port, tokens, customers, seconds);
        const double serverCpu = cpuMs(server.processId()) - server0, dbCpu = databaseCpuMs(storage.db()) - db0;
        const double rate = double(r.adds) / r.seconds;
        // The ratio is printed only for runs that come after a one-customer run in the list.
        if (customers == 1)
            single = rate;
        std::printf("%-10d %10lld %10.1f %10.2f %10.2f %10lld", customers, r.adds, rate, r.p50, r.p95, r.failures);
        if (customers > 1 && single > 0)
            std::printf("   %.2fx one customer", rate / single);
        if (r.adds > 0)
            std::printf("\n%10s CPU per call: server %.3f ms, database %.3f ms", "", serverCpu / double(r.adds),
                        dbCpu / double(r.adds));
        std::printf("\n");
        std::fflush(stdout);
    }
    // The server is asked to stop and given up to 10 seconds to exit.
    server.terminate();
    server.waitForFinished(10000);
    return 0;
}
