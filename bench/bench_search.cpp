// Stock search to grid on a scaled demo catalogue, for a broad and a narrow query, split into the
// round trip (request to answer bytes over loopback; server_ms is the server's own logged time, the
// rest is transfer), decoding the answer into a dataset, and the grid's part (attaching the dataset,
// the width layout and the first paint of the stock list).
//
// Starts telmora-server from the build tree with a fresh demo database; BENCH_SCALE sets the
// catalogue size (20,000 items x scale, default 5).
#include "catalogue/stoklistesisekmesi.h"
#include "core/oturum.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"
#include "platform/grid/gridview.h"
#include "remote/baglantiu.h"
#include "remote/catalogue.h"
#include "remote/connection.h"
#include "remote/giris.h"
#include "remote/wire.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
QProcess *sunucu = nullptr;
int sunucuPortu = 0;
QString g_token;   // the demo customer's session token

// Signs in as the demo customer; every call of the benchmarks carries the token.
bool girisYap()
{
    DSConnection c;
    c.setHostName(u"127.0.0.1"_s);
    c.setPort(sunucuPortu);
    try {
        c.open();
        g_token = remote::GirisYap(c, {u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s, 3}).token;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "sign-in failed: %s\n", e.what());
    }
    return !g_token.isEmpty();
}

bool sunucuyuBaslat(const QString &klasor, int olcek)
{
    const QString program = QCoreApplication::applicationDirPath() + u"/../server/telmora-server"_s;
    sunucu = new QProcess;
    sunucu->start(program, {u"--db"_s, klasor + u"/search.db"_s, u"--demo"_s, u"--scale"_s, QString::number(olcek),
                            u"--port"_s, u"0"_s});
    QElapsedTimer t;
    t.start();
    QByteArray cikti;
    while (t.elapsed() < 600000 && sunucu->state() != QProcess::NotRunning) {
        sunucu->waitForReadyRead(1000);
        cikti += sunucu->readAllStandardOutput();
        const int i = cikti.indexOf("listening on ");
        if (i >= 0 && cikti.indexOf('\n', i) > 0) {
            sunucuPortu = cikti.mid(i + 13, cikti.indexOf('\n', i) - i - 13).trimmed().toInt();
            sunucu->setReadChannel(QProcess::StandardError);
            return sunucuPortu > 0;
        }
    }
    return false;
}

// The server's own log lines since the last call: the mean time it reports for StokAraGetir, in ms.
double sunucununSuresi()
{
    QByteArray log;
    while (sunucu->waitForReadyRead(200))
        log += sunucu->readAllStandardError();
    log += sunucu->readAllStandardError();
    double toplam = 0;
    int n = 0;
    for (const QByteArray &satir : log.split('\n'))
        if (satir.startsWith("StokAraGetir ")) {
            toplam += satir.mid(13, satir.indexOf("ms") - 13).toDouble();
            ++n;
        }
    return n ? toplam / n : 0;
}

QByteArray istek(const QString &kod)
{
    std::vector<remote::Value> args;
    args.emplace_back(kod);
    auto bilgi = std::make_unique<TSonucBilgisi>();
    bilgi->FCARINO = 1;
    bilgi->FMusteriTipi = 3;
    args.emplace_back(remote::RecordPtr(std::move(bilgi)));
    return remote::encodeRequest(remote::methodInfo(remote::Method::StokAraGetir), args);
}

QByteArray yol(DSConnection &c)
{
    return c.restPath() + "TServerMethods1/StokAraGetir";
}

std::unique_ptr<ClientDataSet> coz(const std::string &govde)
{
    remote::Answer a = remote::decodeAnswer(remote::methodInfo(remote::Method::StokAraGetir), govde);
    auto &v = a.values.back();
    auto ds = std::move(std::get<remote::DataSetPtr>(v));
    SayiFormatla(ds.get());
    return ds;
}

void BM_Sunucu(benchmark::State &state, QString kod)
{
    DSConnection c;
    c.setHostName(u"127.0.0.1"_s);
    c.setPort(sunucuPortu);
    c.settings().token = g_token;
    c.open();
    const QByteArray govde = istek(kod);
    sunucununSuresi();
    std::size_t bayt = 0;
    for (auto _ : state) {
        DSConnection::Reply r = c.post(yol(c), govde);
        bayt = r.body.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["answer_bytes"] = double(bayt);
    state.counters["server_ms"] = sunucununSuresi();
}

void BM_Cozme(benchmark::State &state, QString kod)
{
    DSConnection c;
    c.setHostName(u"127.0.0.1"_s);
    c.setPort(sunucuPortu);
    c.settings().token = g_token;
    c.open();
    const std::string govde = c.post(yol(c), istek(kod)).body;
    int satir = 0;
    for (auto _ : state) {
        auto ds = coz(govde);
        satir = ds->rowCount();
        benchmark::DoNotOptimize(ds);
    }
    state.counters["rows"] = satir;
}

void BM_Izgara(benchmark::State &state, QString kod)
{
    DSConnection c;
    c.setHostName(u"127.0.0.1"_s);
    c.setPort(sunucuPortu);
    c.settings().token = g_token;
    c.open();
    const std::string govde = c.post(yol(c), istek(kod)).body;
    Oturum oturum;
    ClientDataSet stok, sepet;
    StokListesiSekmesi sekme(&oturum, &stok, &sepet);
    sekme.resize(1300, 700);
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = coz(govde);
        sekme.cxGrid1->detachDataSet();
        state.ResumeTiming();
        stok.takeContentFrom(*ds);
        sekme.cxGrid1->attachDataSet(&stok);
        sekme.StokListesiDuzenle(1300);
        benchmark::DoNotOptimize(sekme.grab());
    }
    state.counters["rows"] = stok.rowCount();
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir klasor;
    const int olcek = qEnvironmentVariableIsSet("BENCH_SCALE") ? qEnvironmentVariableIntValue("BENCH_SCALE") : 5;
    if (!sunucuyuBaslat(klasor.path(), olcek)) {
        std::fprintf(stderr, "telmora-server did not start\n");
        return 1;
    }
    if (!girisYap())
        return 1;
    for (const auto &[ad, kod] : {std::pair{"broad", u"FREN"_s}, std::pair{"narrow", u"BALATASI ON DOBLO"_s}}) {
        benchmark::RegisterBenchmark((std::string("round_trip/") + ad).c_str(), BM_Sunucu, kod)->Unit(benchmark::kMillisecond)->Iterations(200);
        benchmark::RegisterBenchmark((std::string("decode/") + ad).c_str(), BM_Cozme, kod)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("grid/") + ad).c_str(), BM_Izgara, kod)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sunucu->terminate();
    sunucu->waitForFinished(10000);
    delete sunucu;
    return 0;
}
