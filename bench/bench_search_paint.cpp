// Enter to painted answer in the real main window: the demo customer signed in against
// telmora-server on loopback, the search text typed into the search box, and the time measured from
// the Enter key press to the end of the stock grid's first paint that shows the answer's rows.
// A broad query (the answer runs to the search's cap) and an exact stock code.
//
//   BENCH_DB     database file, kept and reused (default: a fresh one in a temporary folder)
//   BENCH_SCALE  catalogue size for a new database, 20,000 items x scale (default 50)
//   BENCH_RUNS   searches per query (default 30)
//
// Prints the median, p95 and the slowest time per query, the server's own time for the call and
// the goal beside it.
#include "app/tform1.h"
#include "catalogue/stoklistesisekmesi.h"
#include "core/oturum.h"
#include "platform/grid/gridview.h"
#include "remote/baglantiu.h"
#include "remote/connection.h"
#include "remote/giris.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

struct Sunucu {
    QProcess surec;
    int port = 0;
    QByteArray log;

    bool baslat(const QString &db, int olcek)
    {
        const QString program = QCoreApplication::applicationDirPath() + u"/../server/telmora-server"_s;
        surec.start(program, {u"--db"_s, db, u"--demo"_s, u"--scale"_s, QString::number(olcek), u"--host"_s,
                              u"127.0.0.1"_s, u"--port"_s, u"0"_s});
        QElapsedTimer t;
        t.start();
        QByteArray cikti;
        while (t.elapsed() < 1200000 && surec.state() != QProcess::NotRunning) {
            surec.waitForReadyRead(1000);
            cikti += surec.readAllStandardOutput();
            const int i = cikti.indexOf("listening on ");
            if (i >= 0 && cikti.indexOf('\n', i) > 0) {
                port = cikti.mid(i + 13, cikti.indexOf('\n', i) - i - 13).trimmed().toInt();
                surec.setReadChannel(QProcess::StandardError);
                return port > 0;
            }
        }
        return false;
    }

    // The server's own time for the StokAraGetir calls logged since the last look, in ms each.
    std::vector<double> sureler()
    {
        QCoreApplication::processEvents();
        log += surec.readAllStandardError();
        std::vector<double> out;
        const int son = log.lastIndexOf('\n');
        if (son < 0)
            return out;
        for (const QByteArray &satir : log.left(son).split('\n'))
            if (satir.startsWith("StokAraGetir "))
                out.push_back(satir.mid(13, satir.indexOf("ms") - 13).toDouble());
        log.remove(0, son + 1);
        return out;
    }
};

// Times the end of the first paint of the grid's rows after arm().
class BoyamaSaati : public QObject
{
public:
    BoyamaSaati(QTableView *tablo) : m_tablo(tablo) { tablo->viewport()->installEventFilter(this); }

    void arm(QElapsedTimer *saat)
    {
        m_saat = saat;
        m_sure = -1;
    }
    qint64 sure() const { return m_sure; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !m_saat || m_tablo->model()->rowCount() == 0)
            return false;
        // Paint now, then read the clock: the time includes the paint itself.
        watched->event(event);
        m_sure = m_saat->nsecsElapsed();
        m_saat = nullptr;
        return true;
    }

private:
    QTableView *m_tablo;
    QElapsedTimer *m_saat = nullptr;
    qint64 m_sure = -1;
};

double yuzdelik(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir klasor;
    const QString db = qEnvironmentVariableIsSet("BENCH_DB") ? qEnvironmentVariable("BENCH_DB") : klasor.path() + u"/paint.db"_s;
    const int olcek = qEnvironmentVariableIsSet("BENCH_SCALE") ? qEnvironmentVariableIntValue("BENCH_SCALE") : 50;
    const int tekrar = qEnvironmentVariableIsSet("BENCH_RUNS") ? qEnvironmentVariableIntValue("BENCH_RUNS") : 30;

    Sunucu sunucu;
    if (!sunucu.baslat(db, olcek)) {
        std::fprintf(stderr, "telmora-server did not start\n");
        return 1;
    }

    TForm1 w;
    w.bagc().setHostName(u"127.0.0.1"_s);
    w.bagc().setPort(sunucu.port);
    try {
        auto c = w.bagc().clone();
        c->open();
        const remote::GirisCevabi cevap = remote::GirisYap(*c, {u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s, 3});
        if (!cevap.basarili()) {
            std::fprintf(stderr, "sign-in refused\n");
            return 1;
        }
        w.sbilgi().Kopyala(*cevap.bilgi);
        w.sbilgi().FBILGISAYARID = u"DEMO-MUSTERI"_s;
        w.bagc().settings().token = cevap.token;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "sign-in failed: %s\n", e.what());
        return 1;
    }
    w.MusteriTipineUyarla(w.sbilgi().FMusteriTipi);
    w.resize(1366, 768);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;

    auto *ara = w.findChild<QLineEdit *>(u"araedit"_s);
    QTableView *tablo = w.stokListesi()->cxGrid1->tableView();
    BoyamaSaati boyama(tablo);

    std::printf("Enter to painted rows, main window 1366x768 offscreen, %d searches per query\n", tekrar);
    std::printf("%-8s %-22s %6s %9s %9s %9s %11s %6s\n", "query", "text", "rows", "p50 ms", "p95 ms", "max ms",
                "server p50", "goal");
    bool basarili = true;
    const struct {
        const char *ad;
        QString metin;
        double hedef;
    } sorgular[] = {{"broad", u"FREN"_s, 100}, {"code", u"MTS-101234"_s, 30}};
    for (const auto &s : sorgular) {
        std::vector<double> sureler;
        int satir = 0;
        sunucu.sureler();
        // One unmeasured search first: the server's page cache and the grid's columns warm up.
        for (int n = -1; n < tekrar; ++n) {
            w.stokListesi()->Temizle();
            ara->setText(s.metin);
            ara->setFocus();
            QCoreApplication::processEvents();
            QElapsedTimer saat;
            boyama.arm(&saat);
            saat.start();
            QTest::keyClick(ara, Qt::Key_Return);
            QElapsedTimer sinir;
            sinir.start();
            while (boyama.sure() < 0 && sinir.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            // Let the search finish its bookkeeping (the box enabled again) before the next one.
            while (!ara->isEnabled() && sinir.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (boyama.sure() < 0) {
                std::fprintf(stderr, "%s: no painted rows within 20 s\n", s.ad);
                basarili = false;
                break;
            }
            satir = tablo->model()->rowCount();
            if (n >= 0)
                sureler.push_back(double(boyama.sure()) / 1e6);
        }
        const std::vector<double> sunucuSureleri = sunucu.sureler();
        std::printf("%-8s %-22s %6d %9.1f %9.1f %9.1f %11.1f %6.0f\n", s.ad, qPrintable(s.metin), satir,
                    yuzdelik(sureler, 0.5), yuzdelik(sureler, 0.95), yuzdelik(sureler, 1.0),
                    yuzdelik(sunucuSureleri, 0.5), s.hedef);
    }
    sunucu.surec.terminate();
    sunucu.surec.waitForFinished(10000);
    return basarili ? 0 : 1;
}
