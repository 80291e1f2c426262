// Stock search on a large catalogue measured over the wire: 200 fixed, realistic search texts
// (stock codes, OEM numbers with and without their dashes, one to three name words, typos that
// match nothing) sent as StokAraGetir calls over HTTP on loopback, keep-alive, one connection;
// p50/p95/p99 of the wall time per call, per kind of text. Then, side by side in one process, the
// name search through the index against the same search as a LIKE scan over the names.
//
//   TELMORA_BENCH_DB     database file, kept and reused between runs (default in the temp folder), or
//                        a PostgreSQL URI (the same 200 texts against PostgreSQL)
//   TELMORA_BENCH_SCALE  catalogue multiplier for a new database (20,000 items each; default 50)
//   BENCH_ROUNDS         times the list of 200 is sent (default 5)

#include "platform/dataset/clientdataset.h"
#include "remote/giris.h"
#include "remote/wire.h"
#include "server/demodata.h"
#include "server/dispatcher.h"
#include "server/methodserver.h"
#include "server/searchtext.h"
#include "server/sessions.h"
#include "server/signin.h"
#include "server/database.h"
#include "server/stocksearch.h"
#include "server/storage.h"

#include <httplib.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

using namespace telmora::server;
using namespace Qt::StringLiterals;

namespace {

struct Query {
    QString kind;
    QString text;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

QStringList wordsOf(const QString &s) { return s.split(u' ', Qt::SkipEmptyParts); }

// Two neighbouring letters swapped and the last one doubled: a typing slip no item name has.
QString typo(const QString &word)
{
    QString w = word;
    if (w.size() >= 3)
        std::swap(w[1], w[2]);
    return w + w.back();
}

std::vector<Query> makeQueries(Database &db)
{
    std::vector<Query> q;
    const qint64 items = queryInt(db, "SELECT COUNT(*) FROM stok");
    Statement st(db, "SELECT kod, oem1, adi, model, marka FROM stok WHERE stokno = ?");
    auto row = [&](qint64 k, int of) {
        st.reset();
        st.bind(1, qint64(1 + (k * 7919 + of * 104729) % items));
        st.step();
    };
    for (int k = 0; k < 40; ++k) {
        row(k, 1);
        const QString code = st.text(0);
        q.push_back({QStringLiteral("code"), k % 4 == 3 ? code.toLower() : code});
    }
    for (int k = 0; k < 40; ++k) {
        row(k, 2);
        const QString oem = st.text(1);
        q.push_back({k % 2 ? QStringLiteral("oem plain") : QStringLiteral("oem as written"), k % 2 ? codeKey(oem) : oem});
    }
    for (int k = 0; k < 90; ++k) {
        row(k, 3);
        const QStringList name = wordsOf(foldSearchText(st.text(2)));
        const QString model = wordsOf(foldSearchText(st.text(3))).value(0);
        const int n = k % 3 + 1;
        QStringList words{name.value(0)};
        if (n == 2)
            words << model;
        if (n == 3)
            words << name.value(1) << model;
        q.push_back({QStringLiteral("%1 word%2").arg(n).arg(n > 1 ? QStringLiteral("s") : QString()), words.join(u' ')});
    }
    for (int k = 0; q.size() < 200; ++k) {
        row(k, 4);
        const QStringList name = wordsOf(foldSearchText(st.text(2)));
        const QString model = wordsOf(foldSearchText(st.text(3))).value(0);
        const QString text = k % 2 ? typo(name.value(0)) + u' ' + model : name.value(0) + u' ' + typo(model);
        if (searchStock(db, text, {}).empty())
            q.push_back({QStringLiteral("no match"), text});
    }
    return q;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int scale = qEnvironmentVariableIsSet("TELMORA_BENCH_SCALE") ? qEnvironmentVariableIntValue("TELMORA_BENCH_SCALE") : 50;
    const int rounds = qEnvironmentVariableIsSet("BENCH_ROUNDS") ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 5;
    const QString path = qEnvironmentVariableIsSet("TELMORA_BENCH_DB")
                             ? qEnvironmentVariable("TELMORA_BENCH_DB")
                             : QDir::temp().filePath(QStringLiteral("telmora-bench-%1.db").arg(scale));
    Storage storage(path);
    if (!hasStock(storage.db())) {
        QElapsedTimer t;
        t.start();
        fillDemoData(storage.db(), scale);
        std::printf("generated %d items in %.1f s\n", demoBaseItems * scale, t.elapsed() / 1000.0);
    }
    std::printf("catalogue: %lld items, database %s (%.0f MB)\n", queryInt(storage.db(), "SELECT COUNT(*) FROM stok"),
                qPrintable(path), QFile(path).size() / 1048576.0);
    const std::vector<Query> queries = makeQueries(storage.db());

    Sessions sessions(storage);
    Dispatcher dispatcher(storage, sessions);
    SignIn signIn(storage, sessions, {});
    MethodServer server(dispatcher, signIn, 8, false);
    if (!server.listen("127.0.0.1", 0))
        return 1;
    httplib::Headers auth;
    httplib::Client cli("127.0.0.1", server.port());
    cli.set_keep_alive(true);
    cli.set_tcp_nodelay(true);
    {
        const remote::GirisIstegi req{QStringLiteral("DEMO-MUSTERI"), QStringLiteral("MUSTERI"), QStringLiteral("MUSTERI1"), 3};
        const QByteArray body = req.toJson();
        auto res = cli.Post((std::string("/datasnap/rest/") + remote::girisYolu).c_str(), body.constData(),
                            std::size_t(body.size()), "application/json");
        const QString token = res && res->status == 200 ? remote::GirisCevabi::fromJson(res->body).token : QString();
        if (token.isEmpty()) {
            std::fprintf(stderr, "sign-in as the demo customer failed\n");
            return 1;
        }
        auth.emplace("Authorization", "Bearer " + token.toStdString());
    }
    // One call; its wall time in ms, the answer's row count in *rows (-1 when the call failed).
    auto call = [&](const QString &text, int *rows) {
        const QJsonObject bilgi{{u"type"_s, u"baglantiu.TSonucBilgisi"_s},
                                {u"id"_s, 1},
                                {u"fields"_s, QJsonObject{{u"FCARINO"_s, 1}, {u"FMusteriTipi"_s, 3}}}};
        const QByteArray body = QJsonDocument(QJsonObject{{u"_parameters"_s, QJsonArray{text, bilgi}}}).toJson(QJsonDocument::Compact);
        QElapsedTimer t;
        t.start();
        auto res = cli.Post("/datasnap/rest/TServerMethods1/StokAraGetir", auth, body.constData(), std::size_t(body.size()),
                            "application/json");
        const double ms = double(t.nsecsElapsed()) / 1e6;
        *rows = -1;
        if (res && res->status == 200) {
            try {
                const remote::Answer a = remote::decodeAnswer(remote::methodInfo(remote::Method::StokAraGetir), res->body);
                *rows = std::get<remote::DataSetPtr>(a.values.back())->rowCount();
            } catch (const std::exception &e) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(text), e.what());
            }
        }
        return ms;
    };

    std::map<QString, std::vector<double>> times;
    std::map<QString, std::vector<int>> rowCounts;
    std::vector<double> all;
    std::vector<std::pair<double, QString>> slowest; // per text, its slowest call
    int failed = 0;
    for (const Query &q : queries) { // warm-up round, not counted
        int rows;
        call(q.text, &rows);
    }
    for (int r = 0; r < rounds; ++r)
        for (const Query &q : queries) {
            int rows;
            const double ms = call(q.text, &rows);
            if (rows < 0) {
                ++failed;
                continue;
            }
            times[q.kind].push_back(ms);
            slowest.emplace_back(ms, q.text);
            all.push_back(ms);
            if (r == 0)
                rowCounts[q.kind].push_back(rows);
        }
    std::printf("\nStokAraGetir over HTTP on loopback, %zu texts x %d rounds, wall time per call\n", queries.size(), rounds);
    std::printf("%-15s %6s %10s %9s %9s %9s\n", "kind", "texts", "rows p50", "p50 ms", "p95 ms", "p99 ms");
    for (const auto &[kind, v] : times) {
        std::vector<double> rows(rowCounts[kind].begin(), rowCounts[kind].end());
        std::printf("%-15s %6zu %10.0f %9.2f %9.2f %9.2f\n", qPrintable(kind), rowCounts[kind].size(), percentile(rows, 0.5),
                    percentile(v, 0.5), percentile(v, 0.95), percentile(v, 0.99));
    }
    // The name-word kinds together, as the goal for name searches counts them.
    std::vector<double> names;
    size_t nameTexts = 0;
    for (const auto &[kind, v] : times)
        if (kind.contains(u"word")) {
            names.insert(names.end(), v.begin(), v.end());
            nameTexts += rowCounts[kind].size();
        }
    std::printf("%-15s %6zu %10s %9.2f %9.2f %9.2f\n", "name words", nameTexts, "", percentile(names, 0.5),
                percentile(names, 0.95), percentile(names, 0.99));
    std::printf("%-15s %6zu %10s %9.2f %9.2f %9.2f\n", "all", queries.size(), "", percentile(all, 0.5), percentile(all, 0.95),
                percentile(all, 0.99));
    if (failed)
        std::printf("failed calls: %d\n", failed);
    std::sort(slowest.begin(), slowest.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::printf("slowest calls:");
    for (std::size_t i = 0; i < std::min<std::size_t>(8, slowest.size()); ++i)
        std::printf(" %s (%.1f ms)%s", qPrintable(slowest[i].second), slowest[i].first, i + 1 < 8 ? "," : "\n");

    // Side by side in this process: the index against a LIKE scan over the same name text, for the
    // stock numbers alone and for the whole answer (rows loaded, priced and written out).
    Database &db = storage.db();
    if (db.isPostgreSql()) {
        // This process's CPU time would not hold the database server's work.
        std::printf("\n(the in-process comparison runs on SQLite only)\n");
        server.stop();
        return failed ? 1 : 0;
    }
    const CustomerTerms terms = customerTerms(db, 1, 3);
    auto likeScan = [&](const QString &text) {
        // The trigram table's own text table: a LIKE on the trigram table itself would use its index.
        std::string sql = "SELECT id FROM stok_ara_content WHERE 1=1";
        const QStringList words = searchWords(text);
        for (qsizetype i = 0; i < words.size(); ++i)
            sql += " AND c0 LIKE ?";
        sql += " ORDER BY id LIMIT ?";
        Statement st(db, sql.c_str());
        int p = 0;
        for (const QString &w : words)
            st.bind(++p, u'%' + w + u'%');
        st.bind(++p, maxSearchRows);
        std::vector<qint32> ids;
        while (st.step())
            ids.push_back(st.int32(0));
        return ids;
    };
    std::printf("\nName search in process, CPU time per search (median of runs), index against LIKE scan\n");
    std::printf("%-34s %6s %12s %12s %8s %14s %14s %8s\n", "text", "rows", "index ids", "LIKE ids", "ratio", "index answer",
                "LIKE answer", "ratio");
    for (const auto &[label, text] : {std::pair{"selective", QStringLiteral("FREN BALATASI DOBLO S17")},
                                       std::pair{"broad (cap)", QStringLiteral("FREN BALATASI DOBLO")},
                                       std::pair{"broad word (cap)", QStringLiteral("BALATA")}}) {
        std::vector<double> idx, like, idxAll, likeAll;
        std::size_t rows = 0;
        bool same = true;
        for (int r = 0; r < 7; ++r) {
            double t0 = cpuMs();
            const auto a = searchStock(db, text, {});
            double t1 = cpuMs();
            const auto table = stockAnswer(db, a, terms);
            double t2 = cpuMs();
            const auto b = likeScan(text);
            double t3 = cpuMs();
            const auto table2 = stockAnswer(db, b, terms);
            double t4 = cpuMs();
            idx.push_back(t1 - t0);
            idxAll.push_back(t2 - t0);
            like.push_back(t3 - t2);
            likeAll.push_back(t4 - t2);
            rows = a.size();
            same = same && a == b && table.text == table2.text;
        }
        const double i = percentile(idx, 0.5), l = percentile(like, 0.5), ia = percentile(idxAll, 0.5),
                     la = percentile(likeAll, 0.5);
        std::printf("%-16s %-17s %6zu %9.2f ms %9.2f ms %7.0fx %11.2f ms %11.2f ms %7.1fx%s\n", label, qPrintable(text), rows, i, l,
                    l / i, ia, la, la / ia, same ? "" : "  (answers differ!)");
    }
    server.stop();
    return failed ? 1 : 0;
}
