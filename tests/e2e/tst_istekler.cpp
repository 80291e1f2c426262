// The password change request and the mail form against the real server: the prefill from the
// workstation's customer card, the checks and their warnings in order, what reaches the outbox, a
// workstation without a card, and a server that is gone. Also the general menu's items.
#include "e2e/resimkaydet.h"
#include "app/tform1.h"
#include "common/demogiris.h"
#include "common/modaldialogs.h"
#include "e2e/girislipencere.h"
#include "common/testserver.h"
#include "core/baglantiac.h"
#include "core/istasyon.h"
#include "platform/shell.h"
#include "platform/widgets/splitbutton.h"
#include "requests/kullanicikayit.h"
#include "requests/mailform.h"
#include "server/database.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;
using telmora::server::Database;
using telmora::server::Statement;

namespace {

// One row of the server's outbox as read back, subject and body, so a test can compare what the
// forms sent with what the server stored.
struct Giden {
    QString konu, govde;
};

// Returns the real workstation resources with only diskSerial replaced. The lambda captures the id
// by value, so it outlives the argument, and BilgisayarIdVer then reports that id, as initTestCase
// checks.
IstasyonKaynaklari istasyon(const QString &id)
{
    IstasyonKaynaklari k = IstasyonKaynaklari::gercek();
    k.diskSerial = [id] { return id; };
    return k;
}

} // namespace

// One test server and one signed-in customer window are shared by all slots in turn. Cleanup
// undoes what a slot changed in dialog answers, connection waiting and port, so the next slot
// starts from the same state.
class tst_Istekler : public QObject
{
    Q_OBJECT

    TestServer m_sunucu;
    std::unique_ptr<TForm1> m_musteri;
    // Held in an optional so the hook can be built in initTestCase, after the fixture exists, and
    // then stays installed for every slot.
    std::optional<IstasyonKaynakKancasi> m_istasyon;

    // Reads the server's database file directly and returns every outbox row in sirano order, so
    // last() is the newest message. Slots count rows before and after a click to tell whether a
    // send reached the server.
    QList<Giden> giden()
    {
        Database db(m_sunucu.databasePath());
        Statement st(db, "SELECT konu, govde FROM giden ORDER BY sirano");
        QList<Giden> l;
        while (st.step())
            l << Giden{st.text(0), st.text(1)};
        return l;
    }

    // Opens a main window signed in to the test server with the given station id, user and
    // password; callers check the result with QVERIFY.
    std::unique_ptr<TForm1> pencere(const QString &id, const QString &adi, const QString &sifre)
    {
        return girisliPencere(m_sunucu, id, adi, sifre);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set first, because QLocale::setDefault only affects locales made afterwards, so every
        // form built later uses Turkish formatting.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        QVERIFY2(m_sunucu.start(), qPrintable(m_sunucu.errorString()));
        // Installed before the window is built, so the station id read next already reports the
        // demo customer's station.
        m_istasyon.emplace(istasyon(u"DEMO-MUSTERI"_s));
        QCOMPARE(BilgisayarIdVer(), u"DEMO-MUSTERI"_s);
        m_musteri = pencere(u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s);
        QVERIFY(m_musteri);
    }

    void cleanup()
    {
        // Drops dialog answers a failed slot left queued, so they cannot answer a dialog in the
        // next slot.
        clearDialogAnswers();
        // sunucuYok turns the connection wait into a no-op and points the connection at a dead
        // port; these two lines undo that for the slots after it.
        setBaglantiBekleme({});
        m_musteri->bagc().setPort(m_sunucu.port());
    }

    // The request: prefilled, every required field's warning in order, then the texts as typed
    // in the outbox, and "İsteğiniz Gönderildi!".
    void sifreIstegi_kontrollerVeGonderim()
    {
        Tkullanicikayit f(m_musteri->oturum(), m_musteri.get());
        QSignalSpy bitti(&f, &Tkullanicikayit::Bitti);
        // KartiAl fetches the customer card from the server, and the prefill arrives
        // asynchronously, so the fields are read only after Bitti.
        f.KartiAl();
        f.show();
        QVERIFY(bitti.wait(30000));
        QCOMPARE(f.windowTitle(), u"Şifre Değiştirme İsteği"_s);
        QCOMPARE(f.lblid->text(), u"Bilgisayar ID: DEMO-MUSTERI"_s);
        QCOMPARE(f.kullaniciadi->text(), u"MUSTERI"_s);
        QCOMPARE(f.firmaadi->text(), m_musteri->sbilgi().FCariAdi);
        QVERIFY(!f.adres1->text().isEmpty());
        QVERIFY(!f.telefon->text().isEmpty());
        QVERIFY(f.yetkili->text().isEmpty() && f.sifre->text().isEmpty() && f.mail->text().isEmpty());
        resimKaydet(&f, u"password-request.png"_s);

        // Each required field emptied (blanks only) in turn gives its warning and takes the focus.
        const QList<std::pair<QLineEdit *, QString>> zorunlu{
            {f.firmaadi, u"Firma Adı boş olamaz !"_s},     {f.adres1, u"Adres boş olamaz !"_s},
            {f.ilce, u"İlçe Adı boş olamaz !"_s},          {f.sehir, u"Şehir Adı boş olamaz !"_s},
            {f.telefon, u"Telefon  boş olamaz !"_s},       {f.yetkili, u"Yetkili  boş olamaz !"_s},
            {f.kullaniciadi, u"Kullanıcı  boş olamaz !"_s}, {f.sifre, u"Şifre  boş olamaz !"_s},
            {f.mail, u"Mail  boş olamaz !"_s},
        };
        // Blanks rather than an empty string, so the checks must treat whitespace-only text as
        // empty.
        for (const auto &[kutu, metin] : zorunlu)
            kutu->setText(u"   "_s);
        // Counted here so that the comparison after the loop proves none of the nine refused
        // clicks sent anything.
        const int once = int(giden().size());
        // Fields are refilled one at a time in list order, so each click stops at the first field
        // still blank. For example, once firmaadi is filled, the second click warns about adres1.
        // The answer is armed before each click because the warning is modal.
        for (const auto &[kutu, metin] : zorunlu) {
            auto uyari = answerNextDialog(u"Tamam"_s);
            f.Button2->click();
            QVERIFY2(uyari->answered, qPrintable(uyari->error));
            QCOMPARE(uyari->title, u"Uyarı"_s);
            QCOMPARE(uyari->text, metin);
            QCOMPARE(f.focusWidget(), kutu);
            // Each field gets its own object name between a leading blank and Turkish letters, for
            // example " sifre ğüşiöç ". The outbox body then shows which text came from which box.
            kutu->setText(u" "_s + kutu->objectName() + u" ğüşiöç "_s);
        }
        QCOMPARE(int(giden().size()), once);
        // Optional fields are emptied to show that they do not block sending and arrive with an
        // empty value, as the "kargoambar: \n" check expects.
        f.adres2->clear();
        f.fax->clear();
        f.kargoambar->clear();

        auto bilgi = answerNextDialog(u"Tamam"_s, 30000);
        f.Button2->click();
        // The send either disables the button while it runs or has already been answered by the
        // time the click returns.
        QVERIFY(!f.Button2->isEnabled() || bilgi->answered);
        QVERIFY2(waitForAnswer(bilgi, 30000), qPrintable(bilgi->error));
        QCOMPARE(bilgi->title, u"Bilgi"_s);
        QCOMPARE(bilgi->text, u"İsteğiniz Gönderildi!"_s);
        const QList<Giden> l = giden();
        QCOMPARE(int(l.size()), once + 1);
        QCOMPARE(l.last().konu, u"Şifre Değiştirme İsteği"_s);
        // Typed texts go as typed, blanks and Turkish letters included.
        QVERIFY2(l.last().govde.contains(u"sifre:  sifre ğüşiöç \n"_s), qPrintable(l.last().govde));
        QVERIFY(l.last().govde.contains(u"mail:  mail ğüşiöç \n"_s));
        // idsi is not typed; it comes from the station hook installed in initTestCase.
        QVERIFY(l.last().govde.contains(u"idsi: DEMO-MUSTERI\n"_s));
        QVERIFY(l.last().govde.contains(u"kargoambar: \n"_s));
        QVERIFY(f.isVisible());   // stays open
    }

    // The mail: subject and message checks in order; the message's lines as comma text; no
    // password; the form keeps its texts and may send again.
    void mail_kontrollerVeGonderim()
    {
        Tmailform f(m_musteri->oturum(), m_musteri.get());
        f.show();
        QCOMPARE(f.windowTitle(), u"Mail Gönder"_s);
        f.baslik->setText(u"  "_s);
        f.konu->setPlainText(u"x"_s);
        auto a = answerNextDialog(u"Tamam"_s);
        f.Button2->click();
        QVERIFY2(a->answered, qPrintable(a->error));
        QCOMPARE(a->text, u"Lütfen Başlık Giriniz !"_s);
        QCOMPARE(f.focusWidget(), f.baslik);
        f.baslik->setText(u" Sipariş hakkında "_s);
        // Only blanks and a newline: the message check also treats whitespace-only text as empty.
        f.konu->setPlainText(u" \n  "_s);
        auto b = answerNextDialog(u"Tamam"_s);
        f.Button2->click();
        QVERIFY2(b->answered, qPrintable(b->error));
        QCOMPARE(b->text, u"Lütfen Konu Giriniz !"_s);
        QCOMPARE(f.focusWidget(), f.konu);

        // A space, a comma and quotes make the quoting visible in the body. The expected line
        // quotes "Merhaba dünya" and the third line and doubles the inner quotes, while Test stays
        // bare.
        f.konu->setPlainText(u"Merhaba dünya\nTest\n\"Çift\" tırnak, virgül"_s);
        resimKaydet(&f, u"mail-form.png"_s);
        const int once = int(giden().size());
        QSignalSpy gonderildi(&f, &Tmailform::Gonderildi);
        auto bilgi = answerNextDialog(u"Tamam"_s, 30000);
        f.Button2->click();
        // Disabled at once, before the server has replied.
        QVERIFY(!f.Button2->isEnabled());
        // Not closable while the send runs.
        f.Button1->click();
        f.close();
        QVERIFY(f.isVisible());
        QVERIFY(gonderildi.wait(30000));
        // Gonderildi's first argument is the success flag.
        QVERIFY(gonderildi.first().first().toBool());
        QCOMPARE(bilgi->text, u"Mail Gönderildi !"_s);
        QVERIFY(f.Button2->isEnabled());
        const QList<Giden> l = giden();
        QCOMPARE(int(l.size()), once + 1);
        // The subject is stored with its blanks.
        QCOMPARE(l.last().konu, u" Sipariş hakkında "_s);
        const QString govde = l.last().govde;
        QVERIFY2(govde.contains(u"konu: \"Merhaba dünya\",Test,\"\"\"Çift\"\" tırnak, virgül\"\n"_s), qPrintable(govde));
        QVERIFY(govde.contains(u"sifre: \n"_s));
        QVERIFY(govde.contains(u"kullaniciadi: MUSTERI\n"_s));
        QVERIFY(govde.contains(u"firmaadi: "_s + m_musteri->sbilgi().FCariAdi + u'\n'));

        // Sent again with the same texts.
        auto tekrar = answerNextDialog(u"Tamam"_s, 30000);
        f.Button2->click();
        QVERIFY(gonderildi.wait(30000));
        QCOMPARE(int(giden().size()), once + 2);
        // An identical body shows that the form kept its texts after the first send.
        QCOMPARE(giden().last().govde, govde);
        f.Button1->click();
        QVERIFY(!f.isVisible());
    }

    // A salesperson's workstation has no customer card: the request's card fields stay empty and
    // the mail fails clearly.
    void kartYok_bosAlanlarVeHata()
    {
        // A local hook for the salesperson's station, which lasts only for this slot.
        IstasyonKaynakKancasi k(istasyon(u"DEMO-SATICI"_s));
        auto w = pencere(u"DEMO-SATICI"_s, u"SATICI"_s, u"SATICI1"_s);
        QVERIFY(w);
        Tkullanicikayit f(w->oturum(), w.get());
        QSignalSpy bitti(&f, &Tkullanicikayit::Bitti);
        f.KartiAl();
        QVERIFY(bitti.wait(30000));
        for (QLineEdit *e : {f.adres1, f.adres2, f.ilce, f.sehir, f.telefon, f.fax, f.vd, f.vn})
            QVERIFY(e->text().isEmpty());
        // The user name still comes from the session, even though the card fields are empty.
        QCOMPARE(f.kullaniciadi->text(), u"SATICI"_s);

        const int once = int(giden().size());
        Tmailform m(w->oturum(), w.get());
        m.baslik->setText(u"Konu"_s);
        m.konu->setPlainText(u"Metin"_s);
        QSignalSpy gonderildi(&m, &Tmailform::Gonderildi);
        auto hata = answerNextDialog(u"Tamam"_s, 30000);
        m.Button2->click();
        QVERIFY(gonderildi.wait(30000));
        QVERIFY(!gonderildi.first().first().toBool());
        QCOMPARE(hata->title, u"Hata"_s);
        QCOMPARE(hata->text, u"Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !"_s);
        // No outbox row was added by the failed mail.
        QCOMPARE(int(giden().size()), once);
    }

    // The server gone: the connection message, then the mail's failure; the request sends nothing.
    void sunucuYok()
    {
        // A no-op wait, so the failed connection attempts do not stall the test; cleanup restores
        // the default.
        setBaglantiBekleme([](int) {});
        // A port nobody listens on, so every call in this slot fails to connect.
        m_musteri->bagc().setPort(TestServer::freePort());
        const int once = int(giden().size());

        Tmailform m(m_musteri->oturum(), m_musteri.get());
        m.baslik->setText(u"Konu"_s);
        m.konu->setPlainText(u"Metin"_s);
        QSignalSpy gonderildi(&m, &Tmailform::Gonderildi);
        // Two answers are queued in the order the dialogs appear: first the connection message,
        // then the mail's error.
        auto baglanti = answerNextDialog(u"Tamam"_s, 30000);
        auto hata = answerNextDialog(u"Tamam"_s, 30000);
        m.Button2->click();
        QVERIFY(gonderildi.wait(30000));
        QCOMPARE(baglanti->text, u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"_s);
        QCOMPARE(hata->text, u"Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !"_s);

        Tkullanicikayit f(m_musteri->oturum(), m_musteri.get());
        QSignalSpy bitti(&f, &Tkullanicikayit::Bitti);
        // Even the prefill hits the dead port and shows the connection message.
        auto onDoldurma = answerNextDialog(u"Tamam"_s, 30000);
        f.KartiAl();
        QVERIFY(bitti.wait(30000));
        QCOMPARE(onDoldurma->text, u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"_s);
        // Every required field is filled, so the click passes the checks and reaches the send.
        for (QLineEdit *e : {f.firmaadi, f.adres1, f.ilce, f.sehir, f.telefon, f.yetkili, f.kullaniciadi, f.sifre, f.mail})
            e->setText(u"x"_s);
        auto gonder = answerNextDialog(u"Tamam"_s, 30000);
        f.Button2->click();
        // Bitti fires again when the failed send ends.
        QVERIFY(bitti.wait(30000));
        QCOMPARE(gonder->text, u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"_s);
        QCOMPARE(int(giden().size()), once);
    }

    // The general menu: the two forms open from their items, the web site opens once with its
    // address and the search box gets the focus, and the button's face opens the menu.
    void genelMenu()
    {
        TForm1 &w = *m_musteri;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QList<QUrl> acilan;
        // Records each URL instead of launching a browser, and reports success.
        setShellOpenHook([&](const QUrl &u) {
            acilan << u;
            return true;
        });
        // The doubled scheme checks that the item opens the site once, at the single-scheme
        // address with its trailing slash.
        w.findChild<QAction *>(u"httpwwworvantacom1"_s)->setText(u"http://http://www.telmora.example"_s);
        w.findChild<QAction *>(u"httpwwworvantacom1"_s)->trigger();
        // Removed right after the trigger, so only that one opening is recorded.
        setShellOpenHook({});
        QCOMPARE(acilan, (QList<QUrl>{QUrl(u"http://www.telmora.example/"_s)}));
        QCOMPARE(QApplication::focusWidget(), w.findChild<QWidget *>(u"araedit"_s));

        // whenModal runs the callback once a Tmailform is shown modally; Button1 closes it so
        // trigger can return, and *mail tells whether it ran.
        auto mail = whenModal<Tmailform>([](Tmailform *m) { m->Button1->click(); });
        w.findChild<QAction *>(u"M1"_s)->trigger();
        QVERIFY(*mail);
        auto istek = whenModal<Tkullanicikayit>([](Tkullanicikayit *k) {
            // Waits for the request's card fetch to finish before closing the form.
            QTest::qWaitFor([k] { return !k->calisiyor(); }, 20000);
            k->Button1->click();
        });
        w.findChild<QAction *>(u"N4"_s)->trigger();
        QVERIFY(*istek);

        auto *dugme = w.findChild<SplitButton *>(u"Button3"_s);
        QMenu *menu = w.findChild<QMenu *>(u"Genelmenu"_s);
        bool acildi = false;
        // Armed before the click because opening the menu may block in its own event loop. The
        // timer fires inside that loop, records whether the menu is visible, and closes it so the
        // click returns.
        QTimer::singleShot(300, menu, [&] {
            acildi = menu->isVisible();
            menu->close();
        });
        dugme->click();
        QTRY_VERIFY_WITH_TIMEOUT(acildi, 5000);
    }
};

QTEST_MAIN(tst_Istekler)
#include "tst_istekler.moc"
