// Server benchmarks: catalogue search latency on a large demo catalogue, and calls per second over
// HTTP with several connections.
//
//   TELMORA_BENCH_SCALE  catalogue multiplier (20,000 items each; default 50 = 1,000,000 items)
//   TELMORA_BENCH_DB     database file, kept and reused between runs (default in the temp folder)

#include "remote/giris.h"
#include "server/demodata.h"
#include "server/dispatcher.h"
#include "server/methodserver.h"
#include "server/sessions.h"
#include "server/signin.h"
#include "server/database.h"
#include "server/stocksearch.h"
#include "server/storage.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

using namespace telmora::server;

namespace {

// Set in main before any benchmark runs and pointing at a local there, so it stays valid only
// until main returns; every benchmark reads the database through it.
Storage *g_storage = nullptr;
// Read back from the server after listening on port 0, so it holds the port the system picked.
int g_port = 0;
httplib::Headers g_auth;   // the session token of the demo customer's sign-in
// Filled once in main before the benchmarks are registered and only read afterwards.
QString g_code, g_oem, g_name;

// Each iteration times both the index search and loading those rows with the customer's terms into
// the answer table. The terms are fetched once outside the loop, so their lookup is not timed. The
// rows counter holds the hit count of the last iteration.
void searchBench(benchmark::State &state, const QString &text)
{
    Database &db = g_storage->db();
    const CustomerTerms terms = customerTerms(db, 1, 3);
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto ids = searchStock(db, text, {});
        const auto table = stockTable(loadStock(db, ids, terms));
        rows = ids.size();
        // Using the table's text size keeps the compiler from dropping the table build as unused.
        benchmark::DoNotOptimize(table.text.size());
    }
    state.counters["rows"] = double(rows);
}

void BM_SearchExactCode(benchmark::State &state) { searchBench(state, g_code); }
void BM_SearchOemNumber(benchmark::State &state) { searchBench(state, g_oem); }
void BM_SearchNameWords(benchmark::State &state) { searchBench(state, g_name); }
void BM_SearchBroadWord(benchmark::State &state) { searchBench(state, QStringLiteral("BALATA")); }

// The same name search without the trigram index: a LIKE scan over the name column.
void BM_NameScanWithoutIndex(benchmark::State &state)
{
    Database &db = g_storage->db();
    for (auto _ : state) {
        // The statement is prepared inside the loop, so each iteration also pays for preparing it.
        // The leading % in both patterns keeps SQLite from using an ordinary index on either
        // column, so rows are scanned.
        Statement st(db, "SELECT stokno FROM stok WHERE adi LIKE ? AND model LIKE ? LIMIT 1000");
        st.bind(1, "%FREN BALATASI%").bind(2, "%DOBLO%");
        int n = 0;
        while (st.step())
            ++n;
        benchmark::DoNotOptimize(n);
    }
}

void BM_HttpSmallCall(benchmark::State &state)
{
    // Each benchmark thread builds its own client, so Threads(8) means eight keep-alive
    // connections to the server at once.
    httplib::Client cli("127.0.0.1", g_port);
    cli.set_keep_alive(true);
    cli.set_tcp_nodelay(true);
    const std::string body = R"({"_parameters":[])";
    for (auto _ : state) {
        auto res = cli.Post("/datasnap/rest/TServerMethods1/TeslimVer", g_auth, R"({"_parameters":[]})", "application/json");
        if (!res || res->status != 200)
            state.SkipWithError("call failed");
    }
    // With UseRealTime this reports calls per second of wall time across all threads.
    state.SetItemsProcessed(state.iterations());
}

void BM_HttpStockSearch(benchmark::State &state)
{
    httplib::Client cli("127.0.0.1", g_port);
    cli.set_keep_alive(true);
    cli.set_tcp_nodelay(true);
    // Built once outside the timing; the second parameter is the same customer object the other
    // benchmarks send.
    const std::string body = R"({"_parameters":[")" + g_name.toStdString()
                             + R"(",{"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FCARINO":1,"FMusteriTipi":3}}]})";
    for (auto _ : state) {
        auto res = cli.Post("/datasnap/rest/TServerMethods1/StokAraGetir", g_auth, body, "application/json");
        if (!res || res->status != 200)
            state.SkipWithError("call failed");
    }
    state.SetItemsProcessed(state.iterations());
}

// A quick order of 10,000 lines resolved in one call over HTTP: stock codes, OEM numbers and
// manufacturer codes written in other forms (lower case, dashes), and one line in 20 unknown.
void BM_HttpQuickOrder10000(benchmark::State &state)
{
    QByteArray lines;
    {
        // Picking every 97th stock number spreads the lines over the catalogue. At the default
        // 1,000,000 items about 10,300 rows match, so LIMIT gives the full 10,000; a smaller
        // catalogue gives fewer lines.
        Statement st(g_storage->db(), "SELECT kod, oem1, ureticikodu FROM stok WHERE stokno % 97 = 0 ORDER BY stokno LIMIT 10000");
        int i = 0;
        while (st.step() && i < 10000) {
            // Cycles by line: i%3 == 0 is a lower-cased stock code, 1 an OEM number, 2 a
            // manufacturer code.
            QString code = i % 3 == 0 ? st.text(0).toLower() : i % 3 == 1 ? st.text(1) : st.text(2);
            if (i % 20 == 19)
                code = QStringLiteral("YOK-%1").arg(i);
            if (i % 5 == 1)
                code.insert(2, u'-');
            // The backslash is written literally because these lines go inside a JSON string,
            // where \n and \t are the escapes for newline and tab.
            if (!lines.isEmpty())
                lines += "\\n";
            // The quantity runs from 1 to 9.
            lines += code.toUtf8() + "\\t" + QByteArray::number(i % 9 + 1);
            ++i;
        }
    }
    httplib::Client cli("127.0.0.1", g_port);
    // A single call resolves all the lines, so the read timeout is raised to 60 seconds.
    cli.set_read_timeout(60);
    const std::string body = R"({"_parameters":[{"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FCARINO":1,"FMusteriTipi":3}},")"
                             + lines.toStdString() + R"("]})";
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto res = cli.Post("/datasnap/rest/TServerMethods1/HizliSiparisCozumle", g_auth, body, "application/json");
        if (!res || res->status != 200) {
            state.SkipWithError("call failed");
            // Stops at the first failure rather than timing further failing calls.
            break;
        }
        bytes = res->body.size();
    }
    state.counters["answer_kB"] = double(bytes) / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int scale = qEnvironmentVariableIsSet("TELMORA_BENCH_SCALE") ? qEnvironmentVariableIntValue("TELMORA_BENCH_SCALE") : 50;
    // The scale is part of the default file name, so catalogues of different sizes do not share
    // one database.
    const QString path = qEnvironmentVariableIsSet("TELMORA_BENCH_DB")
                             ? qEnvironmentVariable("TELMORA_BENCH_DB")
                             : QDir::temp().filePath(QStringLiteral("telmora-bench-%1.db").arg(scale));
    Storage storage(path);
    g_storage = &storage;
    // A database that already holds stock is reused as it is; demo data is generated only into an
    // empty one.
    if (!hasStock(storage.db())) {
        QElapsedTimer t;
        t.start();
        fillDemoData(storage.db(), scale);
        std::printf("generated %d items in %.1f s\n", demoBaseItems * scale, t.elapsed() / 1000.0);
    }
    std::printf("catalogue: %lld items, database %s (%.0f MB)\n", queryInt(storage.db(), "SELECT COUNT(*) FROM stok"),
                qPrintable(path), QFile(path).size() / 1048576.0);
    {
        // Search texts taken from the middle of the catalogue.
        Statement st(storage.db(), "SELECT kod, oem1 FROM stok WHERE stokno = (SELECT MAX(stokno) / 2 FROM stok)");
        // At 1,000,000 items this picks stock number 500,000.
        st.step();
        g_code = st.text(0);
        g_oem = st.text(1);
        g_name = QStringLiteral("FREN BALATASI DOBLO");
    }
    Sessions sessions(storage);
    Dispatcher dispatcher(storage, sessions);
    SignIn signIn(storage, sessions, {});
    MethodServer server(dispatcher, signIn, 8, false);
    if (!server.listen("127.0.0.1", 0))
        return 1;
    g_port = server.port();
    {
        httplib::Client cli("127.0.0.1", g_port);
        // Signs in once; the token in g_auth is shared by every HTTP benchmark and thread.
        const remote::GirisIstegi req{QStringLiteral("DEMO-MUSTERI"), QStringLiteral("MUSTERI"), QStringLiteral("MUSTERI1"), 3};
        const QByteArray body = req.toJson();
        auto res = cli.Post((std::string("/datasnap/rest/") + remote::girisYolu).c_str(), body.constData(),
                            std::size_t(body.size()), "application/json");
        const QString token = res && res->status == 200 ? remote::GirisCevabi::fromJson(res->body).token : QString();
        if (token.isEmpty()) {
            std::fprintf(stderr, "sign-in as the demo customer failed\n");
            return 1;
        }
        g_auth.emplace("Authorization", "Bearer " + token.toStdString());
    }

    benchmark::RegisterBenchmark("search/exact_code", BM_SearchExactCode)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("search/oem_number", BM_SearchOemNumber)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("search/name_words", BM_SearchNameWords)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("search/broad_word_1000_rows", BM_SearchBroadWord)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("search/name_like_scan_no_index", BM_NameScanWithoutIndex)->Unit(benchmark::kMicrosecond);
    // UseRealTime measures wall time, so adding threads shows how the server's calls per second
    // scale.
    for (int threads : {1, 4, 8})
        benchmark::RegisterBenchmark("http/TeslimVer", BM_HttpSmallCall)->Threads(threads)->UseRealTime()->Unit(benchmark::kMicrosecond);
    for (int threads : {1, 4})
        benchmark::RegisterBenchmark("http/StokAraGetir_name", BM_HttpStockSearch)->Threads(threads)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("http/HizliSiparisCozumle_10000_lines", BM_HttpQuickOrder10000)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    // Called after registration; it consumes the benchmark command-line flags such as a filter.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The server is stopped before storage, which it uses, goes out of scope.
    server.stop();
    return 0;
}
