// The update window against the real web side: download, save, start with "/silent", and the
// failures that must start nothing.
#include "app/dosyaindir.h"
#include "core/sonlandir.h"
#include "server/webside.h"

#include "common/modaldialogs.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <zlib.h>

using namespace Qt::StringLiterals;

// Exercises the Tdosyaindir update window against a local WebSide server. The pure helpers
// (progress text, content decoding, verification) are called directly. Full runs go through
// calistir, which installs a SonlandirKancasi to count end requests and, unless the real starter
// is wanted, a fake starter that records each start. initTestCase points the data, config and
// setup-log environment variables into one temporary home, so the download target and the log the
// demo setup writes when it really runs both land there. The failure slots check for an error box
// with a reason, exactly one end request, no start and no file left at the target path.
class TstLoginGuncelleme : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Path the demo setup writes to when it actually runs; it is exported through the setup-log
    // environment variable and removed before the real-start test, so its appearance proves a
    // fresh run.
    QString m_setupLog;

    // Collects what one run of the window did: how many times the end hook fired, and each start
    // the fake starter saw.
    struct Calisma {
        int sonlandir = 0;
        QStringList baslatilan;   // program followed by its arguments, per start
    };

    // Builds the base URL from the port the server actually bound; listen is given port 0, so the
    // port is only known afterwards.
    static QUrl kok(const WebSide &web)
    {
        return QUrl(u"http://127.0.0.1:"_s + QString::number(web.port()));
    }

    // Runs the window modally until it ends the process; answers an error box with "Tamam".
    // `beklenen`: what the server published, the demo setup's size and digest unless told.
    static Calisma calistir(const QUrl &host, int version, std::shared_ptr<DialogAnswer> *hata = nullptr,
                            bool gercekBaslatici = false,
                            std::optional<remote::KurulumOzeti> beklenen = remote::KurulumOzeti::hesapla(WebSide::demoSetupScript()))
    {
        Calisma c;
        // Each time the hook fires, c.sonlandir grows by one; the slots expect exactly 1 per run.
        // The hook lives until calistir returns, which covers the exec below.
        SonlandirKancasi kanca([&c] { ++c.sonlandir; });
        if (!gercekBaslatici) {
            // The fake starter records the program and its arguments as one space-joined string
            // and reports success without launching anything.
            Tdosyaindir::setBaslatici([&c](const QString &p, const QStringList &a) {
                c.baslatilan << (QStringList{p} + a).join(u' ');
                return true;
            });
        }
        if (hata) {
            // The answer is queued once the error box is up: a slow download keeps the update
            // window itself modal for a while.
            *hata = std::make_shared<DialogAnswer>();
            (*hata)->error = u"no error box over the update window"_s;
            // The callback returns false while the update window itself is the modal widget, and
            // returns true only after it has queued the Tamam answer for the next box.
            whenModalWidget(
                u"the error box over the update window"_s,
                [hata](QWidget *m) {
                    if (qobject_cast<Tdosyaindir *>(m))
                        return false;
                    *hata = answerNextDialog(u"Tamam"_s, 15000);
                    return true;
                },
                15000);
        }
        Tdosyaindir w(nullptr, version, host, beklenen);
        w.exec();
        // Clears the starter so a later test cannot call a callback that captured this run's local
        // c.
        Tdosyaindir::setBaslatici({});
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.filePath(u"data"_s).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(u"config"_s).toUtf8());
        m_setupLog = m_home.filePath(u"setup.log"_s);
        qputenv("TELMORA_SETUP_LOG", m_setupLog.toUtf8());
    }
    void cleanup() { clearDialogAnswers(); }

    void message_namesBothVersions()
    {
        // std::nullopt means nothing was published; that is enough to read the label, the request
        // address and the target path without downloading.
        Tdosyaindir w(nullptr, 4, QUrl(u"http://kurulum.example:8080/"_s), std::nullopt);
        QCOMPARE(w.windowTitle(), u"Dosya İndir"_s);
        QCOMPARE(w.findChild<QLabel *>(u"sLabel1"_s)->text(),
                 u"Telmora Otomotiv B2B Programının\r\nYeni versiyonu indirilecektir\r\nLütfen Bekleyiniz...!\r\nVersion: 4-3"_s);
        // The request path exe/TelmoraSetup.exe is appended to the host and keeps its port.
        QCOMPARE(w.istekAdresi(), QUrl(u"http://kurulum.example:8080/exe/TelmoraSetup.exe"_s));
        QVERIFY(w.hedefYol().endsWith(u"/telmora/TelmoraSetup.exe"_s));
        QVERIFY(!w.basladi());
    }

    void progressText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("alinan");
        QTest::addColumn<qint64>("uzunluk");
        QTest::addColumn<QString>("beklenen");
        // 0.453 × 2.72 MiB gives 1,292,013 of 2,852,126 bytes, that is 45.30 % and 1.23 of 2.72
        // Mb; the locale chooses the decimal separator.
        const qint64 mb = 1024 * 1024;
        QTest::newRow("turkish") << u"tr_TR"_s << qint64(0.453 * 2.72 * mb) << qint64(2.72 * mb)
                                 << u"Bilgi: %45,30  İndirilen: 1,23/2,72 Mb"_s;
        QTest::newRow("english") << u"en_US"_s << qint64(0.453 * 2.72 * mb) << qint64(2.72 * mb)
                                 << u"Bilgi: %45.30  İndirilen: 1.23/2.72 Mb"_s;
        // 1500 MiB of 3000 MiB gives 50 %, and the expected text has no group separator even
        // though the values pass 1000.
        QTest::newRow("no grouping above 1000 MB") << u"tr_TR"_s << 1500 * mb << 3000 * mb
                                                   << u"Bilgi: %50,00  İndirilen: 1500,00/3000,00 Mb"_s;
        // 512 KiB is 0.50 Mb, and equal received and total sizes give 100 %.
        QTest::newRow("complete") << u"de_DE"_s << 512 * 1024LL << 512 * 1024LL
                                  << u"Bilgi: %100,00  İndirilen: 0,50/0,50 Mb"_s;
    }
    void progressText()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, alinan);
        QFETCH(qint64, uzunluk);
        QFETCH(QString, beklenen);
        QCOMPARE(Tdosyaindir::ilerlemeMetni(alinan, uzunluk, QLocale(locale)), beklenen);
    }

    void contentDecoding_data()
    {
        QTest::addColumn<QByteArray>("govde");
        QTest::addColumn<QByteArray>("kodlama");
        QTest::addColumn<bool>("ok");
        const QByteArray plain = QByteArray("#!/bin/sh\necho setup\n").repeated(50);
        // Compresses plain with zlib; the window argument picks the wrapper: 15+16 writes a gzip
        // header, 15 a zlib header, and -15 raw deflate.
        auto sikistir = [&](int window) {
            z_stream zs{};
            deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window, 8, Z_DEFAULT_STRATEGY);
            // deflateBound sizes the buffer large enough for a single Z_FINISH call, so one
            // deflate completes the stream.
            QByteArray out(int(deflateBound(&zs, uLong(plain.size()))), Qt::Uninitialized);
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
            zs.avail_in = uInt(plain.size());
            zs.next_out = reinterpret_cast<Bytef *>(out.data());
            zs.avail_out = uInt(out.size());
            deflate(&zs, Z_FINISH);
            out.resize(qsizetype(zs.total_out));
            deflateEnd(&zs);
            return out;
        };
        QTest::newRow("identity") << plain << QByteArray() << true;
        QTest::newRow("gzip") << sikistir(15 + 16) << QByteArray("gzip") << true;
        // The coding name is given as Deflate here, so matching must ignore letter case.
        QTest::newRow("deflate, zlib wrapped") << sikistir(15) << QByteArray("Deflate") << true;
        QTest::newRow("deflate, raw") << sikistir(-15) << QByteArray("deflate") << true;
        // Only the first 20 bytes of the gzip stream are kept, so decoding must report failure.
        QTest::newRow("truncated gzip") << sikistir(15 + 16).left(20) << QByteArray("gzip") << false;
        // A coding that is not handled must report not decoded; the output is not compared in that
        // case.
        QTest::newRow("unknown coding") << plain << QByteArray("br") << false;
    }
    void contentDecoding()
    {
        QFETCH(QByteArray, govde);
        QFETCH(QByteArray, kodlama);
        QFETCH(bool, ok);
        bool decoded = false;
        const QByteArray out = Tdosyaindir::icerikCoz(govde, kodlama, &decoded);
        QCOMPARE(decoded, ok);
        if (ok)
            QCOMPARE(out, QByteArray("#!/bin/sh\necho setup\n").repeated(50));
    }

    void download_savedStartedSilentAndEnds()
    {
        WebSide web(nullptr);
        QVERIFY(web.listen("127.0.0.1", 0));
        // Removes any earlier log so the wait below can only see this run's log.
        QFile::remove(m_setupLog);
        // This window is built only to learn the target path and is never shown.
        Tdosyaindir probe(nullptr, 4, kok(web), std::nullopt);
        const QString hedef = probe.hedefYol();
        {
            QFile stale(hedef);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("an older setup that must be replaced");
        }

        // The real starter is used here, so the saved setup actually runs and writes the log.
        const Calisma c = calistir(kok(web), 4, nullptr, /*gercekBaslatici=*/true);
        QCOMPARE(c.sonlandir, 1);
        QFile saved(hedef);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), WebSide::demoSetupScript());
        // The saved file must be executable by its owner, or starting it would fail.
        QVERIFY(saved.permissions() & QFileDevice::ExeOwner);
        // The demo setup really ran, detached, with "/silent".
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_setupLog), 5000);
        QFile log(m_setupLog);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll(), QByteArray("TelmoraSetup /silent\n"));
    }

    void download_progressShown()
    {
        WebSide web(nullptr);
        // A 3 MiB body gives visible progress; its matching published size and digest are passed
        // to the window below.
        web.setSetupBody(QByteArray(3 * 1024 * 1024, 'x'));
        QVERIFY(web.listen("127.0.0.1", 0));
        Calisma c;
        SonlandirKancasi kanca([&c] { ++c.sonlandir; });
        Tdosyaindir::setBaslatici([](const QString &, const QStringList &) { return true; });
        Tdosyaindir w(nullptr, 5, kok(web), remote::KurulumOzeti::hesapla(QByteArray(3 * 1024 * 1024, 'x')));
        // The Turkish locale is set before exec so the progress label uses comma decimals; it is
        // reset to C right after.
        QLocale::setDefault(QLocale(u"tr_TR"_s));
        w.exec();
        QLocale::setDefault(QLocale::c());
        Tdosyaindir::setBaslatici({});
        QCOMPARE(c.sonlandir, 1);
        QCOMPARE(w.findChild<QLabel *>(u"bilgi"_s)->text(), u"Bilgi: %100,00  İndirilen: 3,00/3,00 Mb"_s);
        auto *bar = w.findChild<QProgressBar *>(u"ProgressBar1"_s);
        // The bar range is in bytes: both the maximum and the final value are 3,145,728.
        QCOMPARE(bar->maximum(), 3 * 1024 * 1024);
        QCOMPARE(bar->value(), 3 * 1024 * 1024);
    }

    void failedDownload_showsErrorStartsNothing_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("govde");
        QTest::addColumn<bool>("sunucuVar");
        QTest::addColumn<QString>("neden");
        QTest::newRow("404") << std::optional<QByteArray>() << true << u"404"_s;
        QTest::newRow("empty body") << std::optional<QByteArray>(QByteArray()) << true << u"boş"_s;
        // The server is stopped after its port is known, so connecting fails. The empty reason
        // always passes the contains check, because QString::contains with an empty string is
        // true.
        QTest::newRow("host unreachable") << std::optional<QByteArray>() << false << QString();
    }
    void failedDownload_showsErrorStartsNothing()
    {
        QFETCH(std::optional<QByteArray>, govde);
        QFETCH(bool, sunucuVar);
        QFETCH(QString, neden);
        WebSide web(nullptr);
        web.setSetupBody(govde);
        QVERIFY(web.listen("127.0.0.1", 0));
        const QUrl host = kok(web);
        if (!sunucuVar)
            web.stop();
        Tdosyaindir probe(nullptr, 4, host, std::nullopt);
        // Removes a setup left by an earlier slot, so the final check proves this run wrote
        // nothing.
        QFile::remove(probe.hedefYol());

        std::shared_ptr<DialogAnswer> hata;
        const Calisma c = calistir(host, 4, &hata);
        QVERIFY2(hata->answered, qPrintable(hata->error));
        QVERIFY2(hata->text.startsWith(u"Hata Oluştu !\r\nHata: "_s), qPrintable(hata->text));
        // The fixed prefix is 21 characters long, so a longer text means some reason follows it.
        QVERIFY2(hata->text.size() > 21, "the reason is missing");
        QVERIFY2(hata->text.contains(neden), qPrintable(hata->text));
        QCOMPARE(c.sonlandir, 1);
        QVERIFY(c.baslatilan.isEmpty());
        QVERIFY(!QFile::exists(probe.hedefYol()));
    }

    // What the server published and what the download host served disagree: nothing is saved or
    // started, a stale setup is gone, and the user reads why.
    void tamperedDownload_refusedAndDeleted_data()
    {
        QTest::addColumn<QByteArray>("sunulan");
        QTest::addColumn<std::optional<remote::KurulumOzeti>>("yayimlanan");
        QTest::addColumn<QString>("neden");
        const QByteArray gercek = WebSide::demoSetupScript();
        QByteArray ayniBoyut = gercek;
        // Only the second-to-last byte changes and the length stays the same, so only the digest
        // can tell the bodies apart.
        ayniBoyut[ayniBoyut.size() - 2] = 'X';
        const remote::KurulumOzeti ozet = remote::KurulumOzeti::hesapla(gercek);
        QTest::newRow("same size, other bytes") << ayniBoyut << std::optional(ozet)
                                                << u"SHA-256 özeti sunucunun bildirdiğinden farklı"_s;
        QTest::newRow("a byte longer") << gercek + '\n' << std::optional(ozet)
                                       << u"boyutu (%1 bayt) sunucunun bildirdiğinden (%2 bayt) farklı"_s.arg(gercek.size() + 1).arg(gercek.size());
        // Ten bytes are served; the check only needs the served size to appear in the message.
        QTest::newRow("cut short") << gercek.left(10) << std::optional(ozet) << u"(10 bayt)"_s;
        // 8 MiB against the small published size: the download must be stopped once it grows past
        // that size.
        QTest::newRow("far larger than published")
            << QByteArray(8 * 1024 * 1024, 'x') << std::optional(ozet)
            << u"bildirdiği boyuttan (%1 bayt) büyük. İndirme durduruldu"_s.arg(gercek.size());
        // The bytes are correct but no summary was published, and the window must still refuse
        // them.
        QTest::newRow("right digest, nothing published") << gercek << std::optional<remote::KurulumOzeti>()
                                                         << u"boyutunu ve SHA-256 özetini bildirmedi"_s;
    }
    void tamperedDownload_refusedAndDeleted()
    {
        QFETCH(QByteArray, sunulan);
        QFETCH(std::optional<remote::KurulumOzeti>, yayimlanan);
        QFETCH(QString, neden);
        WebSide web(nullptr);
        web.setSetupBody(sunulan);
        QVERIFY(web.listen("127.0.0.1", 0));
        // The probe gets the same published summary, but only its target path is used.
        Tdosyaindir probe(nullptr, 4, kok(web), yayimlanan);
        {
            QFile stale(probe.hedefYol());
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("an older setup that must not run");
        }

        std::shared_ptr<DialogAnswer> hata;
        // Uses the fake starter and passes this row's published summary through to the window.
        const Calisma c = calistir(kok(web), 4, &hata, false, yayimlanan);
        QVERIFY2(hata->answered, qPrintable(hata->error));
        QVERIFY2(hata->text.startsWith(u"Hata Oluştu !\r\nHata: "_s), qPrintable(hata->text));
        QVERIFY2(hata->text.contains(neden), qPrintable(hata->text));
        // Every refusal must also say that setup was not started, in any letter case.
        QVERIFY2(hata->text.contains(u"kurulum başlatılmadı"_s, Qt::CaseInsensitive), qPrintable(hata->text));
        QCOMPARE(c.sonlandir, 1);
        QVERIFY(c.baslatilan.isEmpty());
        QVERIFY(!QFile::exists(probe.hedefYol()));
    }

    // A small compressed body that inflates far beyond the published size is not inflated to its end.
    void compressedBomb_decodingStopsNearPublishedSize()
    {
        const QByteArray buyuk(64 * 1024 * 1024, '\0');
        // qCompress writes a 4-byte length before the zlib stream; dropping it leaves a plain zlib
        // stream, which is decoded here as deflate.
        const QByteArray gz = qCompress(buyuk).mid(4);   // zlib stream without Qt's length prefix
        bool ok = false;
        // The last argument, 1000, is the published size, and decoding must stop near it instead
        // of inflating all 64 MiB.
        const QByteArray out = Tdosyaindir::icerikCoz(gz, "deflate", &ok, 1000);
        QVERIFY(ok);
        // The output must be past 1000 bytes but under 1 MiB.
        QVERIFY2(out.size() > 1000 && out.size() < 1024 * 1024, qPrintable(QString::number(out.size())));
        // The output that was stopped short still fails verification against a 1000-byte summary.
        QVERIFY(!Tdosyaindir::dogrula(out, remote::KurulumOzeti::hesapla(QByteArray(1000, '\0'))).isEmpty());
    }
};

QTEST_MAIN(TstLoginGuncelleme)
#include "tst_login_guncelleme.moc"
