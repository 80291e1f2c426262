// The real login window against the real server (fresh demo database, its web side on a second
// port): every outcome of a sign-in, and the main window a customer reaches.
#include "core/baglantiac.h"
#include "app/dosyaindir.h"
#include "app/formistekyeni.h"
#include "app/girisayarlari.h"
#include "app/girisform.h"
#include "core/oturum.h"
#include "core/istasyon.h"
#include "core/kurulumayarlari.h"
#include "core/sonlandir.h"
#include "app/tform1.h"
#include "server/webside.h"

#include "common/modaldialogs.h"
#include "common/testserver.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

// Every test slot shares one server started in initTestCase, while init resets the per-test state
// (end counter, end hook, conf file, saved login file) so that one test's outcome cannot leak into
// the next.
class TstLogin : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Started once for all tests with its web side on m_webPort; login windows reach it either
    // through sunucuya or by having its port set on their connection.
    TestServer m_server;
    int m_webPort = 0;
    // Counts the program endings requested through the hook installed in init; tests compare it
    // with 0 or 1 to tell whether a sign-in ended the program.
    int m_sonlandir = 0;
    // Kept in an optional so init can emplace a fresh hook for each test and cleanup can drop it
    // again.
    std::optional<SonlandirKancasi> m_kanca;

    QString webKok() const { return u"http://127.0.0.1:"_s + QString::number(m_webPort); }

    // telmora.conf for the test: the server's web side for everything unless told otherwise.
    void ayarYaz(const QString &ipServisi = {}, const QString &kurulum = {})
    {
        // The conf lives inside the temporary home, so each test run starts from a file this
        // helper wrote.
        const QString path = m_home.filePath(u"telmora.conf"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // An empty ipServisi or kurulum falls back to webKok(), so by default the IP service and
        // the setup download both use the server's web side; tests pass another base URL to
        // redirect just one of them.
        f.write(("[sunucu]\nhost=127.0.0.1\n[web]\nsite=" + webKok().toUtf8() + "/\nipservis="
                 + (ipServisi.isEmpty() ? webKok() : ipServisi).toUtf8() + "\nkurulum="
                 + (kurulum.isEmpty() ? webKok() : kurulum).toUtf8()
                 + "\n[toptanci]\nadres1=Telmora Otomotiv\nadres2=Sanayi Mah. 12\n"));
        // Closed before setDosya so that the written bytes are complete when the settings are read
        // from path.
        f.close();
        KurulumAyarlari::setDosya(path);
    }

    static IstasyonKaynaklari istasyon(const QString &diskSeri)
    {
        // Starts from the real workstation resources and swaps only the disk serial, which the
        // tests use as the workstation id (customer_reachesAdaptedMainWindow finds it again in
        // FBILGISAYARID).
        IstasyonKaynaklari k = IstasyonKaynaklari::gercek();
        // diskSeri is captured by value, so the lambda still holds it after this function returns.
        k.diskSerial = [diskSeri] { return diskSeri; };
        return k;
    }

    void sunucuya(DSConnection &c) const
    {
        c.setHostName(m_server.host());
        c.setPort(m_server.port());
    }

    // Types into the modal login once it is up and clicks "Giriş".
    // `sonra` runs right after the click: the place to queue the answer to the dialog the sign-in
    // ends with (queued earlier, it would answer the login window itself).
    static void girisYapinca(const QString &ad, const QString &sifre, bool hatirla = true,
                             std::function<void()> sonra = {})
    {
        // Queued before the caller runs exec() or Baslat(), so the action fires once the login
        // window becomes the modal widget.
        whenModal<Tgirisform>(
            [ad, sifre, hatirla, sonra](Tgirisform *g) {
                // Fields are found by object name; if a name in the form changes, findChild
                // returns null here.
                g->findChild<QLineEdit *>(u"adi"_s)->setText(ad);
                g->findChild<QLineEdit *>(u"sifre"_s)->setText(sifre);
                g->findChild<QCheckBox *>(u"benihatirla"_s)->setChecked(hatirla);
                // Button1 is the sign-in button; enterKeys_emptyFieldsWarnNothingSent checks that
                // its text is "Giriş".
                g->findChild<QPushButton *>(u"Button1"_s)->click();
                if (sonra)
                    sonra();
            },
            60000);
    }

    // With the ending replaced the login stays up after it has ended the program: close it then.
    void sonlanincaGirisiKapat()
    {
        // Any other modal widget, and the login itself while m_sonlandir is still 0, is passed
        // over, so a sign-in that is still working is left alone; the window is rejected only
        // after the hook has counted an ending.
        whenModalWidget(
            u"Tgirisform after the end"_s,
            [this](QWidget *w) {
                auto *g = qobject_cast<Tgirisform *>(w);
                if (!g || !m_sonlandir)
                    return false;
                g->reject();
                return true;
            },
            120000, OnTimeout::GiveUp);
    }

    // Runs a login window for `diskSeri` with a typed name and password, answering the dialog it
    // ends with. Returns the window's result; the window is closed if it is still open.
    int girisCalistir(const QString &diskSeri, const QString &ad, const QString &sifre,
                      std::shared_ptr<DialogAnswer> *cevapOut = nullptr, Oturum *oturum = nullptr)
    {
        // Shared by the two watchers below: the second closes the window only after the first has
        // stored the answer here and that answer has finished.
        std::shared_ptr<DialogAnswer> cevap;
        // Held until exec() returns, so the window built below reads diskSeri as its disk serial.
        IstasyonKaynakKancasi kaynak(istasyon(diskSeri));
        // Fallback session aimed at the test server, used when no oturum is given;
        // serverUnreachable_connectionMessage instead passes its own session aimed at a free port.
        Oturum varsayilan;
        sunucuya(varsayilan.bagc());
        Tgirisform g(oturum ? oturum : &varsayilan);
        // The callbacks capture by reference; they run inside g.exec() below, while this frame's
        // locals still exist.
        girisYapinca(ad, sifre, true, [&] {
            // Without cevapOut nothing here answers the closing dialog; callers such as
            // unknownWorkstation_requestPageThenEnd queue their own handling.
            if (!cevapOut)
                return;
            // The answer is queued once a message shows over the login (queued earlier, it would
            // answer the login window itself).
            whenModalWidget(
                u"a message over the login"_s,
                [&](QWidget *m) {
                    // The login itself and the update download window are skipped, so only a
                    // message box receives the "Tamam" answer.
                    if (m == &g || qobject_cast<Tdosyaindir *>(m))
                        return false;
                    *cevapOut = cevap = answerNextDialog(u"Tamam"_s, 60000);
                    return true;
                },
                60000, OnTimeout::Fail, &g);
            // Close the window once the dialog has been answered and the window is ready again.
            whenModalWidget(
                u"Tgirisform ready again after the message"_s,
                [&](QWidget *m) {
                    // Waits until the answer has either succeeded or failed and Button1 is enabled
                    // again, which means no sign-in is running; rejecting then makes exec() return
                    // Rejected.
                    if (!cevap || !(cevap->answered || cevap->failed) || m != &g
                        || !g.findChild<QPushButton *>(u"Button1"_s)->isEnabled())
                        return false;
                    g.reject();
                    return true;
                },
                120000, OnTimeout::GiveUp, &g);
        });
        // Accepted after a successful sign-in; the tests that end in a message expect Rejected,
        // coming from the reject above.
        return g.exec();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Config and data locations that follow the XDG variables resolve inside the temporary
        // home, apart from the user's own directories.
        qputenv("XDG_CONFIG_HOME", m_home.filePath(u"config"_s).toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath(u"data"_s).toUtf8());
        // The port is picked before the server starts and handed to it as --web-port, so webKok()
        // and the server agree.
        m_webPort = TestServer::freePort();
        QVERIFY2(m_server.start(true, {u"--web-port"_s, QString::number(m_webPort)}), qPrintable(m_server.errorString()));
        setBaglantiBekleme([](int) {});
    }

    void init()
    {
        m_sonlandir = 0;
        // An ending request only increments the counter, so the test process keeps running and can
        // inspect m_sonlandir afterwards.
        m_kanca.emplace([this] { ++m_sonlandir; });
        // Rewritten for every test because some tests call ayarYaz again with other URLs.
        ayarYaz();
        // Removes any saved login, so every test starts with nothing remembered;
        // rememberMe_offThenOn_acrossTwoStarts relies on this ("no file yet").
        QFile::remove(GirisAyarlari::dosyaYolu());
    }

    void cleanup()
    {
        // Drops dialog answers queued but not used, so they cannot act on the next test's windows.
        clearDialogAnswers();
        m_kanca.reset();
        // Puts back the starter and opener hooks that individual tests replace.
        Tdosyaindir::setBaslatici({});
        Tformistekyeni::setAcici({});
    }

    // The logo's light card over the dark gradient: drawn by the window itself, and drawn ahead on
    // a second thread as the program starts (the next window takes it).
    void logo_drawnByTheWindowAndAhead()
    {
        Oturum oturum;
        // Each call builds and shows a new window, so both colours come from the same code apart
        // from the OnceHazirla call.
        const auto kartRengi = [&oturum] {
            Tgirisform giris(&oturum);
            giris.show();
            QWidget *resim = giris.findChild<QWidget *>(u"Image1"_s);
            if (!resim)
                return QColor();
            const QImage im = resim->grab().toImage();
            // Inside the card, left of the logo's picture: the card's near-white.
            return im.pixelColor(im.width() / 2 - 118, 40);
        };
        const QColor kendisi = kartRengi();
        // A lightness above 220 on the 0–255 scale means the card is near-white.
        QVERIFY2(kendisi.lightness() > 220, qPrintable(kendisi.name()));
        // After this, the next window uses the drawing prepared ahead; the check below requires it
        // to match the window's own drawing exactly.
        Tgirisform::OnceHazirla();
        const QColor once = kartRengi();
        QCOMPARE(once, kendisi);
    }

    void wrongPassword_warnsAndLetsTryAgain()
    {
        std::shared_ptr<DialogAnswer> cevap;
        // A wrong password shows the warning, requests no ending, and the window returns Rejected
        // once closed.
        QCOMPARE(girisCalistir(u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"YANLIS"_s, &cevap), int(QDialog::Rejected));
        QVERIFY2(cevap->answered, qPrintable(cevap->error));
        QCOMPARE(cevap->title, u"Uyarı"_s);
        QCOMPARE(cevap->text, u"Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !"_s);
        QCOMPARE(m_sonlandir, 0);
        QVERIFY(!QFile::exists(GirisAyarlari::dosyaYolu()));   // nothing saved for a wrong password
    }

    void inactiveAccount_refusedButSettingsWritten()
    {
        std::shared_ptr<DialogAnswer> cevap;
        // An inactive account gets the same message as a wrong password, yet the typed name and
        // password are saved, because girisYapinca leaves remember-me on by default.
        QCOMPARE(girisCalistir(u"DEMO-PASIF"_s, u"PASIF"_s, u"PASIF1"_s, &cevap), int(QDialog::Rejected));
        QVERIFY2(cevap->answered, qPrintable(cevap->error));
        QCOMPARE(cevap->text, u"Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !"_s);
        const auto ayar = GirisAyarlari::oku(GirisAyarlari::dosyaYolu());
        QVERIFY(ayar.has_value());
        QCOMPARE(ayar->isim, u"PASIF"_s);
        QCOMPARE(ayar->sifre, u"PASIF1"_s);
    }

    void unknownWorkstation_requestPageThenEnd()
    {
        QList<QUrl> acilan;
        Tformistekyeni::setAcici([&](const QUrl &u) { acilan << u; });
        // Close the request window when it shows.
        QString adres, baslik;
        whenModal<Tformistekyeni>(
            [&](Tformistekyeni *w) {
                adres = w->adres();
                baslik = w->windowTitle();
                w->findChild<QPushButton *>(u"Button1"_s)->click();
            },
            60000);
        sonlanincaGirisiKapat();
        // The return value is not needed; sonlanincaGirisiKapat closes the window after the ending
        // is counted.
        girisCalistir(u"BILINMEYEN 77"_s, u"X"_s, u"Y"_s);
        QCOMPARE(baslik, u"Telmora Otomotiv B2B İstek Formu"_s);
        // The id parameter is the disk serial with its space removed ("BILINMEYEN 77" becomes
        // "BILINMEYEN77"); carino is 0 and kullanici is a single space.
        QCOMPARE(adres, webKok() + u"/formmailgonder.aspx?carino=0&kullanici= &id=BILINMEYEN77"_s);
        // With the opener replaced, the page is recorded exactly once instead of being opened.
        QCOMPARE(acilan.size(), 1);
        QCOMPARE(m_sonlandir, 1);
    }

    void serverVersion4_updateDownloadedAndStarted()
    {
        QStringList baslatilan;
        QString mesaj;
        // The setup starts while the update window is still up.
        Tdosyaindir::setBaslatici([&](const QString &p, const QStringList &a) {
            baslatilan << p + u' ' + a.join(u' ');
            // Reads the update window's label while that window is still the active modal one.
            if (auto *w = qobject_cast<Tdosyaindir *>(QApplication::activeModalWidget()))
                mesaj = w->findChild<QLabel *>(u"sLabel1"_s)->text();
            return true;
        });
        sonlanincaGirisiKapat();
        // The password typed is wrong: the version decides first.
        girisCalistir(u"DEMO-ESKI"_s, u"GUNCELLE"_s, u"YANLIS"_s);
        QVERIFY2(mesaj.endsWith(u"\r\nVersion: 4-3"_s), qPrintable(mesaj));
        QCOMPARE(m_sonlandir, 1);
        QCOMPARE(baslatilan.size(), 1);
        // The setup is started from the download folder with the /silent argument.
        QVERIFY(baslatilan[0].endsWith(u"/telmora/TelmoraSetup.exe /silent"_s));
        QFile kurulum(IndirmeKlasoru() + u"/TelmoraSetup.exe"_s);
        QVERIFY(kurulum.open(QIODevice::ReadOnly));
        // The file on disk must equal the web side's demo setup byte for byte.
        QCOMPARE(kurulum.readAll(), WebSide::demoSetupScript());
    }

    void serverVersion4_missingSetup_errorStartsNothing()
    {
        // Sends the setup download to a missing path, so the request gets HTTP 404.
        ayarYaz({}, webKok() + u"/yok"_s);
        bool basladi = false;
        Tdosyaindir::setBaslatici([&](const QString &, const QStringList &) { return basladi = true; });
        // Clears any file an earlier test left behind, so the final check shows that this run
        // wrote nothing.
        QFile::remove(IndirmeKlasoru() + u"/TelmoraSetup.exe"_s);
        std::shared_ptr<DialogAnswer> cevap;
        sonlanincaGirisiKapat();
        girisCalistir(u"DEMO-ESKI"_s, u"GUNCELLE"_s, u"GUNCELLE1"_s, &cevap);
        QVERIFY(cevap);
        QVERIFY2(cevap->answered, qPrintable(cevap->error));
        QVERIFY2(cevap->text.startsWith(u"Hata Oluştu !\r\nHata: HTTP 404"_s), qPrintable(cevap->text));
        QCOMPARE(m_sonlandir, 1);
        QVERIFY(!basladi);
        QVERIFY(!QFile::exists(IndirmeKlasoru() + u"/TelmoraSetup.exe"_s));
    }

    // The download host serves a setup other than the one the server published with the version.
    void serverVersion4_tamperedSetup_refusedNothingStarted()
    {
        QByteArray sahte = WebSide::demoSetupScript();
        // Replacing each "echo" with "eval" changes the bytes, and with them the SHA-256 digest of
        // the served file.
        sahte.replace("echo", "eval");
        // A second web side on a port the system chooses (listen on 0) serves only the download.
        WebSide indirme(nullptr);
        indirme.setSetupBody(sahte);
        QVERIFY(indirme.listen("127.0.0.1", 0));
        // Only the setup address is redirected; the IP service still uses the server's web side.
        ayarYaz({}, u"http://127.0.0.1:"_s + QString::number(indirme.port()));
        bool basladi = false;
        Tdosyaindir::setBaslatici([&](const QString &, const QStringList &) { return basladi = true; });
        std::shared_ptr<DialogAnswer> cevap;
        sonlanincaGirisiKapat();
        girisCalistir(u"DEMO-ESKI"_s, u"GUNCELLE"_s, u"GUNCELLE1"_s, &cevap);
        QVERIFY(cevap);
        QVERIFY2(cevap->answered, qPrintable(cevap->error));
        QVERIFY2(cevap->text.startsWith(u"Hata Oluştu !\r\nHata: İndirilen kurulum dosyasının SHA-256 özeti"_s),
                 qPrintable(cevap->text));
        QCOMPARE(m_sonlandir, 1);
        QVERIFY(!basladi);
        QVERIFY(!QFile::exists(IndirmeKlasoru() + u"/TelmoraSetup.exe"_s));
    }

    void serverUnreachable_connectionMessage()
    {
        Oturum yokOturum;
        DSConnection &yok = yokOturum.bagc();
        yok.setHostName(u"127.0.0.1"_s);
        // A free port with nothing listening on it, so the connection attempt fails.
        yok.setPort(TestServer::freePort());
        std::shared_ptr<DialogAnswer> cevap;
        QCOMPARE(girisCalistir(u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s, &cevap, &yokOturum), int(QDialog::Rejected));
        QVERIFY2(cevap->answered, qPrintable(cevap->error));
        QCOMPARE(cevap->title, u"Hata"_s);
        QCOMPARE(cevap->text, u"Bağlantı Kurulamadı !"_s);
        QCOMPARE(m_sonlandir, 0);
    }

    void emptyIpAnswer_messageAndNoSignIn()
    {
        WebSide bosIp(nullptr);
        bosIp.setFixedIpAnswer(QString());
        QVERIFY(bosIp.listen("127.0.0.1", 0));
        // Only the IP service points at bosIp, which answers with an empty string.
        ayarYaz(u"http://127.0.0.1:"_s + QString::number(bosIp.port()));
        std::shared_ptr<DialogAnswer> cevap;
        QCOMPARE(girisCalistir(u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s, &cevap), int(QDialog::Rejected));
        QVERIFY2(cevap->answered, qPrintable(cevap->error));
        QCOMPARE(cevap->text, u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyiniz !"_s);
        QVERIFY(!QFile::exists(GirisAyarlari::dosyaYolu()));
    }

    void rememberMe_offThenOn_acrossTwoStarts()
    {
        // One workstation hook and one session serve all three windows, so each later window reads
        // what the earlier sign-ins saved.
        IstasyonKaynakKancasi kaynak(istasyon(u"DEMO-MUSTERI"_s));
        Oturum oturum;
        DSConnection &bag = oturum.bagc();
        sunucuya(bag);
        {
            TSonucBilgisi &bilgi = oturum.sbilgi();
            Tgirisform g(&oturum);
            QVERIFY(g.findChild<QCheckBox *>(u"benihatirla"_s)->isChecked());   // no file yet
            QVERIFY(g.findChild<QLineEdit *>(u"adi"_s)->text().isEmpty());
            // The first sign-in runs with remember-me switched off.
            girisYapinca(u"MUSTERI"_s, u"MUSTERI1"_s, false);
            QCOMPARE(g.exec(), int(QDialog::Accepted));
            QCOMPARE(bilgi.FADI, u"MUSTERI"_s);
            QCOMPARE(bilgi.FDisip, u"127.0.0.1"_s);
            // The server checked the password: the client holds a session token, never a password.
            QCOMPARE(bilgi.FSIFRE, QString());
            QCOMPARE(oturum.token().size(), 64);
        }
        {
            Tgirisform g(&oturum);
            // The remember-me-off sign-in left the box unchecked and both fields empty for the
            // next start.
            QVERIFY(!g.findChild<QCheckBox *>(u"benihatirla"_s)->isChecked());
            QVERIFY(g.findChild<QLineEdit *>(u"adi"_s)->text().isEmpty());
            QVERIFY(g.findChild<QLineEdit *>(u"sifre"_s)->text().isEmpty());
            girisYapinca(u"MUSTERI"_s, u"MUSTERI1"_s, true);
            QCOMPARE(g.exec(), int(QDialog::Accepted));
        }
        // After the sign-in with remember-me on, the third window shows the box checked and both
        // fields filled.
        Tgirisform g(&oturum);
        QVERIFY(g.findChild<QCheckBox *>(u"benihatirla"_s)->isChecked());
        QCOMPARE(g.findChild<QLineEdit *>(u"adi"_s)->text(), u"MUSTERI"_s);
        QCOMPARE(g.findChild<QLineEdit *>(u"sifre"_s)->text(), u"MUSTERI1"_s);
        QCOMPARE(m_sonlandir, 0);
    }

    void customer_reachesAdaptedMainWindow_data()
    {
        QTest::addColumn<QString>("istasyonId");
        QTest::addColumn<QString>("ad");
        QTest::addColumn<QString>("sifre");
        QTest::addColumn<bool>("kampanyaSekmesi");
        // Rows give the expected visibility of the campaign tab for each demo account.
        QTest::newRow("type 3") << u"DEMO-MUSTERI"_s << u"MUSTERI"_s << u"MUSTERI1"_s << true;
        QTest::newRow("type 4") << u"DEMO-BAYI"_s << u"BAYI"_s << u"BAYI1"_s << false;
    }
    void customer_reachesAdaptedMainWindow()
    {
        QFETCH(QString, istasyonId);
        QFETCH(QString, ad);
        QFETCH(QString, sifre);
        QFETCH(bool, kampanyaSekmesi);
        IstasyonKaynakKancasi kaynak(istasyon(istasyonId));
        TForm1 form;
        // Only the port is set on the form's own connection.
        form.bagc().setPort(m_server.port());
        girisYapinca(ad, sifre);
        // The opening adverts have their own test.
        form._acilisgoruldu = true;
        // Baslat runs the login that girisYapinca has already queued an answer for, and here it
        // must complete the start-up.
        QVERIFY(form.Baslat());
        QCOMPARE(m_sonlandir, 0);
        QCOMPARE(form.sbilgi().FADI, ad);
        QCOMPARE(form.sbilgi().FBILGISAYARID, istasyonId);
        auto *sekmeler = form.findChild<QTabWidget *>(u"sPageControl1"_s);
        const int kampanya = sekmeler->indexOf(form.findChild<QWidget *>(u"skampanyali"_s));
        QCOMPARE(sekmeler->isTabVisible(kampanya), kampanyaSekmesi);
        // A customer gets neither the R1 action nor the musteritus widget;
        // salesperson_deskChoiceDecides shows the opposite.
        QVERIFY(!form.findChild<QAction *>(u"R1"_s)->isVisible());
        QVERIFY(form.findChild<QWidget *>(u"musteritus"_s)->isHidden());
        // The start-up task's first step fills the header.
        QTRY_COMPARE_WITH_TIMEOUT(form.findChild<QLabel *>(u"kullanicilbl"_s)->text(), ad, 20000);
        QVERIFY(form.findChild<QLabel *>(u"saticilbl"_s)->text().contains(u" Telefonu: "_s));
    }

    void salesperson_deskChoiceDecides_data()
    {
        QTest::addColumn<bool>("secildi");
        QTest::newRow("customer chosen") << true;
        QTest::newRow("desk closed without a choice") << false;
    }
    void salesperson_deskChoiceDecides()
    {
        QFETCH(bool, secildi);
        IstasyonKaynakKancasi kaynak(istasyon(u"DEMO-SATICI"_s));
        int masa = 0;
        // The desk chooser is replaced: it counts calls, stores customer number 42, and returns
        // the row's choice.
        Tgirisform::setMasaAcici([&](Tgirisform *, Oturum *o) {
            ++masa;
            o->sbilgi().FCARINO = 42;
            return secildi;
        });
        TForm1 form;
        form.bagc().setPort(m_server.port());
        sonlanincaGirisiKapat();
        girisYapinca(u"SATICI"_s, u"SATICI1"_s);
        form._acilisgoruldu = true;
        QCOMPARE(form.Baslat(), secildi);
        // Restored right after Baslat, so no later test receives this chooser.
        Tgirisform::setMasaAcici({});
        QCOMPARE(masa, 1);
        QCOMPARE(m_sonlandir > 0, !secildi);   // the login, then the start-up, each end the process
        if (secildi) {
            QCOMPARE(form.sbilgi().FCARINO, 42);
            QVERIFY(!form.findChild<QWidget *>(u"musteritus"_s)->isHidden());
            QVERIFY(form.findChild<QAction *>(u"R1"_s)->isVisible());
        }
    }
    void enterKeys_emptyFieldsWarnNothingSent_data()
    {
        QTest::addColumn<QString>("ad");
        QTest::addColumn<QString>("alan");       // where Enter is pressed
        QTest::addColumn<QString>("mesaj");      // empty: no warning, focus moves on
        QTest::addColumn<QString>("odak");
        // A name of two spaces counts as empty and triggers the name warning.
        QTest::newRow("empty name") << u"  "_s << u"adi"_s << u"Lütfen kullanıcı adını giriniz !"_s << u"adi"_s;
        QTest::newRow("name given") << u"MUSTERI"_s << u"adi"_s << QString() << u"sifre"_s;
        QTest::newRow("empty password") << u"MUSTERI"_s << u"sifre"_s << u"Lütfen kullanıcı şifresini giriniz !"_s
                                        << u"sifre"_s;
    }
    void enterKeys_emptyFieldsWarnNothingSent()
    {
        QFETCH(QString, ad);
        QFETCH(QString, alan);
        QFETCH(QString, mesaj);
        QFETCH(QString, odak);
        Oturum oturum;
        sunucuya(oturum.bagc());
        Tgirisform g(&oturum);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        g.findChild<QLineEdit *>(u"adi"_s)->setText(ad);
        g.findChild<QLineEdit *>(u"sifre"_s)->clear();
        auto *hedef = g.findChild<QLineEdit *>(alan);
        hedef->setFocus();
        std::shared_ptr<DialogAnswer> cevap;
        // Queued before the key press, which is what raises the warning; no answer is queued when
        // no warning is expected.
        if (!mesaj.isEmpty())
            cevap = answerNextDialog(u"Tamam"_s);
        QTest::keyClick(hedef, Qt::Key_Return);
        if (cevap) {
            QVERIFY2(cevap->answered, qPrintable(cevap->error));
            QCOMPARE(cevap->text, mesaj);
        }
        // Retried because focus may move only after further event processing.
        QTRY_COMPARE(g.focusWidget(), g.findChild<QLineEdit *>(odak));
        auto *giris = g.findChild<QPushButton *>(u"Button1"_s);
        QVERIFY(giris->isEnabled());   // no sign-in started
        QCOMPARE(giris->text(), u"Giriş"_s);
    }

};

// QTEST_MAIN provides main() with a QApplication, which the widget tests need.
QTEST_MAIN(TstLogin)
#include "tst_login.moc"
