// The frame and its windows as described: the update window's ways out, the basket's popup menu,
// addresses on the web site, window kinds and sizes, the command line and Qt's own texts.
#include "app/dosyaindir.h"
#include "app/formistekyeni.h"
#include "app/girisform.h"
#include "app/program.h"
#include "app/tform1.h"
#include "basket/sepetsekmesi.h"
#include "core/istasyon.h"
#include "core/kurulumayarlari.h"
#include "core/oturum.h"
#include "core/sonlandir.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/busyindicator.h"

#include "common/modaldialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

using namespace Qt::StringLiterals;

// Qt Test fixture whose temporary directory holds the generated settings files and, from
// initTestCase on, the XDG config and data roots for the whole run.
class TstKusurlar : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes a minimal settings file with a fixed server host and the given web site, and returns
    // its path. The name is keyed by qHash(site), so each data row gets its own file, and a
    // repeated site value reuses and truncates the same file. If the open fails nothing is
    // written, but the path is still returned.
    QString ayarDosyasi(const QByteArray &site)
    {
        const QString yol = m_dir.filePath(u"telmora-"_s + QString::number(qHash(site)) + u".conf"_s);
        QFile f(yol);
        if (f.open(QIODevice::WriteOnly))
            f.write("[sunucu]\nhost=127.0.0.1\n[web]\nsite=" + site + "\n");
        return yol;
    }

private Q_SLOTS:
    // Runs once before any test builds a window, so standard-path lookups that follow the XDG
    // variables resolve under m_dir rather than the user's home.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(u"config"_s).toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath(u"data"_s).toUtf8());
    }
    // Runs after every test function. It drops dialog answers a test queued but never used, and
    // passes an empty path to setDosya so the file chosen by a data row of
    // webSiteAddresses_oneSlash is not read by the tests that follow.
    void cleanup()
    {
        clearDialogAnswers();
        KurulumAyarlari::setDosya({});
    }

    // Escape or the window's close button gives up the download and ends the process, as a
    // failed download does; no error box comes, nothing is started.
    void updateWindow_closedEndsTheProcess_data()
    {
        // One row presses Escape on the window and the other calls close(); both must end the same
        // way.
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("close button") << false;
    }
    // A local host accepts the connection and never answers, so the window is still mid-download
    // when it is closed.
    void updateWindow_closedEndsTheProcess()
    {
        QFETCH(bool, escape);
        // A download host that takes the request and never answers.
        QTcpServer host;
        QVERIFY(host.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> baglantilar;
        // Accepted sockets are kept but never read or written, which leaves the request hanging;
        // the list also proves the request got out.
        connect(&host, &QTcpServer::newConnection, this, [&] { baglantilar << host.nextPendingConnection(); });

        int sonlandir = 0;
        // Counts each call made through the process-ending hook while kanca is alive.
        SonlandirKancasi kanca([&] { ++sonlandir; });
        QStringList baslatilan;
        // Replaces the launcher with a recorder that reports success, so any attempt to start the
        // downloaded file is captured in baslatilan.
        Tdosyaindir::setBaslatici([&](const QString &p, const QStringList &) {
            baslatilan << p;
            return true;
        });
        // The callback runs once a Tdosyaindir becomes the modal widget. It waits up to 10 s for
        // the connection before closing, so the close lands during the transfer and not before it
        // starts.
        auto kapandi = whenModal<Tdosyaindir>([&](Tdosyaindir *d) {
            QTest::qWaitFor([&] { return !baglantilar.isEmpty(); }, 10000);
            if (escape)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        });
        Tdosyaindir w(nullptr, 4, QUrl(u"http://127.0.0.1:"_s + QString::number(host.serverPort())),
                      remote::KurulumOzeti::hesapla("setup"));
        // Blocks in the dialog's own event loop until the callback above closes it.
        w.exec();
        // Reset before the checks, because a failing QVERIFY returns at once and would otherwise
        // leave the recorder installed.
        Tdosyaindir::setBaslatici({});
        // True only if the modal callback actually ran.
        QVERIFY(*kapandi);
        QVERIFY(!baglantilar.isEmpty());
        QCOMPARE(sonlandir, 1);
        QVERIFY(!w.isVisible());
        // The abandoned download reports nothing afterwards.
        QTest::qWait(200);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(sonlandir, 1);
        QVERIFY(baslatilan.isEmpty());
    }

    void basketPopupMenu_itemsInOrder()
    {
        Oturum oturum;
        ClientDataSet sepet, kargo;
        SepetSekmesi t(&oturum, &sepet, &kargo);
        QStringList ogeler;
        // Separators are recorded as "-", so the comparison checks item order and separator
        // placement together.
        for (const QAction *a : t.PopupMenu1->actions())
            ogeler << (a->isSeparator() ? u"-"_s : a->text());
        QCOMPARE(ogeler, (QStringList{u"Satır Değiştir"_s, u"-"_s, u"Satır Sil"_s, u"-"_s, u"Hepsini Sil"_s}));
        QCOMPARE(t.HepsiniSil1->text(), u"Hepsini Sil"_s);
    }

    // However the site is written in telmora.conf, an address on it has one slash after the root.
    void webSiteAddresses_oneSlash_data()
    {
        // kok is the expected root. In every row it ends in exactly one slash, whatever the file
        // held.
        QTest::addColumn<QByteArray>("site");
        QTest::addColumn<QString>("kok");
        QTest::newRow("trailing slash") << QByteArray("http://www.telmora.example/") << u"http://www.telmora.example/"_s;
        QTest::newRow("no trailing slash") << QByteArray("http://www.telmora.example") << u"http://www.telmora.example/"_s;
        QTest::newRow("two slashes") << QByteArray("http://www.telmora.example//") << u"http://www.telmora.example/"_s;
        QTest::newRow("a folder") << QByteArray("http://www.telmora.example/b2b/") << u"http://www.telmora.example/b2b/"_s;
        QTest::newRow("port, no slash") << QByteArray("http://127.0.0.1:9091") << u"http://127.0.0.1:9091/"_s;
    }
    void webSiteAddresses_oneSlash()
    {
        QFETCH(QByteArray, site);
        QFETCH(QString, kok);
        // Points the settings reader at this row's file. cleanup() undoes it.
        KurulumAyarlari::setDosya(ayarDosyasi(site));
        const KurulumAyarlari a = KurulumAyarlari::ver();
        QCOMPARE(a.webSitesi, kok);
        QCOMPARE(a.webAdresi(u"iletisim.html"_s), kok + u"iletisim.html"_s);
        // A leading slash on the page is dropped, so the root's slash and the page's slash never
        // double.
        QCOMPARE(a.webAdresi(u"/iletisim.html"_s), kok + u"iletisim.html"_s);
        QCOMPARE(Tformistekyeni::istekAdresi(a.webSitesi, u"WD-1"_s),
                 kok + u"formmailgonder.aspx?carino=0&kullanici= &id=WD-1"_s);
        // As read, and as the request page is opened from a site written without the slash.
        QCOMPARE(Tformistekyeni::istekAdresi(QString::fromUtf8(site), u"WD-1"_s),
                 kok + u"formmailgonder.aspx?carino=0&kullanici= &id=WD-1"_s);
        // The main window is built after setDosya, so its menu entry must show the same normalised
        // root.
        TForm1 w;
        QCOMPARE(w.findChild<QAction *>(u"httpwwworvantacom1"_s)->text(), kok);
    }

    void loginWindow_toolWindowOfItsSize()
    {
        Oturum oturum;
        Tgirisform g(&oturum);
        // Masking with WindowType_Mask separates the window type from the hint flags, so this
        // checks the type alone.
        QCOMPARE(g.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(g.windowFlags() & Qt::WindowTitleHint);
        QVERIFY(g.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!g.parentWidget());   // a window of its own, with its own taskbar entry
        QCOMPARE(g.windowTitle(), u"Giriş"_s);
        QCOMPARE(g.size(), QSize(368, 550));
        // Equal minimum and maximum sizes mean the 368 x 550 window cannot be resized.
        QCOMPARE(g.minimumSize(), g.maximumSize());
    }

    // The search bar's sizes, the tabs at the design width, the application's names.
    void mainWindow_sizesAndNames()
    {
        TForm1 w;
        // The design size; the tab checks below assume this width.
        w.resize(1350, 652);
        w.show();
        // Waiting until the window is exposed makes sure the layouts have run, so the child sizes
        // are final.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(QCoreApplication::applicationName(), u"Telmora Otomotiv B2B"_s);
        QCOMPARE(QGuiApplication::applicationDisplayName(), u"Telmora Otomotiv B2B"_s);
        QCOMPARE(w.windowTitle(), u"Telmora Otomotiv B2B Programı"_s);

        QCOMPARE(w.findChild<QWidget *>(u"Panel2"_s)->height(), 35);
        QCOMPARE(w.findChild<QWidget *>(u"Image2"_s)->width(), 20);
        auto *ara = w.findChild<QLineEdit *>(u"araedit"_s);
        QCOMPARE(ara->width(), 340);
        QCOMPARE(ara->font().pixelSize(), 20);
        for (const char *ad : {"SpeedButton1", "SpeedButton2"})
            QCOMPARE(w.findChild<QToolButton *>(QLatin1String(ad))->width(), 40);
        for (const char *ad : {"gifstokara", "gifyeniler", "gifkampanyali", "gifduyuru", "gifekstre", "gifoncekiler"}) {
            auto *g = w.findChild<BusyIndicator *>(QLatin1String(ad));
            // Each indicator is shown only to measure it, then hidden again.
            g->show();
            QCOMPARE(g->size(), QSize(28, 27));
            g->hide();
        }

        auto *sekmeler = w.findChild<QTabWidget *>(u"sPageControl1"_s);
        QTabBar *bar = sekmeler->tabBar();
        // Without scroll buttons, every tab has to fit inside the bar.
        QVERIFY(!sekmeler->usesScrollButtons());
        // Every tab whole and side by side, none squeezed below 120 x 50, captions not elided,
        // also with counts in them.
        sekmeler->setTabText(0, u"12345=Stok Listesi"_s);
        sekmeler->setTabText(1, u"250=Sepet"_s);
        // Processes pending events so the tab bar lays itself out again for the new captions.
        QTest::qWait(0);
        for (int i = 0; i < bar->count(); ++i) {
            const QRect r = bar->tabRect(i);
            QVERIFY2(r.width() >= 120, qPrintable(bar->tabText(i) + u' ' + QString::number(r.width())));
            QCOMPARE(r.height(), 50);
            QVERIFY2(bar->rect().contains(r), qPrintable(bar->tabText(i)));
            QVERIFY(!bar->tabIcon(i).isNull());
            const int metin = bar->fontMetrics().horizontalAdvance(bar->tabText(i));
            // The tab has to hold the full text advance plus the icon width, otherwise the caption
            // would be elided.
            QVERIFY2(r.width() >= metin + bar->iconSize().width(), qPrintable(bar->tabText(i)));
        }
    }

    // Qt's options go to Qt; the program's own option still works beside them; anything else
    // gets the usage text and exit code 2.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("kod");
        // istasyon means stdout must be exactly the workstation id; otherwise stdout is empty and
        // stderr carries the usage text.
        QTest::addColumn<bool>("istasyon");
        QTest::newRow("own option alone") << QStringList{u"--print-workstation-id"_s} << 0 << true;
        QTest::newRow("Qt options and own option")
            << QStringList{u"-platform"_s, u"offscreen"_s, u"-style"_s, u"Fusion"_s, u"--print-workstation-id"_s} << 0
            << true;
        QTest::newRow("unknown option") << QStringList{u"-platform"_s, u"offscreen"_s, u"--sunucu"_s} << 2 << false;
        QTest::newRow("Qt option and a stray word")
            << QStringList{u"-platform"_s, u"offscreen"_s, u"-style"_s, u"Fusion"_s, u"fazla"_s} << 2 << false;
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, kod);
        QFETCH(bool, istasyon);
        // The child is this same test binary. main() sees TST_TELMORA_PROGRAMI and runs the
        // program instead of the tests.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TST_TELMORA_PROGRAMI"_s, u"1"_s);
        // An inherited QT_QPA_PLATFORM would override the -platform argument under test.
        env.remove(u"QT_QPA_PLATFORM"_s);   // the platform comes from the command line
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), args);
        QVERIFY(p.waitForFinished(20000));
        const QString cikti = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString hata = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // Prints the child's stderr when the exit code is wrong.
        QVERIFY2(p.exitCode() == kod, qPrintable(hata));
        if (istasyon) {
            QCOMPARE(cikti, BilgisayarIdVer() + u'\n');
        } else {
            QVERIFY(cikti.isEmpty());
            QVERIFY2(hata.contains(u"usage: telmora"_s), qPrintable(hata));
        }
    }

    // Last: the translation stays installed for the rest of the process.
    void qtTexts_turkish()
    {
        const QString dosya = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_tr.qm"_s;
        if (!QFile::exists(dosya))
            QSKIP("Qt's Turkish translation (Debian package qt6-translations-l10n) is not installed");
        // Before the translation is loaded the button reads "Save", which shows the Turkish text
        // below comes from the load and not from an earlier one.
        QDialogButtonBox once(QDialogButtonBox::Save | QDialogButtonBox::Close);
        QCOMPARE(once.button(QDialogButtonBox::Save)->text(), u"Save"_s);

        // The translator stays installed afterwards. That is why this slot is declared last: Qt
        // Test runs slots in declaration order.
        QVERIFY(QtCevirileriniYukle(*qApp));
        QDialogButtonBox kutu(QDialogButtonBox::Save | QDialogButtonBox::Close | QDialogButtonBox::Help);
        QCOMPARE(kutu.button(QDialogButtonBox::Save)->text(), u"Kaydet"_s);
        QCOMPARE(kutu.button(QDialogButtonBox::Close)->text(), u"Kapat"_s);
        QCOMPARE(kutu.button(QDialogButtonBox::Help)->text(), u"Yardım"_s);
    }
};

// One binary serves two roles: the test runner, and the program when commandLine() starts it.
int main(int argc, char **argv)
{
    // The program itself, started by commandLine().
    if (qEnvironmentVariableIsSet("TST_TELMORA_PROGRAMI"))
        return TelmoraCalistir(argc, argv);
    // Created only on the test path, since TelmoraCalistir receives argc and argv unused.
    QApplication app(argc, argv);
    TstKusurlar tc;
    // Lets Qt Test locate sources relative to this file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_kusurlar.moc"
