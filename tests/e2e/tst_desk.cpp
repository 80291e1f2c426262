// The customer desk on the real windows against the real server (fresh demo database). The client
// talks to the server through a small forwarding proxy that keeps every method call, so the tests
// see exactly what the desk sent.
#include "app/application.h"
#include "core/baglantiac.h"
#include "app/girisform.h"
#include "core/istasyon.h"
#include "core/kurulumayarlari.h"
#include "core/sonlandir.h"
#include "basket/sepetsekmesi.h"
#include "catalogue/stoklistesisekmesi.h"
#include "desk/carikarti.h"
#include "desk/seccari.h"
#include "app/tform1.h"
#include "core/oturum.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/upperlineedit.h"
#include "remote/connection.h"
#include "remote/servermethods1client.h"
#include "server/database.h"

#include "common/modaldialogs.h"
#include "common/demogiris.h"
#include "common/testserver.h"

#include <httplib.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;
using telmora::server::Database;
using telmora::server::Statement;
using telmora::server::queryInt;

namespace {

struct Cagri {
    QString metod;
    QJsonArray parametreler;
};

// Forwards everything to the real server and keeps the method calls in the order they came.
class KayitliAraci
{
public:
    bool baslat(int hedefPort)
    {
        m_hedef = hedefPort;
        auto ilet = [this](const httplib::Request &req, httplib::Response &res, bool post) {
            httplib::Client c("127.0.0.1", m_hedef);
            c.set_read_timeout(120, 0);
            httplib::Headers basliklar;
            if (req.has_header("Authorization"))
                basliklar.emplace("Authorization", req.get_header_value("Authorization"));
            auto r = post ? c.Post(req.path, basliklar, req.body, "application/json") : c.Get(req.path);
            if (!r) {
                res.status = 502;
                return;
            }
            res.status = r->status;
            res.set_content(r->body, "application/json");
        };
        m_sunucu.Post(R"(/datasnap/rest/TServerMethods1/(\w+))", [this, ilet](const httplib::Request &req, httplib::Response &res) {
            const QJsonObject govde = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
            {
                std::lock_guard kilit(m_kilit);
                m_cagrilar.push_back({QString::fromStdString(req.matches[1].str()), govde[u"_parameters"_s].toArray()});
            }
            ilet(req, res, true);
        });
        m_sunucu.Post(R"(/datasnap/rest/oturum/\w+)", [ilet](const httplib::Request &req, httplib::Response &res) { ilet(req, res, true); });
        m_sunucu.Get(R"(/datasnap/rest/.*)", [ilet](const httplib::Request &req, httplib::Response &res) { ilet(req, res, false); });
        m_port = m_sunucu.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            return false;
        m_is = std::thread([this] { m_sunucu.listen_after_bind(); });
        while (!m_sunucu.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
    }
    ~KayitliAraci()
    {
        m_sunucu.stop();
        if (m_is.joinable())
            m_is.join();
    }
    int port() const { return m_port; }
    QList<Cagri> cagrilar(const QString &metod) const
    {
        std::lock_guard kilit(m_kilit);
        QList<Cagri> l;
        for (const Cagri &c : m_cagrilar)
            if (c.metod == metod)
                l << c;
        return l;
    }
    void temizle()
    {
        std::lock_guard kilit(m_kilit);
        m_cagrilar.clear();
    }

private:
    httplib::Server m_sunucu;
    std::thread m_is;
    int m_hedef = 0;
    int m_port = 0;
    mutable std::mutex m_kilit;
    std::vector<Cagri> m_cagrilar;
};

QJsonObject alanlar(const TSonucBilgisi &b)
{
    return QJsonDocument::fromJson(b.toJsonText()).object()[u"fields"_s].toObject();
}

QJsonObject oturumParametresi(const Cagri &c)
{
    return c.parametreler.at(0).toObject()[u"fields"_s].toObject();
}

// Until the desk's calls have been answered.
bool masaBekle(Tseccari *m)
{
    QTest::qWaitFor([m] { return m->bekleyenCagrilar() == 0; }, 30000);
    return m->bekleyenCagrilar() == 0;
}

// Runs `f` on the next visible desk once it is the active modal window and its counters are read.
void masaGelince(std::function<void(Tseccari *)> f)
{
    whenModal<Tseccari>(
        [f](Tseccari *m) {
            masaBekle(m);
            f(m);
        },
        60000);
}

// Types the name and password into the next login window and signs in.
void girisYap(const QString &ad, const QString &sifre)
{
    whenModal<Tgirisform>(
        [ad, sifre](Tgirisform *g) {
            g->findChild<QLineEdit *>(u"adi"_s)->setText(ad);
            g->findChild<QLineEdit *>(u"sifre"_s)->setText(sifre);
            g->findChild<QPushButton *>(u"Button1"_s)->click();
        },
        60000);
}

} // namespace

class TstDesk : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    TestServer m_sunucu;
    KayitliAraci m_araci;
    int m_sonlandir = 0;
    std::optional<SonlandirKancasi> m_kanca;
    TSonucBilgisi m_satici;   // the salesperson's session record as the server gives it
    QString m_token;          // and the session token of that sign-in

    qint64 sayi(const char *sql)
    {
        Database db(m_sunucu.databasePath());
        return queryInt(db, sql);
    }

    void calistir(const char *sql)
    {
        Database db(m_sunucu.databasePath());
        db.execScript(sql);
    }

    // A desk over a fresh connection and a copy of the salesperson's session, opened as its
    // openers open it but not modally.
    struct Masa {
        Oturum oturum;
        DSConnection &bag = oturum.bagc();
        TSonucBilgisi &bilgi = oturum.sbilgi();
        std::unique_ptr<Tseccari> w;
    };
    std::unique_ptr<Masa> masa()
    {
        auto m = std::make_unique<Masa>();
        m->bag.setHostName(u"127.0.0.1"_s);
        m->bag.setPort(m_araci.port());
        m->oturum.oturumAcildi(m_token);
        m->bilgi.Kopyala(m_satici);
        m->w = std::make_unique<Tseccari>(&m->oturum);
        m->w->SepetSayisiYaz();
        m->w->TusSonuclari();
        m->w->show();
        masaBekle(m->w.get());
        return m;
    }

    static void ara(Tseccari *w, const QString &metin)
    {
        w->NEdit1->setText(metin);
        QTest::keyClick(w->NEdit1, Qt::Key_Return);
        masaBekle(w);
    }

    static QStringList kodlar(const ClientDataSet *ds)
    {
        QStringList l;
        const int f = ds->fieldIndex(u"CARIKOD"_s);
        for (int r = 0; r < ds->rowCount(); ++r)
            l << ds->textValue(r, f);
        return l;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        QVERIFY(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(u"config"_s).toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath(u"data"_s).toUtf8());
        const int web = TestServer::freePort();
        QVERIFY2(m_sunucu.start(true, {u"--web-port"_s, QString::number(web)}), qPrintable(m_sunucu.errorString()));
        QVERIFY(m_araci.baslat(m_sunucu.port()));
        const QString kok = u"http://127.0.0.1:"_s + QString::number(web);
        QFile f(m_home.filePath(u"telmora.conf"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray k = kok.toUtf8();
        f.write("[sunucu]\nhost=127.0.0.1\n[web]\nsite=" + k + "/\nipservis=" + k + "\nkurulum=" + k
                + "\n[toptanci]\nadres1=Telmora Otomotiv\nadres2=Sanayi Mah. 12\n");
        f.close();
        KurulumAyarlari::setDosya(f.fileName());
        setBaglantiBekleme([](int) {});

        DSConnection c;
        c.setHostName(u"127.0.0.1"_s);
        c.setPort(m_araci.port());
        QString hata;
        QVERIFY2(demoGirisi(c, m_satici, u"DEMO-SATICI"_s, u"SATICI"_s, u"SATICI1"_s, &hata), qPrintable(hata));
        QVERIFY(m_satici.FVarmi);
        QCOMPARE(m_satici.FMusteriTipi, 1);
        m_token = c.settings().token;
    }

    void init()
    {
        m_sonlandir = 0;
        m_kanca.emplace([this] { ++m_sonlandir; });
        m_araci.temizle();
    }

    void cleanup()
    {
        clearDialogAnswers();
        m_kanca.reset();
    }

    // An empty or blank text lists every customer the salesperson may act for (their own); blanks
    // around a text go; the text reaches the server as the desk reads it, with a fresh copy of the
    // session record each time.
    void arama_data()
    {
        QTest::addColumn<QString>("yazilan");
        QTest::addColumn<bool>("tumDugmesi");
        QTest::addColumn<QString>("giden");
        QTest::addColumn<QString>("beklenenSql");
        QTest::newRow("empty") << QString() << false << QString() << u"SELECT COUNT(*) FROM cari WHERE saticino = 2"_s;
        QTest::newRow("blanks") << u"    "_s << false << QString() << u"SELECT COUNT(*) FROM cari WHERE saticino = 2"_s;
        QTest::newRow("all-customers button empties the text") << u"120.01"_s << true << QString()
                                                                << u"SELECT COUNT(*) FROM cari WHERE saticino = 2"_s;
        QTest::newRow("code with blanks") << u"  120.03.006 "_s << false << u"120.03.006"_s
                                          << u"SELECT COUNT(*) FROM cari WHERE carikod = '120.03.006'"_s;
        QTest::newRow("city") << u"ankara"_s << false << u"ANKARA"_s
                              << u"SELECT COUNT(*) FROM cari WHERE il = 'ANKARA' AND saticino = 2"_s;
    }
    void arama()
    {
        QFETCH(QString, yazilan);
        QFETCH(bool, tumDugmesi);
        QFETCH(QString, giden);
        QFETCH(QString, beklenenSql);
        auto m = masa();
        const qint64 beklenen = sayi(beklenenSql.toUtf8().constData());
        QVERIFY(beklenen > 0);
        if (tumDugmesi) {
            m->w->NEdit1->setText(yazilan);
            m->w->sBitBtn2->click();
            QVERIFY(masaBekle(m->w.get()));
        } else {
            ara(m->w.get(), yazilan);
        }
        QCOMPARE(m->w->CARILER->rowCount(), int(beklenen));
        QCOMPARE(m->w->cxGrid1->footerText(u"cxGrid1DBTableView1CARIKOD"_s), QString::number(beklenen));
        const QList<Cagri> c = m_araci.cagrilar(u"CariAra"_s);
        QCOMPARE(c.size(), 1);
        QCOMPARE(c[0].parametreler.at(1).toString(), giden);
        QCOMPARE(oturumParametresi(c[0]), alanlar(m_satici));
        // The first row is focused and the card shows it; the text is selected for the next search.
        QCOMPARE(m->w->cxGrid1->focusedRow(), 0);
        QVERIFY(!m->w->kart->isHidden());
        QCOMPARE(m->w->kart->deger(u"CariKod:"_s)->text(), m->w->CARILER->textValue(0, 1));
        QCOMPARE(m->w->NEdit1->selectedText(), m->w->NEdit1->text());
    }

    void arama_saticiAdiyla()
    {
        Database db(m_sunucu.databasePath());
        Statement st(db, "SELECT adi FROM satici WHERE saticino = 2");
        QVERIFY(st.step());
        const QString ad = st.text(0);
        auto m = masa();
        ara(m->w.get(), ad);
        QCOMPARE(m->w->CARILER->rowCount(), int(queryInt(db, "SELECT COUNT(*) FROM cari WHERE saticino = 2")));
        const int f = m->w->CARILER->fieldIndex(u"SATICISI"_s);
        for (int r = 0; r < m->w->CARILER->rowCount(); ++r)
            QCOMPARE(m->w->CARILER->textValue(r, f), ad);
        // Hidden columns travel too: the card reads them.
        QVERIFY(!m->w->kart->deger(u"E-mail:"_s)->text().isEmpty());
        QVERIFY(m->w->kart->deger(u"Adres:"_s)->text().contains(u'/'));
    }

    // Nothing found, CARINO 0 or negative: "Seç" leaves the desk and the session as they are.
    void sec_gecersizSatirlar()
    {
        calistir("INSERT OR IGNORE INTO cari (carino, carikod, cariadi, saticino) VALUES (0, 'SIFIR.000', 'SIFIRNO CARI', 2), "
                 "(-4, 'SIFIR.004', 'SIFIRNO EKSI', 2)");
        auto m = masa();
        const QJsonObject once = alanlar(m->bilgi);
        ara(m->w.get(), u"HİÇBÖYLEBİRCARİYOK"_s);
        QCOMPARE(m->w->CARILER->rowCount(), 0);
        QVERIFY(m->w->kart->isHidden());
        m->w->Button1->click();
        QVERIFY(m->w->isVisible());

        ara(m->w.get(), u"SIFIRNO"_s);
        QCOMPARE(m->w->CARILER->rowCount(), 2);
        for (int r = 0; r < 2; ++r) {
            m->w->cxGrid1->setFocusedRow(r);
            m->w->Button1->click();
            QVERIFY(m->w->isVisible());
            QCOMPARE(m->w->result(), int(QDialog::Rejected));
        }
        QCOMPARE(alanlar(m->bilgi), once);
        calistir("DELETE FROM cari WHERE carino <= 0");
    }

    // Counters as they are when the desk opens: basket count 0 gives no caption, a status count
    // 0 shows "0"; each list asks for its number and shows that state's customers; showing a list
    // does not read the counters again.
    void sayaclarVeListeler()
    {
        calistir("DELETE FROM sepet; UPDATE siparis SET durum = 5 WHERE durum = 6;");
        auto m = masa();
        QCOMPARE(m->w->sepettus->text(), QString());
        QCOMPARE(m->w->sevktus->text(), u"0"_s);
        struct Durum {
            QPushButton *dugme;
            int n;
        };
        const Durum durumlar[] = {{m->w->alinditus, 2},     {m->w->onaylanditus, 3},      {m->w->goruldutus, 4},
                                  {m->w->parcalihazirlandi, 5}, {m->w->hazirlanditus, 6}, {m->w->sevktus, 7}};
        Database db(m_sunucu.databasePath());
        QStringList yazilar;
        for (const Durum &d : durumlar) {
            // The salesperson counts the orders of their own customers.
            Statement st(db, "SELECT COUNT(*) FROM siparis o JOIN cari c ON c.carino = o.carino "
                             "WHERE o.durum = ? AND c.saticino = ?");
            st.bind(1, d.n - 1).bind(2, m_satici.FSaticiNo);
            QVERIFY(st.step());
            QCOMPARE(d.dugme->text(), QString::number(st.int64(0)));
            yazilar << d.dugme->text();
        }
        QVERIFY2(yazilar.mid(0, 5) != QStringList(5, u"0"_s), "the demo data has orders in some state");

        // A new basket line and a changed order after opening: the captions stay.
        calistir("INSERT INTO sepet (carino, stokno, miktar, birimfiyat, kdv, tarih) SELECT 10, MIN(stokno), 1, 10, 20, 45000 "
                 "FROM stok; "
                 "UPDATE siparis SET durum = 6 WHERE idno = (SELECT MIN(idno) FROM siparis);");
        m_araci.temizle();
        for (const Durum &d : durumlar) {
            d.dugme->click();
            QVERIFY(masaBekle(m->w.get()));
            // The status lists of a salesperson hold their own customers, as the counters do.
            Statement st(db, "SELECT carikod FROM cari c WHERE EXISTS (SELECT 1 FROM siparis o WHERE o.carino = c.carino "
                             "AND o.durum = ?) AND c.saticino = ?");
            st.bind(1, d.n - 1).bind(2, m_satici.FSaticiNo);
            QStringList beklenen;
            while (st.step())
                beklenen << st.text(0);
            QStringList gelen = kodlar(m->w->CARILER);
            // The card always shows the first row of the new list.
            QCOMPARE(m->w->kart->isHidden(), gelen.isEmpty());
            if (!gelen.isEmpty())
                QCOMPARE(m->w->kart->deger(u"CariKod:"_s)->text(), gelen.first());
            gelen.sort();
            beklenen.sort();
            QCOMPARE(gelen, beklenen);
        }
        m->w->sepettus->click();
        QVERIFY(masaBekle(m->w.get()));
        QCOMPARE(kodlar(m->w->CARILER).size(), 1);
        QCOMPARE(m->w->NEdit1->selectedText(), m->w->NEdit1->text());
        const QList<Cagri> c = m_araci.cagrilar(u"CariSepetVer"_s);
        QCOMPARE(c.size(), 7);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(c[i].parametreler.at(1).toInt(), durumlar[i].n);
        QCOMPARE(c[6].parametreler.at(1).toInt(), 1);
        QStringList simdi;
        for (const Durum &d : durumlar)
            simdi << d.dugme->text();
        QCOMPARE(simdi, yazilar);
        QCOMPARE(m->w->sepettus->text(), QString());
        QVERIFY(m_araci.cagrilar(u"TusSonuclariVer"_s).isEmpty());
        QVERIFY(m_araci.cagrilar(u"SepetSayisi"_s).isEmpty());
    }

    // The login of a salesperson opens the desk; the pick becomes the session's customer; the
    // next desk search and the basket reload are made for that customer; "Başka Cari Seç" closed
    // without a pick (after "Vazgeç", which ends the program) refreshes header, basket and stock
    // list.
    void girisVeBaskaCariSec()
    {
        IstasyonKaynaklari k = IstasyonKaynaklari::gercek();
        k.diskSerial = [] { return u"DEMO-SATICI"_s; };
        IstasyonKaynakKancasi kaynak(k);
        TForm1 form;
        form.bagc().setPort(m_araci.port());
        form._acilisgoruldu = true;   // no opening adverts in the way of the desk

        Database db(m_sunucu.databasePath());
        Statement st(db, "SELECT carino, carikod, cariadi FROM cari WHERE carino = 6");
        QVERIFY(st.step());
        const QString kod = st.text(1), ad = st.text(2);
        calistir("INSERT INTO sepet (carino, stokno, miktar, birimfiyat, kdv, tarih) SELECT 6, MIN(stokno), 2, 10, 20, 45000 "
                 "FROM stok; INSERT INTO sepet (carino, stokno, miktar, birimfiyat, kdv, tarih) SELECT 6, MAX(stokno), 1, 10, "
                 "20, 45000 FROM stok;");

        bool masaAcildi = false;
        QString sayac;
        masaGelince([&](Tseccari *m) {
            masaAcildi = true;
            sayac = m->sepettus->text();
            ara(m, kod);
            m->Button1->click();
        });
        girisYap(u"SATICI"_s, u"SATICI1"_s);
        // The opening adverts have their own test.
        form._acilisgoruldu = true;
        QVERIFY(form.Baslat());
        QVERIFY(masaAcildi);
        QCOMPARE(m_sonlandir, 0);
        QCOMPARE(sayac, QString::number(sayi("SELECT COUNT(DISTINCT s.carino) FROM sepet s JOIN cari c ON c.carino = s.carino "
                                             "WHERE c.saticino = 2")));
        QCOMPARE(form.sbilgi().FCARINO, 6);
        QCOMPARE(form.sbilgi().Fcarikod, kod);
        QCOMPARE(form.sbilgi().FCariAdi, ad);
        QCOMPARE(form.sbilgi().FADI, u"SATICI"_s);

        // Wait for the start-up task's header fill, so that what follows is the desk's own refresh.
        QTRY_COMPARE_WITH_TIMEOUT(form.findChild<QLabel *>(u"kullanicilbl"_s)->text(), u"SATICI"_s, 30000);
        form.findChild<QLabel *>(u"kullanicilbl"_s)->clear();
        form.findChild<QLabel *>(u"saticilbl"_s)->clear();

        // The stock list holds a search and another tab is showing.
        auto *sekmeler = form.findChild<QTabWidget *>(u"sPageControl1"_s);
        auto *stokSayfasi = form.findChild<QWidget *>(u"sstoklistesi"_s);
        ClientDataSet *stok = form.stok();
        stok->setFields({{u"STOKNO"_s, FieldType::Int32, 0}});
        stok->appendRow({1});
        sekmeler->setTabText(sekmeler->indexOf(stokSayfasi), u"1=Stok Listesi"_s);
        sekmeler->setCurrentIndex(2);
        auto *araedit = form.findChild<QLineEdit *>(u"araedit"_s);
        araedit->setText(u"FREN"_s);
        form.findChild<QLabel *>(u"cariadilbl"_s)->clear();
        m_araci.temizle();

        bool ikinci = false;
        masaGelince([&](Tseccari *m) {
            ikinci = true;
            m->Button2->click();   // "Vazgeç": the program would end here
            ara(m, QString());
            m->reject();
        });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *dugme = form.findChild<QPushButton *>(u"musteritus"_s);
        QVERIFY(dugme->isVisible());
        dugme->click();
        QVERIFY(ikinci);
        QCOMPARE(m_sonlandir, 1);
        QTest::qWaitFor([&form] { return !form.sunucuBekleniyor(); }, 30000);
        QVERIFY(!form.sunucuBekleniyor());

        const QList<Cagri> arama = m_araci.cagrilar(u"CariAra"_s);
        QCOMPARE(arama.size(), 1);
        QCOMPARE(oturumParametresi(arama[0])[u"FCARINO"_s].toInt(), 6);
        QCOMPARE(oturumParametresi(arama[0]), alanlar(form.sbilgi()));
        const QList<Cagri> sepet = m_araci.cagrilar(u"SepetVer2"_s);
        QCOMPARE(sepet.size(), 1);
        QCOMPARE(sepet[0].parametreler.at(0).toInt(), 6);

        QCOMPARE(form.sbilgi().FCARINO, 6);
        QCOMPARE(form.findChild<QLabel *>(u"cariadilbl"_s)->text(), ad);
        QCOMPARE(form.findChild<QLabel *>(u"kullanicilbl"_s)->text(), u"SATICI"_s);
        QCOMPARE(form.findChild<QLabel *>(u"saticilbl"_s)->text(),
                 form.sbilgi().FSaticiAdi + u" Telefonu: "_s + form.sbilgi().FSaticiTelefon + u" email: "_s
                     + form.sbilgi().FSaticiMail);
        QCOMPARE(form.sepet()->rowCount(), 2);
        QCOMPARE(sekmeler->tabText(sekmeler->indexOf(form.findChild<QWidget *>(u"ssepet"_s))), u"2=Sepet"_s);
        QCOMPARE(stok->rowCount(), 0);
        QCOMPARE(sekmeler->tabText(sekmeler->indexOf(stokSayfasi)), u"0=Stok Listesi"_s);
        QCOMPARE(sekmeler->currentWidget(), stokSayfasi);
        QCOMPARE(araedit->selectedText(), u"FREN"_s);

        // The next stock search goes out for the chosen customer.
        m_araci.temizle();
        auto *stokListesi = form.stokListesi();
        {
            QSignalSpy bitti(stokListesi, &StokListesiSekmesi::AramaBitti);
            QTest::keyClick(araedit, Qt::Key_Return);
            QVERIFY(bitti.wait(30000));
            const QList<Cagri> s = m_araci.cagrilar(u"StokAraGetir"_s);
            QCOMPARE(s.size(), 1);
            QCOMPARE(s[0].parametreler.at(1).toObject()[u"fields"_s].toObject()[u"FCARINO"_s].toInt(), 6);
        }
        calistir("DELETE FROM sepet WHERE carino = 6");
    }

    // Closing the desk opened by the login without a pick ends the program, and so does "Vazgeç".
    void giris_secimsizKapanis()
    {
        IstasyonKaynaklari k = IstasyonKaynaklari::gercek();
        k.diskSerial = [] { return u"DEMO-YONETICI"_s; };
        IstasyonKaynakKancasi kaynak(k);
        TForm1 form;
        form.bagc().setPort(m_araci.port());
        bool acildi = false;
        int vazgectenSonra = -1;
        masaGelince([&](Tseccari *m) {
            acildi = true;
            m->Button2->click();
            vazgectenSonra = m_sonlandir;
            m->close();   // the title bar's close button
            // With the ending replaced the login stays; close it too.
            whenModal<Tgirisform>([](Tgirisform *g) { g->reject(); });
        });
        girisYap(u"YONETICI"_s, u"YONETICI1"_s);
        QVERIFY(!form.Baslat());
        QVERIFY(acildi);
        QCOMPARE(vazgectenSonra, 1);
        QVERIFY(m_sonlandir >= 2);
        QCOMPARE(form.sbilgi().FCARINO, 0);
    }

    // The desk with the card filled, kept for the documentation.
    void ekranGoruntusu()
    {
        auto m = masa();
        m->w->resize(1280, 720);
        ara(m->w.get(), u"ANKARA"_s);
        QVERIFY(m->w->CARILER->rowCount() > 0);
        QVERIFY(QTest::qWaitForWindowExposed(m->w.get()));
        const QImage shot = m->w->grab().toImage();
        QVERIFY(shot.save(QDir::temp().filePath(u"telmora-desk.png"_s)));
        QVERIFY(!m->w->kart->isHidden());
    }
};

int main(int argc, char **argv)
{
    Application app(argc, argv);
    TstDesk tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_desk.moc"
