// Start-up: launch to the login window shown, and memory at that point, beside a bare Qt window
// built the same way. Each iteration starts this program again as a child in one of two modes;
// the child shows its window and reports its resident memory, which ends the timing, then exits.
#include "app/application.h"
#include "app/girisform.h"
#include "app/program.h"
#include "app/tform1.h"
#include "app/yaziayarlari.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <map>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char *selfPath = nullptr;

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

enum class Mode { Bare, MainWindowFirst, LoginFirst };

int child(int argc, char **argv, Mode mode)
{
    if (mode != Mode::Bare)
        YaziAyarlariniOnceOku();   // as the program starts
    Application app(argc, argv);
    if (mode == Mode::Bare) {
        QMainWindow w;
        w.setWindowTitle(QStringLiteral("Telmora Otomotiv B2B Programı"));
        w.show();
        QCoreApplication::processEvents();
    } else {
        BaslangicHazirligi(app);   // as the program starts
        if (mode == Mode::MainWindowFirst) {
            // The earlier order: the whole main window, then the login on its session.
            TForm1 form;
            Tgirisform giris(form.oturum());
            giris.show();
            QCoreApplication::processEvents();
        } else {
            // The program's order: the login on the session alone (the main window is built
            // behind it after its first paint, which is not start-up).
            Oturum *oturum = TForm1::OturumuHazirla(new Oturum(&app));
            Tgirisform giris(oturum);
            giris.show();
            QCoreApplication::processEvents();
        }
    }
    std::printf("%ld\n", rssKb());
    std::fflush(stdout);
    return 0;
}

// Starts this program as a child in the given mode; the time until its window is shown, in ms.
double launch(const char *mode, long *rssKbOut = nullptr)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QString::fromLocal8Bit(selfPath), {QString::fromLatin1(mode)});
    // The child's line comes once its window is shown; its teardown is not start-up.
    while (!p.canReadLine() && p.waitForReadyRead(60000)) {
    }
    const double ms = t.nsecsElapsed() / 1e6;
    const long rss = p.readLine().trimmed().toLong();
    if (rssKbOut)
        *rssKbOut = rss;
    p.waitForFinished(60000);
    return ms;
}

void run(benchmark::State &state, const char *mode)
{
    long rss = 0;
    for (auto _ : state)
        state.SetIterationTime(launch(mode, &rss) / 1e3);
    state.counters["rss_kB"] = double(rss);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The bare window and the login launched in turns, which one first alternating, so that a slow
// moment of a shared machine falls on both; medians are steadier than the means above.
void interleaved(int rounds)
{
    std::vector<double> bare, own, ratios;
    for (int i = 0; i < rounds; ++i) {
        double b = 0, o = 0;
        if (i % 2 == 0) {
            b = launch("--child-bare");
            o = launch("--child-telmora");
        } else {
            o = launch("--child-telmora");
            b = launch("--child-bare");
        }
        bare.push_back(b);
        own.push_back(o);
        ratios.push_back(o / b);
    }
    const double mb = median(bare), mo = median(own);
    std::printf("\nInterleaved, %d rounds, medians:\n", rounds);
    std::printf("  bare Qt window          %7.1f ms\n", mb);
    std::printf("  Telmora, login window   %7.1f ms\n", mo);
    std::printf("  time ratio %.2fx (goal <= 1.3); median of the rounds' own ratios %.2fx\n", mb > 0 ? mo / mb : 0.0,
                median(ratios));
}

void BM_BareQtWindow(benchmark::State &s) { run(s, "--child-bare"); }
void BM_TelmoraMainWindowFirst(benchmark::State &s) { run(s, "--child-main-first"); }
void BM_TelmoraLoginWindow(benchmark::State &s) { run(s, "--child-telmora"); }
BENCHMARK(BM_BareQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TelmoraMainWindowFirst)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TelmoraLoginWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Keeps the console output and each case's figures for the ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, std::pair<double, double>> cases; // name -> (ms, resident kB)
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto rss = run.counters.find("rss_kB");
            cases[run.run_name.function_name] = {run.GetAdjustedRealTime(),
                                                 rss == run.counters.end() ? 0.0 : double(rss->second)};
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--child-bare") == 0)
        return child(argc, argv, Mode::Bare);
    if (argc == 2 && std::strcmp(argv[1], "--child-main-first") == 0)
        return child(argc, argv, Mode::MainWindowFirst);
    if (argc == 2 && std::strcmp(argv[1], "--child-telmora") == 0)
        return child(argc, argv, Mode::LoginFirst);
    selfPath = argv[0];
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto bare = reporter.cases.find("BM_BareQtWindow");
    const auto telmora = reporter.cases.find("BM_TelmoraLoginWindow");
    if (bare != reporter.cases.end() && telmora != reporter.cases.end() && bare->second.first > 0) {
        const auto [bareMs, bareKb] = bare->second;
        const auto [ownMs, ownKb] = telmora->second;
        std::printf("\nLaunch to window shown, mean of the runs, side by side:\n");
        std::printf("  bare Qt window          %7.1f ms %7.1f MB\n", bareMs, bareKb / 1024);
        if (const auto first = reporter.cases.find("BM_TelmoraMainWindowFirst"); first != reporter.cases.end())
            std::printf("  main window, then login %7.1f ms %7.1f MB (%.2fx, the earlier order)\n", first->second.first,
                        first->second.second / 1024, first->second.first / bareMs);
        std::printf("  Telmora, login window   %7.1f ms %7.1f MB\n", ownMs, ownKb / 1024);
        std::printf("  time ratio %.2fx (goal <= 1.3), memory %+.1f MB (goal <= +20 MB)\n", ownMs / bareMs,
                    (ownKb - bareKb) / 1024);
    }
    const int rounds = qEnvironmentVariableIsSet("BENCH_ROUNDS") ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 21;
    if (rounds > 0)
        interleaved(rounds);
    benchmark::Shutdown();
    return 0;
}
