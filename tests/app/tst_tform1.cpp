// The main window frame, its adaptation to the customer type, closing and the start-up task.
#include "app/anabilgi.h"
#include "core/await.h"
#include "core/baglantiac.h"
#include "core/istasyon.h"
#include "core/kurulumayarlari.h"
#include "core/sonlandir.h"
#include "app/tform1.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/gifanimator.h"

#include "common/modaldialogs.h"
#include "common/testserver.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <stdexcept>

using namespace Qt::StringLiterals;

class TstTForm1 : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Runs once before every test function. It points XDG_CONFIG_HOME into the temporary
    // directory, writes a settings file that has only a host and a web site, registers that file
    // with KurulumAyarlari::setDosya, and passes setBaglantiBekleme a callable that ignores its
    // int. Every window built later reads these settings.
    void initTestCase()
    {
        // Every path below is built from m_dir, so a directory that failed to be created would
        // make the rest meaningless.
        QVERIFY(m_dir.isValid());
        // This is set before any TForm1 exists, so settings lookups made by the windows resolve
        // inside the temporary directory.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(u"config"_s).toUtf8());
        QFile conf(m_dir.filePath(u"telmora.conf"_s));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // The file has no port key, yet the frame test expects "9090". That port value must
        // therefore come from somewhere other than this file.
        conf.write("[sunucu]\nhost=10.1.2.3\n[web]\nsite=http://www.telmora.example/\n");
        conf.close();
        // The file is registered only after close(), so its content is written before anything
        // reads it.
        KurulumAyarlari::setDosya(conf.fileName());
        setBaglantiBekleme([](int) {});
    }
    // Runs after each test function. Clearing the queued answers keeps an unused answer from one
    // test from answering a dialog in the next.
    void cleanup() { clearDialogAnswers(); }

    // Checks what exists right after construction: titles, counters, the session record,
    // connection settings, named child widgets, the tab pages and the general menu.
    void frame_captionsComponentsAndSettings()
    {
        IstasyonKaynaklari k = IstasyonKaynaklari::gercek();
        // The serial is padded, has an inner space and is lower case. FBILGISAYARID is expected as
        // "WD-123456", so " wd-123 456 " gets trimmed, loses its inner space and is upper-cased.
        k.diskSerial = [] { return u" wd-123 456 "_s; };
        // Kept alive for the whole function so that TForm1's constructor below sees the replaced
        // diskSerial.
        IstasyonKaynakKancasi kanca(k);
        TForm1 w;
        QCOMPARE(w.windowTitle(), u"Telmora Otomotiv B2B Programı"_s);
        QCOMPARE(QCoreApplication::applicationName(), u"Telmora Otomotiv B2B"_s);
        QCOMPARE(w._acilisadet, 0);
        QVERIFY(!w._acilisgoruldu);
        // Session record and connection before the login.
        QCOMPARE(w.sbilgi().FBILGISAYARID, u"WD-123456"_s);
        QCOMPARE(w.sbilgi().FBilgiSayarAdi, BilgisayarAdiVer());
        QVERIFY(!w.sbilgi().FIcip.isEmpty());
        QCOMPARE(w.bagc().settings().HostName, u"10.1.2.3"_s);
        QCOMPARE(w.bagc().settings().Port, u"9090"_s);

        // QVERIFY2 reports the missing name when a child widget is not found.
        for (const char *ad : {"Panel1", "Image1", "kullanicilbl", "cariadilbl", "saticilbl", "RxGIFAnimator1", "Button3",
                               "RxGIFAnimator2", "Panel2", "araedit", "SpeedButton1", "SpeedButton2", "musteritus",
                               "sPageControl1", "Panel3", "Panel5", "kayanyazi", "RealTimeMarquee1", "Image3"})
            QVERIFY2(w.findChild<QWidget *>(QLatin1String(ad)), ad);
        // These widgets must start with their own hidden flag set.
        for (const char *ad : {"gifstokara", "gifyeniler", "gifkampanyali", "gifduyuru", "gifekstre", "gifoncekiler",
                               "musteritus", "RealTimeMarquee1", "Image3"})
            QVERIFY2(w.findChild<QWidget *>(QLatin1String(ad))->isHidden(), ad);
        QCOMPARE(w.findChild<QToolButton *>(u"SpeedButton2"_s)->toolTip(), u"Ara"_s);
        QCOMPARE(w.findChild<QToolButton *>(u"SpeedButton1"_s)->toolTip(), u"Temizle"_s);
        // A maximum height of 0 keeps RxGIFAnimator2 collapsed even though it is not among the
        // hidden widgets.
        QCOMPARE(w.findChild<GifAnimator *>(u"RxGIFAnimator2"_s)->maximumHeight(), 0);
        // Each dataset must have the window as its parent, so it is destroyed together with the
        // window.
        for (ClientDataSet *ds : {w.stok(), w.sepet(), w.kargo(), w.ONCEKILER(), w.EKSTRE(), w.YENILER(), w.kampstok()})
            QCOMPARE(ds->parent(), &w);

        auto *tabs = w.findChild<QTabWidget *>(u"sPageControl1"_s);
        const QStringList adlar{u"sstoklistesi"_s, u"ssepet"_s, u"sonceki"_s, u"sccariekstre"_s,
                                u"syeniler"_s, u"skampanyali"_s, u"sTabSheetduyuru"_s, u"sTabbakiyeler"_s};
        const QStringList basliklar{u"Stok Listesi"_s, u"Sepet"_s, u"Önceki Siparişler"_s, u"Cari Ekstre"_s,
                                    u"Yeni Stoklar"_s, u"Kampanyalı Stoklar"_s, u"Duyurular"_s, u"Bakiyeler"_s};
        // The page order, object names and captions are fixed; each page has an icon, and the
        // first page is selected at start.
        QCOMPARE(tabs->count(), 8);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(tabs->widget(i)->objectName(), adlar[i]);
            QCOMPARE(tabs->tabText(i), basliklar[i]);
            QVERIFY(!tabs->tabIcon(i).isNull());
        }
        QCOMPARE(tabs->currentIndex(), 0);

        // The general menu, in order, separators between.
        auto *menu = w.findChild<QMenu *>(u"Genelmenu"_s);
        // Button3 drops down the general menu.
        QCOMPARE(w.findChild<QToolButton *>(u"Button3"_s)->menu(), menu);
        QStringList ogeler;
        // A separator becomes "-" and an action becomes objectName=text, so one list comparison
        // checks order, names and captions together.
        for (QAction *a : menu->actions())
            ogeler << (a->isSeparator() ? u"-"_s : a->objectName() + u'=' + a->text());
        QCOMPARE(ogeler, (QStringList{u"HizliSiparis=Hızlı Sipariş"_s, u"-"_s, u"M1=Mail Gönder"_s, u"-"_s, u"N4=Şifre Değiştirme İsteği"_s, u"-"_s,
                                      u"httpwwworvantacom1=http://www.telmora.example/"_s, u"-"_s, u"G1=Çıkış"_s,
                                      u"-"_s, u"R1=Raporlar"_s}));
        // R1 is built but hidden; the adaptation rows for types 1 and 2 expect it to become
        // visible.
        QVERIFY(!w.findChild<QAction *>(u"R1"_s)->isVisible());
    }

    // Each row gives a type and the expected visibility afterwards. Types 1 and 2 show everything.
    // Type 3 hides musteritus, the reports, DURUM and KALAN. Type 4 also hides the campaign tab
    // and KAMPFIYAT but keeps DURUM. The value 7 leaves the designed state: only KALAN hidden.
    void adaptation_data()
    {
        QTest::addColumn<int>("tipi");
        QTest::addColumn<bool>("musteritus");
        QTest::addColumn<bool>("raporlar");
        QTest::addColumn<bool>("kampanyaSekmesi");
        QTest::addColumn<bool>("sepetDurum");      // the basket's status column
        QTest::addColumn<bool>("stokKalan");       // the stock list's quantity column
        QTest::addColumn<bool>("stokKampanya");    // the stock list's campaign price column
        QTest::newRow("1 salesperson") << 1 << true << true << true << true << true << true;
        QTest::newRow("2 senior salesperson") << 2 << true << true << true << true << true << true;
        QTest::newRow("3 customer") << 3 << false << false << true << false << false << true;
        QTest::newRow("4 dealer") << 4 << false << false << false << true << false << false;
        QTest::newRow("other value: nothing changes") << 7 << false << false << true << true << false << true;
    }
    // The window is never shown, so every child's isVisible() would be false. The checks therefore
    // read hidden flags, action visibility, tab visibility and grid column state instead.
    void adaptation()
    {
        QFETCH(int, tipi);
        QFETCH(bool, musteritus);
        QFETCH(bool, raporlar);
        QFETCH(bool, kampanyaSekmesi);
        QFETCH(bool, sepetDurum);
        QFETCH(bool, stokKalan);
        QFETCH(bool, stokKampanya);
        TForm1 w;
        // Grids as the tabs will name them; the table finds them by name.
        auto *sepet = new GridView(w.findChild<QWidget *>(u"ssepet"_s));
        sepet->setObjectName(u"cxGridDBTableView1"_s);
        sepet->setColumns({{u"cxGridDBTableView1DURUM"_s, u"DURUM"_s}});
        auto *stok = new GridView(w.findChild<QWidget *>(u"sstoklistesi"_s));
        stok->setObjectName(u"cxGrid1DBTableView1"_s);
        QList<GridColumn> kolonlar{{u"cxGrid1DBTableView1KALAN"_s, u"KALAN"_s},
                                   {u"cxGrid1DBTableView1KAMPFIYAT"_s, u"KAMPFIYAT"_s}};
        // KALAN starts neither visible nor listed, so rows 1 and 2 prove that the adaptation turns
        // it on.
        kolonlar[0].visible = kolonlar[0].listed = false;   // as designed: quantities hidden
        stok->setColumns(kolonlar);

        w.MusteriTipineUyarla(tipi);
        QCOMPARE(!w.findChild<QWidget *>(u"musteritus"_s)->isHidden(), musteritus);
        QCOMPARE(w.findChild<QAction *>(u"R1"_s)->isVisible(), raporlar);
        auto *tabs = w.findChild<QTabWidget *>(u"sPageControl1"_s);
        // isTabVisible needs an index; indexOf finds the page wherever it sits.
        QCOMPARE(tabs->isTabVisible(tabs->indexOf(w.findChild<QWidget *>(u"skampanyali"_s))), kampanyaSekmesi);
        QCOMPARE(sepet->isColumnVisible(u"cxGridDBTableView1DURUM"_s), sepetDurum);
        QCOMPARE(sepet->isColumnListed(u"cxGridDBTableView1DURUM"_s), sepetDurum);
        QCOMPARE(stok->isColumnVisible(u"cxGrid1DBTableView1KALAN"_s), stokKalan);
        QCOMPARE(stok->isColumnListed(u"cxGrid1DBTableView1KALAN"_s), stokKalan);
        // For KAMPFIYAT only visibility is checked, not whether it is listed.
        QCOMPARE(stok->isColumnVisible(u"cxGrid1DBTableView1KAMPFIYAT"_s), stokKampanya);
        // Every other tab stays.
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->objectName() != u"skampanyali"_s)
                QVERIFY(tabs->isTabVisible(i));
    }

    // Each row gives the button pressed in the question, whether closing starts from the G1 menu
    // action or from close(), and how many times Sonlandir must run.
    void closing_noKeepsEverything_yesEnds_data()
    {
        QTest::addColumn<QString>("dugme");
        QTest::addColumn<bool>("menuden");
        QTest::addColumn<int>("sonlandir");
        QTest::newRow("title bar, No") << u"Hayır"_s << false << 0;
        QTest::newRow("title bar, Yes") << u"Evet"_s << false << 1;
        QTest::newRow("menu Çıkış, No") << u"Hayır"_s << true << 0;
        QTest::newRow("menu Çıkış, Yes") << u"Evet"_s << true << 1;
    }
    void closing_noKeepsEverything_yesEnds()
    {
        QFETCH(QString, dugme);
        QFETCH(bool, menuden);
        QFETCH(int, sonlandir);
        int sayac = 0;
        // The hook counts the calls instead of letting Sonlandir end the test process.
        SonlandirKancasi kanca([&] { ++sayac; });
        TForm1 w;
        // The window is shown so that close() goes through the window's close handling.
        w.show();
        // The typed text shows that answering the question leaves the window's state untouched.
        w.findChild<QLineEdit *>(u"araedit"_s)->setText(u"FREN"_s);
        // The answer is queued before closing, because the question is modal and blocks until
        // answered.
        auto cevap = answerNextDialog(dugme);
        if (menuden)
            w.findChild<QAction *>(u"G1"_s)->trigger();
        else
            w.close();
        QVERIFY2(cevap->answered, qPrintable(cevap->error));
        QCOMPARE(cevap->title, u"Soru"_s);
        QCOMPARE(cevap->text, u"Programdan Çıkmak İstiyor musunuz ?"_s);
        QCOMPARE(cevap->buttons, (QStringList{u"Evet"_s, u"Hayır"_s}));
        QCOMPARE(sayac, sonlandir);
        // Even after Evet the window stays open: the hook replaced the real end, and nothing else
        // hides the window.
        QVERIFY(w.isVisible());
        QCOMPARE(w.findChild<QLineEdit *>(u"araedit"_s)->text(), u"FREN"_s);
    }

    // A task sleeps 1.5 s. Answering Evet must call Sonlandir exactly once while that task still
    // runs, so closing never waits for running work.
    void closing_yesEndsAtOnceWhileTasksRun()
    {
        int sayac = 0;
        SonlandirKancasi kanca([&] { ++sayac; });
        TForm1 w;
        w.show();
        std::atomic_bool bitti = false;
        Async([&] {
            QThread::msleep(1500);
            bitti = true;
        })->Await([] {});
        auto cevap = answerNextDialog(u"Evet"_s);
        w.close();
        QCOMPARE(sayac, 1);
        QVERIFY(!bitti.load());   // no waiting for the running task
        // Waiting for the task before returning keeps its lambda from touching bitti after this
        // stack frame is gone.
        QTRY_VERIFY_WITH_TIMEOUT(bitti.load(), 5000);
    }

    // The first built-in step must be AnaBilgiAl. An added second step reads kullanicilbl through
    // arayuzde; getting "MUSTERI" shows the header was applied before that step ran.
    void startupTask_stepsInOrderHeaderFilled()
    {
        TForm1 w;
        w.sbilgi().FADI = u"MUSTERI"_s;
        w.sbilgi().FCariAdi = u"ÖZ OTO LTD."_s;
        w.sbilgi().FSaticiAdi = u"Ayşe Kaya"_s;
        w.sbilgi().FSaticiTelefon = u"0532 000 00 00"_s;
        w.sbilgi().FSaticiMail = u"ayse@telmora.example"_s;
        QStringList sira;
        // The header step alone: the later steps need a server.
        QList<BaslangicAdimi> adimlar{baslangicAdimlari().value(0)};
        QCOMPARE(adimlar.value(0).ad, u"AnaBilgiAl"_s);
        adimlar << BaslangicAdimi{u"ikinci"_s, [&](BaslangicBaglami &b) {
            b.arayuzde([&](TForm1 *f) { sira << f->findChild<QLabel *>(u"kullanicilbl"_s)->text(); });
        }};
        bool bitti = false;
        // The continuation marks the end. QTRY keeps processing events for up to 10 s while the
        // steps run.
        BaslangicGoreviniBaslat(&w, adimlar, [&] { bitti = true; });
        QTRY_VERIFY_WITH_TIMEOUT(bitti, 10000);
        QCOMPARE(sira, QStringList{u"MUSTERI"_s});   // the header was filled before the next step
        QCOMPARE(w.findChild<QLabel *>(u"cariadilbl"_s)->text(), u"ÖZ OTO LTD."_s);
        // saticilbl joins the name, the phone and the mail with fixed words between them.
        QCOMPARE(w.findChild<QLabel *>(u"saticilbl"_s)->text(),
                 u"Ayşe Kaya Telefonu: 0532 000 00 00 email: ayse@telmora.example"_s);
    }

    // Nothing listens on a free port, so b.baglan() returns false. The first step records that and
    // the run goes on to "sonraki". "hatali" throws, its message is shown as an error, and "hic"
    // never runs.
    void startupTask_unreachableStepGoesOn_errorStopsTheRest()
    {
        TForm1 w;
        w.bagc().setHostName(u"127.0.0.1"_s);
        w.bagc().setPort(TestServer::freePort());
        QStringList calisan;
        QList<BaslangicAdimi> adimlar{
            {u"baglanamayan"_s, [&](BaslangicBaglami &b) {
                 if (!b.baglan())
                     calisan << u"baglanamadi"_s;
             }},
            {u"sonraki"_s, [&](BaslangicBaglami &) { calisan << u"sonraki"_s; }},
            {u"hatali"_s, [](BaslangicBaglami &) { throw std::runtime_error("Sunucu hatası: bozuk kayıt"); }},
            {u"hic"_s, [&](BaslangicBaglami &) { calisan << u"hic"_s; }},
        };
        // Answers are used in queue order: the connection message first, then the thrown error's
        // text.
        auto baglanti = answerNextDialog(u"Tamam"_s, 10000);
        auto hata = answerNextDialog(u"Tamam"_s, 10000);
        bool bitti = false;
        BaslangicGoreviniBaslat(&w, adimlar, [&] { bitti = true; });
        QVERIFY2(waitForAnswer(baglanti), qPrintable(baglanti->error));
        QCOMPARE(baglanti->text, u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"_s);
        QVERIFY2(waitForAnswer(hata), qPrintable(hata->error));
        QCOMPARE(hata->text, u"Sunucu hatası: bozuk kayıt"_s);
        QVERIFY(bitti);   // the continuation ran before the error was shown
        // "hic" must be absent, since the thrown error ends the run.
        QCOMPARE(calisan, (QStringList{u"baglanamadi"_s, u"sonraki"_s}));
    }
};

QTEST_MAIN(TstTForm1)
#include "tst_tform1.moc"
