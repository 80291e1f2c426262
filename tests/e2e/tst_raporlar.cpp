// The salesperson's reports against the real server (fresh demo database): the reports window
// with its grouped received orders, best sellers and charts, and the desk's PDF reports read back
// with pdftotext.
#include "app/tform1.h"
#include "core/baglantiac.h"
#include "core/istasyon.h"
#include "core/kurulumayarlari.h"
#include "core/oturum.h"
#include "desk/raporac.h"
#include "desk/raporform.h"
#include "desk/raporgrafik.h"
#include "desk/seccari.h"
#include "desk/tarihsec.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/numberformat.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/gridview.h"
#include "platform/shell.h"
#include "platform/widgets/upperlineedit.h"
#include "server/database.h"

#include "common/demogiris.h"
#include "common/modaldialogs.h"
#include "common/pdfokuma.h"
#include "common/testserver.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;
using telmora::server::Database;
using telmora::server::Statement;
using telmora::server::queryInt;

namespace {

// Number mask for formatFloat, used to build the footer texts the grids are expected to show.
const QString para = u"#,###,##0.00"_s;

// Today as a ClientDataSet day number, the form in which the SQL below compares the tarih columns.
double bugun()
{
    return ClientDataSet::dateToDays(QDate::currentDate());
}

// Until the desk's calls have been answered, or a message box stands in the way (closed; false).
bool masaBekle(Tseccari *m, QString *mesaj = nullptr)
{
    (void)QTest::qWaitFor([m] { return m->bekleyenCagrilar() == 0 || QApplication::activeModalWidget(); }, 30000);
    // If a modal other than the desk stands in the way, its title is kept, it is rejected, and the
    // pending calls are still awaited, so the desk is quiet when false comes back.
    if (QWidget *d = QApplication::activeModalWidget(); d && d != m) {
        if (mesaj)
            *mesaj = d->windowTitle();
        if (auto *dlg = qobject_cast<QDialog *>(d))
            dlg->reject();
        (void)QTest::qWaitFor([m] { return m->bekleyenCagrilar() == 0; }, 30000);
        return false;
    }
    // True only when no call is still pending; a 30 s timeout therefore gives false.
    return m->bekleyenCagrilar() == 0;
}

} // namespace

// Two sessions are signed in once and shared by the slots. Shell opens are recorded instead of
// run, so the PDF reports can be found by path and read back.
class TstRaporlar : public QObject
{
    Q_OBJECT

    QTemporaryDir m_ev;
    TestServer m_sunucu;
    // Signed in once in initTestCase; sunucuYoksa_gridBosalir works on its own copy, so changing
    // that copy's port cannot break the shared sessions.
    std::unique_ptr<Oturum> m_yonetici, m_satici;
    // Every URL the program asks the shell to open, in order; it is emptied in cleanup.
    QList<QUrl> m_acilanlar;

    // Returns null after a warning when the demo sign-in fails, so initTestCase can check both
    // sessions in one place.
    std::unique_ptr<Oturum> giris(const QString &istasyon, const QString &ad, const QString &sifre)
    {
        auto o = std::make_unique<Oturum>();
        o->bagc().setHostName(m_sunucu.host());
        o->bagc().setPort(m_sunucu.port());
        QString hata;
        if (!demoGirisi(o->bagc(), o->sbilgi(), istasyon, ad, sifre, &hata)) {
            qWarning("%s", qPrintable(hata));
            return nullptr;
        }
        return o;
    }

    // Type 2 gives the senior salesperson; any other value gives the salesperson.
    Oturum *oturum(int tip) { return tip == 2 ? m_yonetici.get() : m_satici.get(); }

    // "Göster" on the active tab; true when the load ended without failure.
    static bool goster(Traporform *w)
    {
        // The spy exists before the click. The result is true only when Yuklendi fires within 60
        // s, its second argument is false and the window is no longer loading.
        QSignalSpy yuklendi(w, &Traporform::Yuklendi);
        w->Button1->click();
        return yuklendi.wait(60000) && !yuklendi.first().at(1).toBool() && !w->yukleniyor();
    }

    // The received orders the server holds between the two days for the salesperson `saticino`
    // (0: every one): the number of orders per salesperson name.
    std::map<QString, int> sunucudakiSiparisler(double t1, double t2, int saticino)
    {
        // The second day is bound as t2 + 1 with a strict "<", so the whole last day counts; with
        // t1 = t2 = today, this is tarih >= d and tarih < d + 1. Binding 0 to ?3 drops the
        // salesperson filter, and orders whose customer has no salesperson fall under ''.
        Database db(m_sunucu.databasePath());
        Statement st(db, "SELECT COALESCE(sp.adi, ''), COUNT(*) FROM siparis o JOIN cari c ON c.carino = o.carino "
                         "LEFT JOIN satici sp ON sp.saticino = c.saticino "
                         "WHERE o.tarih >= ?1 AND o.tarih < ?2 AND (?3 = 0 OR c.saticino = ?3) GROUP BY 1");
        st.bind(1, t1).bind(2, t2 + 1).bind(3, saticino);
        // std::map keeps the names sorted, the order in which the groups are compared below.
        std::map<QString, int> m;
        while (st.step())
            m[st.text(0)] = st.int32(1);
        return m;
    }

    // Opens the desk with an empty search and runs the customer search. It returns null if that
    // search ends in a message box instead of rows.
    std::unique_ptr<Tseccari> masa(Oturum *o)
    {
        auto m = std::make_unique<Tseccari>(o);
        m->resize(1200, 700);
        m->show();
        m->NEdit1->clear();
        m->CariAraYaz();
        if (!masaBekle(m.get()))
            return nullptr;
        return m;
    }

    // The row with this customer code, found by scanning every row, or -1 when there is none.
    static int satirBul(Tseccari *m, const QString &carikod)
    {
        const int f = m->CARILER->fieldIndex(u"CARIKOD"_s);
        for (int r = 0; r < m->CARILER->rowCount(); ++r)
            if (m->CARILER->textValue(r, f) == carikod)
                return r;
        return -1;
    }

    // Runs `menu` with the date picker answered by "Seç" (after `ayar`), and waits for the desk.
    static bool tarihleSec(Tseccari *m, QAction *menu, std::function<void(Ttarihsec *)> ayar = {})
    {
        // The picker is answered before the menu is triggered; ayar can move the dates, and then
        // "Seç" is clicked.
        auto secildi = whenModal<Ttarihsec>([ayar](Ttarihsec *d) {
            if (ayar)
                ayar(d);
            d->Button1->click();
        });
        menu->trigger();
        // True only if the picker appeared and the desk's calls then finished without a message
        // box.
        return *secildi && masaBekle(m);
    }

    // An empty string when nothing has been opened, so the comparisons fail instead of indexing an
    // empty list.
    QString sonAcilan() const { return m_acilanlar.isEmpty() ? QString() : m_acilanlar.last().toLocalFile(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Turkish as the default locale, so formatFloat and the windows use the same number and
        // date forms.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        QVERIFY(m_ev.isValid());
        // HOME and the XDG folders point into the temporary directory, and the next check proves
        // that the documents folder follows them.
        qputenv("HOME", QFile::encodeName(m_ev.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_ev.filePath(u".config"_s)));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_ev.filePath(u".local/share"_s)));
        QVERIFY(BelgelerKlasoru().startsWith(m_ev.path()));
        // The installation settings come from the config file in the source tree.
        KurulumAyarlari::setDosya(QStringLiteral(TELMORA_SOURCE_DIR "/app/telmora.conf"));
        setBaglantiBekleme([](int) {});
        // Records each URL and reports success, so no viewer opens and the path can be checked.
        setShellOpenHook([this](const QUrl &u) {
            m_acilanlar << u;
            return true;
        });
        QVERIFY2(m_sunucu.start(), qPrintable(m_sunucu.errorString()));
        m_yonetici = giris(u"DEMO-YONETICI"_s, u"YONETICI"_s, u"YONETICI1"_s);
        m_satici = giris(u"DEMO-SATICI"_s, u"SATICI"_s, u"SATICI1"_s);
        QVERIFY(m_yonetici && m_satici);
        // The two customer types are what the slots rely on: 2 for the senior salesperson and 1
        // for the salesperson.
        QCOMPARE(m_yonetici->sbilgi().FMusteriTipi, 2);
        QCOMPARE(m_satici->sbilgi().FMusteriTipi, 1);
    }

    void cleanup()
    {
        clearDialogAnswers();
        m_acilanlar.clear();
    }

    // Both pickers start at today; the received orders come first; the columns are those of the
    // window, the salesperson being the grouping and not a column of its own.
    void pencere_ilkHali()
    {
        Traporform w(m_yonetici.get());
        QCOMPARE(w.windowTitle(), u"Raporlar"_s);
        QCOMPARE(w.tarih1->date(), QDate::currentDate());
        QCOMPARE(w.tarih2->date(), QDate::currentDate());
        QCOMPARE(w.cxPageControl1->currentWidget(), w.tabsiparis);
        QCOMPARE(w.cxPageControl1->tabText(0), u"Alınan Siparişler"_s);
        QCOMPARE(w.cxPageControl1->tabText(1), u"Satılan Stoklar"_s);
        QCOMPARE(w.cxGrid1->visibleColumnsInViewOrder(),
                 QStringList({u"cxGrid1DBTableView1TARIH"_s, u"cxGrid1DBTableView1VERGI"_s, u"cxGrid1DBTableView1NETTUTAR"_s,
                              u"cxGrid1DBTableView1TUTAR"_s, u"cxGrid1DBTableView1KARGO"_s, u"cxGrid1DBTableView1TESLIM"_s,
                              u"cxGrid1DBTableView1VEREN"_s, u"cxGrid1DBTableView1CARIKOD"_s, u"cxGrid1DBTableView1CARIADI"_s,
                              u"cxGrid1DBTableView1DURUM"_s, u"cxGrid1DBTableView1KARGOADI"_s}));
        // The best-sellers grid shows 8 columns.
        QCOMPARE(w.cxGrid2->visibleColumnsInViewOrder().size(), 8);
        // An empty list has zero totals.
        QCOMPARE(w.cxGrid1->footerText(u"cxGrid1DBTableView1TUTAR"_s), formatFloat(para, 0));
        QCOMPARE(w.cxGrid1->footerText(u"cxGrid1DBTableView1TARIH"_s), u"0"_s);
    }

    // The default range (today) already shows orders of several salespeople on the demo data.
    void bugun_birkacSaticininSiparisleri()
    {
        Traporform w(m_yonetici.get());
        QVERIFY(goster(&w));
        const auto beklenen = sunucudakiSiparisler(bugun(), bugun(), 0);
        QVERIFY2(beklenen.size() >= 3, "demo orders of today for several salespeople");
        // One group for each salesperson name that has an order today.
        QCOMPARE(w.cxGrid1->groupCount(), int(beklenen.size()));
    }

    // The last 150 days: the senior salesperson sees every salesperson's orders, a salesperson
    // only those of their own customers; one group per salesperson in name order, every group
    // closed after the load, each footer summing its group's rows.
    void alinanSiparisler_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<int>("saticino");
        QTest::newRow("senior salesperson: all") << 2 << 0;
        // Salesperson number 2 is the one the SATICI sign-in's customers belong to; the SQL in the
        // other slots filters on the same number.
        QTest::newRow("salesperson: own customers") << 1 << 2;
    }
    void alinanSiparisler()
    {
        QFETCH(int, tip);
        QFETCH(int, saticino);
        Traporform w(oturum(tip));
        w.show();
        // Moves only the first date; the second stays at today, matching the bugun() - 150 ..
        // bugun() range passed to the query.
        w.tarih1->setDate(QDate::currentDate().addDays(-150));
        QVERIFY(goster(&w));
        const auto beklenen = sunucudakiSiparisler(bugun() - 150, bugun(), saticino);
        QVERIFY(!beklenen.empty());
        // The senior salesperson must see at least four salespeople; the salesperson sees only
        // their own group.
        if (tip == 2)
            QVERIFY(beklenen.size() >= 4);
        else
            QCOMPARE(int(beklenen.size()), 1);

        GridModel *m = w.cxGrid1->model();
        QCOMPARE(w.cxGrid1->groupCount(), int(beklenen.size()));
        // Only the groups' heads and footers are left.
        QCOMPARE(m->rowCount(), 2 * int(beklenen.size()));
        const int tutarKolonu = m->columnOf(u"cxGrid1DBTableView1TUTAR"_s);
        const int tarihKolonu = m->columnOf(u"cxGrid1DBTableView1TARIH"_s);
        const ClientDataSet *ds = w.siparis;
        const int satici = ds->fieldIndex(u"SATICIADI"_s), tutar = ds->fieldIndex(u"TUTAR"_s);
        int toplamSatir = 0;
        double genelToplam = 0;
        int g = 0;
        // Group index g follows the map's name order, which is the order the grid's groups are
        // checked in.
        for (const auto &[ad, adet] : beklenen) {
            QVERIFY(!m->isGroupExpanded(g));
            QVERIFY2(m->groupCaption(g).contains(ad), qPrintable(m->groupCaption(g) + u" / "_s + ad));
            double toplam = 0;
            int satir = 0;
            // Counts and sums this salesperson's rows straight from the dataset, so the group
            // footer is compared with data and not with the grid itself.
            for (int r = 0; r < ds->rowCount(); ++r) {
                if (ds->textValue(r, satici) != ad)
                    continue;
                toplam += ds->doubleValue(r, tutar);
                ++satir;
            }
            QCOMPARE(satir, adet);
            QCOMPARE(m->groupFooterText(g, tutarKolonu), formatFloat(para, toplam));
            // The TARIH column's footer shows the group's row count, not a sum.
            QCOMPARE(m->groupFooterText(g, tarihKolonu), QString::number(adet));
            toplamSatir += satir;
            genelToplam += toplam;
            ++g;
        }
        QCOMPARE(ds->rowCount(), toplamSatir);
        QCOMPARE(w.cxGrid1->footerText(u"cxGrid1DBTableView1TUTAR"_s), formatFloat(para, genelToplam));
        QCOMPARE(w.cxGrid1->footerText(u"cxGrid1DBTableView1TARIH"_s), QString::number(toplamSatir));
        // Only the active tab was loaded.
        QCOMPARE(w.stok->rowCount(), 0);

        // The chart of days follows the grid's rows: every salesperson a series, the amounts add up.
        const GrafikVerisi v = GunlukSatislar(w.cxGrid1);
        QCOMPARE(v.seriler.size(), int(beklenen.size()));
        double grafikToplami = 0;
        for (const auto &s : v.seriler) {
            // Every series has one value for each day category; with all series added up, the
            // total must match the grid's total within half a kuruş.
            QCOMPARE(s.degerler.size(), v.kategoriler.size());
            for (double d : s.degerler)
                grafikToplami += d;
        }
        QVERIFY(std::fabs(grafikToplami - genelToplam) < 0.005);
        QVERIFY(w.siparisGrafik->chart() && !w.siparisGrafik->chart()->series().isEmpty());

        // A group opens from the keyboard.
        w.cxGrid1->tableView()->setFocus();
        // Plus on a row of group 0 opens that group, which adds its orders to the row count, for
        // example 8 + 3 = 11.
        w.cxGrid1->tableView()->setCurrentIndex(m->index(0, tarihKolonu));
        QTest::keyClick(w.cxGrid1->tableView(), Qt::Key_Plus);
        QVERIFY(m->isGroupExpanded(0));
        QCOMPARE(m->rowCount(), 2 * int(beklenen.size()) + beklenen.begin()->second);
    }

    // The best sellers: the footer sums the columns, the chart shows the 20 largest amounts first,
    // and a salesperson's list is kept to their own customers' sales.
    void satilanStoklar_data()
    {
        QTest::addColumn<int>("tip");
        QTest::newRow("senior salesperson") << 2;
        QTest::newRow("salesperson") << 1;
    }
    void satilanStoklar()
    {
        QFETCH(int, tip);
        Traporform w(oturum(tip));
        w.tarih1->setDate(QDate::currentDate().addDays(-150));
        w.cxPageControl1->setCurrentWidget(w.tabstok);
        QVERIFY(goster(&w));
        QCOMPARE(w.siparis->rowCount(), 0);
        const ClientDataSet *ds = w.stok;
        // More than 20 rows, so the chart's cut to the 20 largest amounts is really tested.
        QVERIFY(ds->rowCount() > 20);
        QCOMPARE(w.cxGrid2->focusedRow(), 0);
        Database db(m_sunucu.databasePath());
        // For the salesperson (tip 1), ?3 is bound to 1, so the c.saticino = 2 condition applies;
        // the senior salesperson binds 0 and gets every customer.
        Statement st(db, "SELECT COALESCE(SUM(l.miktar), 0) FROM siparissatir l JOIN cari c ON c.carino = l.carino "
                         "WHERE l.tarih >= ?1 AND l.tarih < ?2 AND (?3 = 0 OR c.saticino = 2)");
        st.bind(1, bugun() - 150).bind(2, bugun() + 1).bind(3, tip == 1 ? 1 : 0);
        QVERIFY(st.step());
        // The quantity footer is formatted with the same money mask.
        QCOMPARE(w.cxGrid2->footerText(u"cxGrid2DBTableView1MIKTAR"_s), formatFloat(para, st.real(0)));
        double tutar = 0;
        const int f = ds->fieldIndex(u"TUTAR"_s);
        for (int r = 0; r < ds->rowCount(); ++r)
            tutar += ds->doubleValue(r, f);
        QCOMPARE(w.cxGrid2->footerText(u"cxGrid2DBTableView1TUTAR"_s), formatFloat(para, tutar));

        // Limited to 20 categories. The first value must be the largest TUTAR in the dataset, and
        // the values after it must never grow.
        const GrafikVerisi v = EnCokSatilanlar(w.cxGrid2, 20);
        QCOMPARE(v.kategoriler.size(), 20);
        const QList<double> &d = v.seriler.first().degerler;
        double enBuyuk = 0;
        for (int r = 0; r < ds->rowCount(); ++r)
            enBuyuk = std::max(enBuyuk, ds->doubleValue(r, f));
        QCOMPARE(d.first(), enBuyuk);
        for (qsizetype i = 1; i < d.size(); ++i)
            QVERIFY(d[i - 1] >= d[i]);

        // The chart follows the grid's filter.
        const QString departman = w.cxGrid2->filterValues(u"cxGrid2DBTableView1DEPARTMAN"_s).value(0);
        QVERIFY(!departman.isEmpty());
        w.cxGrid2->setColumnFilter(u"cxGrid2DBTableView1DEPARTMAN"_s, {departman});
        const GrafikVerisi suzulmus = EnCokSatilanlar(w.cxGrid2, 20);
        // With the filter on, the chart cannot have more categories than the grid has rows left.
        QVERIFY(suzulmus.kategoriler.size() <= w.cxGrid2->rowCount());
        const auto *seri = w.stokGrafik->chart()->series().value(0);
        QVERIFY(seri);
    }

    // A load that cannot reach the server says so and empties the grid: the old rows never pass
    // for the new dates.
    void sunucuYoksa_gridBosalir()
    {
        // A separate session with the shared token and customer data copied in, so its port can be
        // broken without harming the shared sessions.
        Oturum o;
        o.bagc().setHostName(m_sunucu.host());
        o.bagc().setPort(m_sunucu.port());
        o.oturumAcildi(m_yonetici->token());
        o.sbilgi().Kopyala(&m_yonetici->sbilgi());
        Traporform w(&o);
        w.tarih1->setDate(QDate::currentDate().addDays(-30));
        QVERIFY(goster(&w));
        // The first load must succeed and leave rows, so that emptying the grid later is a real
        // change.
        QVERIFY(w.siparis->rowCount() > 0);
        // A free port where nothing listens, so the next load cannot connect.
        o.bagc().setPort(TestServer::freePort());
        // Armed before the click, because the failure message is modal and would otherwise stall
        // the load.
        auto cevap = answerNextDialog(u"Tamam"_s, 30000);
        QSignalSpy yuklendi(&w, &Traporform::Yuklendi);
        w.Button1->click();
        QVERIFY(yuklendi.wait(60000));
        // The second argument of Yuklendi is true on failure.
        QVERIFY(yuklendi.first().at(1).toBool());
        QVERIFY2(cevap->answered, qPrintable(cevap->error));
        QCOMPARE(cevap->text, u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"_s);
        QCOMPARE(w.siparis->rowCount(), 0);
        QCOMPARE(w.cxGrid1->groupCount(), 0);
        QCOMPARE(w.cxGrid1->footerText(u"cxGrid1DBTableView1TARIH"_s), u"0"_s);
        // The button is enabled again after the failure, so the user can retry.
        QVERIFY(w.Button1->isEnabled());
    }

    // "Excel Kaydet" writes the active tab's grid; "Grafiği Kaydet" its chart as PNG.
    void excelVeGrafikKaydet()
    {
        Traporform w(m_yonetici.get());
        w.resize(1366, 768);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.cxPageControl1->setCurrentWidget(w.tabstok);
        w.tarih1->setDate(QDate::currentDate().addDays(-60));
        QVERIFY(goster(&w));
        QTemporaryDir d;
        const QString xls = d.filePath(u"satilan"_s);
        // The path is given without an extension; the program writes the file with ".xls" added,
        // which is checked next.
        auto dosya = answerFileDialog(xls);
        w.Button2->click();
        QVERIFY(*dosya);
        QFile x(xls + u".xls"_s);
        QVERIFY(x.open(QIODevice::ReadOnly));
        // Over 1000 bytes, so the file holds more than an empty shell.
        QVERIFY(x.size() > 1000);
        const QString png = d.filePath(u"grafik.png"_s);
        auto resim = answerFileDialog(png);
        w.Button3->click();
        QVERIFY(*resim);
        QImage img(png);
        QVERIFY(!img.isNull());
        // The saved image has the chart's size in device pixels, so the size is scaled by
        // devicePixelRatio.
        QCOMPARE(img.size(), w.stokGrafik->size() * w.stokGrafik->devicePixelRatio());
    }

    // The frame's "Raporlar" (shown to salespeople) opens the reports window.
    void anaMenudenAcilir()
    {
        TForm1 f;
        f.bagc().setHostName(m_sunucu.host());
        f.bagc().setPort(m_sunucu.port());
        // The frame gets the senior salesperson's token and customer data, and its menu is adapted
        // for type 2, the type for which R1 must be visible.
        f.oturum()->oturumAcildi(m_yonetici->token());
        f.sbilgi().Kopyala(&m_yonetici->sbilgi());
        f.MusteriTipineUyarla(2);
        QAction *r1 = f.findChild<QAction *>(u"R1"_s);
        QVERIFY(r1);
        QVERIFY(r1->isVisible());
        QString baslik;
        // The window must open maximized; it is rejected at once, so trigger() returns.
        auto acildi = whenModal<Traporform>([&](Traporform *w) {
            baslik = w->windowTitle();
            QVERIFY(w->windowState() & Qt::WindowMaximized);
            w->reject();
        });
        r1->trigger();
        QVERIFY(*acildi);
        QCOMPARE(baslik, u"Raporlar"_s);
    }

    // The date picker: both days start at today, one-date questions hide the second, "Seç" accepts.
    void tarihsec()
    {
        Ttarihsec d;
        QCOMPARE(d.windowTitle(), u"Tarih Seç"_s);
        QCOMPARE(d.DateTimePicker1->date(), QDate::currentDate());
        QCOMPARE(d.DateTimePicker2->date(), QDate::currentDate());
        d.tekTarih(true);
        QVERIFY(d.Label2->isHidden() && d.DateTimePicker2->isHidden());
        d.DateTimePicker1->setDate(QDate(2026, 3, 4));
        QCOMPARE(d.tarih2(), QDate(2026, 3, 4));
        QDate t1, t2;
        auto kapat = whenModal<Ttarihsec>([](Ttarihsec *s) { s->reject(); });
        // A rejected picker makes Sor return false.
        QVERIFY(!Ttarihsec::Sor(nullptr, false, &t1, &t2));
        QVERIFY(*kapat);
    }

    // The reports' folder: the documents folder, else the program's data folder, else the
    // temporary folder; never the root.
    void raporKlasoru_data()
    {
        // Relative paths are placed under a temporary root; "dosya/alt" lies under a plain file,
        // so it cannot be a folder and the fallback must be chosen.
        QTest::addColumn<QString>("belgeler");
        QTest::addColumn<QString>("yedek");
        QTest::addColumn<int>("hangisi");   // 0 documents, 1 fallback, 2 temporary
        QTest::newRow("documents") << u"belgeler"_s << u"yedek"_s << 0;
        QTest::newRow("no documents folder") << QString() << u"yedek"_s << 1;
        QTest::newRow("documents is the root") << u"/"_s << u"yedek"_s << 1;
        QTest::newRow("documents is a file") << u"dosya/alt"_s << u"yedek"_s << 1;
        QTest::newRow("nothing") << QString() << QString() << 2;
    }
    void raporKlasoru()
    {
        QFETCH(QString, belgeler);
        QFETCH(QString, yedek);
        QFETCH(int, hangisi);
        QTemporaryDir kok;
        QFile dosya(kok.filePath(u"dosya"_s));
        QVERIFY(dosya.open(QIODevice::WriteOnly));
        dosya.close();
        // Empty paths and absolute paths such as "/" are kept as they are; any other path goes
        // under kok.
        auto yol = [&](const QString &s) { return s.isEmpty() || s.startsWith(u'/') ? s : kok.filePath(s); };
        const QString k = RaporKlasoru(yol(belgeler), yol(yedek));
        const QString beklenen = hangisi == 0 ? yol(belgeler) : hangisi == 1 ? yol(yedek) : QDir::tempPath();
        QCOMPARE(k, QDir::cleanPath(beklenen));
        QVERIFY(QFileInfo(k).isDir());
        QVERIFY(!QDir(k).isRoot());
        // The file name is built from the report number and the customer number, for example 6 and
        // 12 give "rapor6-12.pdf", and the path changes when either of them changes.
        QCOMPARE(QFileInfo(RaporDosyaYolu(k, 6, 12)).fileName(), u"rapor6-12.pdf"_s);
        QVERIFY(RaporDosyaYolu(k, 6, 12) != RaporDosyaYolu(k, 7, 11));
    }

    // Each PDF report of the desk opens the file this download wrote, named after the report and
    // the customer, with the report's title and the customer's code in it; the per-customer
    // reports are asked for the focused row's customer, not the session's.
    void pdfRaporlari_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("raporno");
        QTest::addColumn<QString>("baslik");
        QTest::newRow("customer summary") << u"C1"_s << 6 << u"Cari Özeti"_s;
        QTest::newRow("purchase/sales table") << u"CariAlSatTablosuSatcl1"_s << 7 << u"Cari Alış Satış Tablosu (Satıcılı)"_s;
    }
    void pdfRaporlari()
    {
        QFETCH(QString, menu);
        QFETCH(int, raporno);
        QFETCH(QString, baslik);
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("pdftotext (poppler-utils) is needed to read the reports back");
        Oturum &o = *m_satici;
        auto m = masa(&o);
        QVERIFY(m);
        QVERIFY(m->CARILER->rowCount() >= 3);
        // Row 2 is used so it can differ from row 0, which the session is set to below; at least
        // three rows are required for this.
        const int satir = 2;
        const int carinoAlani = m->CARILER->fieldIndex(u"CARINO"_s);
        const qint32 carino = qint32(m->CARILER->doubleValue(satir, carinoAlani));
        const int kodAlani = m->CARILER->fieldIndex(u"CARIKOD"_s);
        const QString kod = m->CARILER->textValue(satir, kodAlani);
        // The session works for the first row's customer.
        o.sbilgi().FCARINO = qint32(m->CARILER->doubleValue(0, carinoAlani));
        o.sbilgi().Fcarikod = m->CARILER->textValue(0, kodAlani);
        QVERIFY(carino != o.sbilgi().FCARINO);
        m->cxGrid1->setFocusedRow(satir);
        QAction *a = m->findChild<QAction *>(menu);
        QVERIFY(a);
        // The start date is set 200 days back.
        QVERIFY(tarihleSec(m.get(), a, [](Ttarihsec *d) {
            d->DateTimePicker1->setDate(QDate::currentDate().addDays(-200));
        }));
        const QString beklenen = RaporDosyaYolu(BelgelerKlasoru(), raporno, carino);
        // Exactly one file is opened, and it is the path for this report number and the focused
        // customer's number.
        QCOMPARE(m_acilanlar.size(), 1);
        QCOMPARE(sonAcilan(), beklenen);
        const QString metin = pdfMetni(beklenen);
        QVERIFY2(metin.contains(baslik), qPrintable(metin));
        QVERIFY2(metin.contains(kod), qPrintable(metin));
        // The text must not contain the session customer's code followed by " - ".
        QVERIFY2(!metin.contains(o.sbilgi().Fcarikod + u" - "_s), qPrintable(metin));
    }

    // "Cari Toplu Alacak Vadeleri" needs no customer; a salesperson's list holds only their own
    // customers, under their name.
    void topluAlacakVadeleri()
    {
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("pdftotext (poppler-utils) is needed to read the reports back");
        auto m = std::make_unique<Tseccari>(m_satici.get());
        m->show();
        QVERIFY(tarihleSec(m.get(), m->CariTopluAlacakVadeleri1));
        // With no customer, the path is built with number 0.
        const QString yol = RaporDosyaYolu(BelgelerKlasoru(), 6, 0);
        QCOMPARE(sonAcilan(), yol);
        const QString metin = pdfMetni(yol);
        QVERIFY2(metin.contains(u"Cari Toplu Alacak Vadeleri"_s), qPrintable(metin));
        QVERIFY2(metin.contains(m_satici->sbilgi().FADI), qPrintable(metin));
        Database db(m_sunucu.databasePath());
        // Every customer of salesperson 2 may appear in the text and is counted; the code of any
        // other customer must not appear.
        Statement st(db, "SELECT carikod, saticino FROM cari");
        int kendi = 0;
        while (st.step()) {
            const bool var = metin.contains(st.text(0));
            if (st.int32(1) == 2)
                kendi += var ? 1 : 0;
            else
                QVERIFY2(!var, qPrintable(st.text(0)));
        }
        QVERIFY(kendi > 0);
    }

    // A report file that cannot be replaced is reported and nothing opens; a report the server
    // cannot give (a customer out of reach) opens nothing, silently.
    void acilamayanRaporlar()
    {
        auto m = std::make_unique<Tseccari>(m_satici.get());
        m->show();
        Database db(m_sunucu.databasePath());
        // The lowest customer number on each side: one of the salesperson's own customers and one
        // belonging to someone else.
        const qint32 kendi = qint32(queryInt(db, "SELECT MIN(carino) FROM cari WHERE saticino = 2"));
        const qint32 baska = qint32(queryInt(db, "SELECT MIN(carino) FROM cari WHERE saticino <> 2"));
        // A folder where the file should be: the old "file" cannot be removed.
        const QString engel = RaporDosyaYolu(BelgelerKlasoru(), 7, kendi);
        // A folder holding a child now stands at the report's path, so the old "file" there cannot
        // be replaced.
        QVERIFY(QDir().mkpath(engel + u"/icinde"_s));
        auto cevap = answerNextDialog(u"Tamam"_s, 30000);
        // The message answer was armed just before; the error message must start with the
        // replacement-failure text.
        m->RaporAc(7, kendi, bugun() - 30, bugun(), u"MEHMET KAYA"_s);
        QVERIFY(waitForAnswer(cevap, 40000));
        QVERIFY2(cevap->text.startsWith(u"Rapor dosyası yenisiyle değiştirilemedi"_s), qPrintable(cevap->text));
        QVERIFY(masaBekle(m.get()));
        QVERIFY(m_acilanlar.isEmpty());
        // The blocking folder is removed again, so the report path is free for later slots.
        QVERIFY(QDir(engel).removeRecursively());

        QString mesaj;
        // A customer outside the salesperson's reach: masaBekle must return true, so no message
        // box appeared; nothing opened and no file was written.
        m->RaporAc(6, baska, bugun(), bugun(), u"."_s);
        QVERIFY2(masaBekle(m.get(), &mesaj), qPrintable(mesaj));
        QVERIFY(m_acilanlar.isEmpty());
        QVERIFY(!QFileInfo::exists(RaporDosyaYolu(BelgelerKlasoru(), 6, baska)));
    }

    // Pictures for the documentation, written only when TELMORA_SCREENSHOT_DIR is set.
    void ekranGoruntuleri()
    {
        // Without the variable, the slot is skipped, so ordinary runs write no pictures.
        const QString klasor = qEnvironmentVariable("TELMORA_SCREENSHOT_DIR");
        if (klasor.isEmpty())
            QSKIP("TELMORA_SCREENSHOT_DIR not set");
        QVERIFY(QDir().mkpath(klasor));
        Traporform w(m_yonetici.get());
        w.resize(1366, 740);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.tarih1->setDate(QDate::currentDate().addDays(-20));
        QVERIFY(goster(&w));
        QVERIFY(w.grab().save(klasor + u"/reports-groups-closed.png"_s));
        // Grabbed once with the groups closed and once with all of them opened.
        w.cxGrid1->expandAll();
        QVERIFY(w.grab().save(klasor + u"/reports-groups-open.png"_s));
        w.cxPageControl1->setCurrentWidget(w.tabstok);
        QVERIFY(goster(&w));
        QVERIFY(w.grab().save(klasor + u"/reports-best-sellers.png"_s));

        Ttarihsec d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.grab().save(klasor + u"/date-picker.png"_s));

        // pdftoppm is needed to turn the PDFs into pictures; without it, the slot ends here after
        // the window pictures.
        if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
            return;
        auto m = masa(m_satici.get());
        QVERIFY(m);
        m->cxGrid1->setFocusedRow(0);
        // The three desk reports, each with the name of its picture file.
        const std::pair<QAction *, const char *> raporlar[] = {
            {m->C1, "report-customer-summary"},
            {m->CariAlSatTablosuSatcl1, "report-purchase-sales"},
            {m->CariTopluAlacakVadeleri1, "report-receivables"},
        };
        for (const auto &[a, ad] : raporlar) {
            // Emptied before each report, so sonAcilan returns this report's file and not the
            // previous one.
            m_acilanlar.clear();
            QVERIFY(tarihleSec(m.get(), a, [](Ttarihsec *t) { t->DateTimePicker1->setDate(QDate::currentDate().addDays(-120)); }));
            QVERIFY(!sonAcilan().isEmpty());
            QVERIFY(pdfResmi(sonAcilan(), klasor + u'/' + QLatin1String(ad) + u".png"_s));
        }
    }
};

// A plain QTEST_MAIN, so this test runs without the program's own Application object.
QTEST_MAIN(TstRaporlar)
#include "tst_raporlar.moc"
