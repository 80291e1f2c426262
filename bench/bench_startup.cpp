// Start-up: launch to the login window shown, and memory at that point, beside a bare Qt window
// built the same way. Each iteration starts this program again as a child in one of two modes;
// the child shows its window, reports its resident memory and exits.
#include "app/application.h"
#include "app/girisform.h"
#include "app/tform1.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>

#include <cstdio>
#include <cstring>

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

int child(int argc, char **argv, bool telmora)
{
    Application app(argc, argv);
    if (telmora) {
        TForm1 form;
        Tgirisform giris(form.oturum());
        giris.show();
        QCoreApplication::processEvents();
    } else {
        QMainWindow w;
        w.setWindowTitle(QStringLiteral("Telmora Otomotiv B2B Programı"));
        w.show();
        QCoreApplication::processEvents();
    }
    std::printf("%ld\n", rssKb());
    return 0;
}

void run(benchmark::State &state, const char *mode)
{
    long rss = 0;
    for (auto _ : state) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QString::fromLocal8Bit(selfPath), {QString::fromLatin1(mode)});
        p.waitForFinished(60000);
        state.SetIterationTime(t.elapsed() / 1000.0);
        rss = p.readAllStandardOutput().trimmed().toLong();
    }
    state.counters["rss_kB"] = double(rss);
}

void BM_BareQtWindow(benchmark::State &s) { run(s, "--child-bare"); }
void BM_TelmoraLoginWindow(benchmark::State &s) { run(s, "--child-telmora"); }
BENCHMARK(BM_BareQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TelmoraLoginWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--child-bare") == 0)
        return child(argc, argv, false);
    if (argc == 2 && std::strcmp(argv[1], "--child-telmora") == 0)
        return child(argc, argv, true);
    selfPath = argv[0];
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
