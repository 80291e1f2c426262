// Everyday use by keyboard alone, against the real server: from the search box to a sent order,
// and picking a customer at the desk. Every step is a key pressed on the control that has the
// focus; what the test reads (rows, flags, the server's tables) only decides which key comes next.
#include "app/gorunum.h"
#include "app/tform1.h"
#include "basket/onaysip.h"
#include "basket/secenekgrubu.h"
#include "basket/sepetsekmesi.h"
#include "catalogue/stokayarinti.h"
#include "catalogue/stoklistesisekmesi.h"
#include "core/baglantiac.h"
#include "core/oturum.h"
#include "desk/seccari.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/upperlineedit.h"
#include "remote/baglantiu.h"
#include "remote/connection.h"
#include "remote/servermethods1client.h"
#include "server/database.h"

#include "common/demogiris.h"
#include "common/testserver.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using telmora::server::Database;
using telmora::server::Statement;
using telmora::server::queryInt;

namespace {

QWidget *odak()
{
    return QApplication::focusWidget();
}

// A key on whatever has the focus.
void tus(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QWidget *w = odak();
    QVERIFY2(w, "nothing has the focus");
    QTest::keyClick(w, k, m);
}

void yaz(const QString &metin)
{
    for (QChar c : metin)
        QTest::sendKeyEvent(QTest::Click, odak(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

int alan(const ClientDataSet &ds, const char *ad)
{
    return ds.fieldIndex(QLatin1String(ad));
}

// A modal window answered from the keyboard: `f` runs on it once it is shown and presses its
// keys. The poll stops after a minute.
struct KlavyeCevabi {
    bool ran = false;
    QString sinif;       // class of the window answered
    QString baslik;
    QStringList metinler; // its labels, in order
    QString odak;        // text of the focused button when it opened
};
std::shared_ptr<KlavyeCevabi> klavyeyleCevapla(std::function<void(QWidget *)> f = {})
{
    auto c = std::make_shared<KlavyeCevabi>();
    auto *t = new QTimer(qApp);
    t->setInterval(10);
    auto baslangic = std::make_shared<QElapsedTimer>();
    baslangic->start();
    QObject::connect(t, &QTimer::timeout, t, [t, c, f, baslangic] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->isVisible() && odak() && w->isAncestorOf(odak())) {
            t->stop();
            t->deleteLater();
            c->sinif = QString::fromLatin1(w->metaObject()->className());
            c->baslik = w->windowTitle();
            for (const QLabel *l : w->findChildren<QLabel *>())
                if (!l->text().isEmpty())
                    c->metinler << l->text();
            if (auto *b = qobject_cast<QPushButton *>(odak()))
                c->odak = b->text();
            c->ran = true;
            if (f)
                f(w);
            else
                QTest::keyClick(odak(), Qt::Key_Return);
            return;
        }
        if (baslangic->elapsed() > 60000) {
            t->stop();
            t->deleteLater();
        }
    });
    t->start();
    return c;
}

// Closes any modal window that opens while it lives, and remembers its title.
struct BeklenmeyenPencere {
    QTimer t;
    QString baslik;
    BeklenmeyenPencere()
    {
        t.setInterval(5);
        QObject::connect(&t, &QTimer::timeout, [this] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                baslik = w->windowTitle() + u": "_s;
                for (const QLabel *l : w->findChildren<QLabel *>())
                    baslik += l->text();
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
            }
        });
        t.start();
    }
};

} // namespace

class TstKlavye : public QObject
{
    Q_OBJECT

    TestServer m_sunucu;
    std::unique_ptr<TForm1> w;
    StokListesiSekmesi *m_stok = nullptr;
    SepetSekmesi *m_sepet = nullptr;
    QTabWidget *m_sekmeler = nullptr;
    QLineEdit *m_araedit = nullptr;

    bool bekle()
    {
        return QTest::qWaitFor([this] { return !w->sunucuBekleniyor(); }, 30000);
    }

    // Signs in as the demo account of the workstation; `bag` carries its session token after.
    static TSonucBilgisi hesap(DSConnection &bag, const QString &istasyon, const QString &adi, const QString &sifre)
    {
        TSonucBilgisi b;
        QString hata;
        if (!demoGirisi(bag, b, istasyon, adi, sifre, &hata))
            qWarning("%s", qPrintable(hata));
        return b;
    }

    // Lines of the customer's basket on the server: stock number and selection flag.
    QList<std::pair<qint64, int>> sunucuSepeti()
    {
        Database db(m_sunucu.databasePath());
        Statement st(db, "SELECT stokno, sec FROM sepet WHERE carino = ? ORDER BY stokno");
        st.bind(1, w->sbilgi().FCARINO);
        QList<std::pair<qint64, int>> l;
        while (st.step())
            l.append({st.int64(0), st.int32(1)});
        return l;
    }

    // Tab (or Shift+Tab) until `hedef` says yes; every press moves the focus. At most 40 presses.
    bool tabIle(const std::function<bool(QWidget *)> &hedef, bool geri = false)
    {
        for (int i = 0; i < 40; ++i) {
            if (odak() && hedef(odak()))
                return true;
            QWidget *once = odak();
            QTest::keyClick(once, geri ? Qt::Key_Backtab : Qt::Key_Tab, geri ? Qt::ShiftModifier : Qt::NoModifier);
            if (odak() == once)
                return false;   // stuck
        }
        return false;
    }

    // The offscreen platform activates no window when a dialog over the main window closes.
    void etkinlestir()
    {
        if (QApplication::activeWindow() != w.get()) {
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
        }
    }

    // Up or Down in a grid until dataset row `satir` is the focused one.
    static void satiraGit(GridView *g, int satir)
    {
        const QList<int> sira = g->shownRows();
        const int hedef = sira.indexOf(satir);
        QVERIFY(hedef >= 0);
        if (g->focusedRow() < 0)
            tus(Qt::Key_Down);
        int simdi = sira.indexOf(g->focusedRow());
        while (simdi != hedef) {
            tus(simdi < hedef ? Qt::Key_Down : Qt::Key_Up);
            const int yeni = sira.indexOf(g->focusedRow());
            QVERIFY(yeni != simdi);
            simdi = yeni;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        setBaglantiBekleme([](int) {});
        QVERIFY2(m_sunucu.start(), qPrintable(m_sunucu.errorString()));
        // The program's look, focus frame included.
        GorunumUygula(*qApp);

        w = std::make_unique<TForm1>();
        w->bagc().setHostName(m_sunucu.host());
        w->bagc().setPort(m_sunucu.port());
        const TSonucBilgisi musteri = hesap(w->bagc(), u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s);
        QVERIFY(musteri.FVarmi);
        w->sbilgi().Kopyala(musteri);
        m_stok = w->stokListesi();
        m_sepet = w->sepetSekmesi();
        m_sekmeler = w->findChild<QTabWidget *>(u"sPageControl1"_s);
        m_araedit = w->findChild<QLineEdit *>(u"araedit"_s);
        w->resize(1350, 800);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }

    // The search box has the focus when the window opens, and the focus is always framed.
    void acilis_aramaKutusuOdaktaVeCerceveli()
    {
        QCOMPARE(odak(), m_araedit);
        auto *cerceve = qApp->findChild<OdakCercevesi *>();
        QVERIFY(cerceve);
        auto cerceveli = [&](QWidget *hedef) {
            QFocusFrame *f = cerceve->cerceve();
            if (!f || f->widget() != hedef || !f->isVisible())
                return false;
            // Around the control, above its neighbours, not clipped away.
            const QRect kontrol(hedef->mapTo(f->parentWidget(), QPoint()), hedef->size());
            return f->geometry().contains(kontrol) && f->geometry() != kontrol
                   && f->parentWidget()->rect().intersects(f->geometry());
        };
        QVERIFY(cerceveli(m_araedit));
        // Tab on to the search and clear buttons, each framed.
        tus(Qt::Key_Tab);
        QCOMPARE(odak()->objectName(), u"SpeedButton2"_s);
        QVERIFY(cerceveli(odak()));
        tus(Qt::Key_Tab);
        QCOMPARE(odak()->objectName(), u"SpeedButton1"_s);
        QVERIFY(cerceveli(odak()));
        // The grid, which fills its page to the edges, shows the frame too.
        m_stok->cxGrid1->tableView()->setFocus(Qt::TabFocusReason);
        QVERIFY(cerceveli(m_stok->cxGrid1->tableView()));
        m_araedit->setFocus(Qt::TabFocusReason);
    }

    // "Temizle" from the keyboard: the box is emptied and has the focus again.
    void temizle_aramaKutusunaDoner()
    {
        QCOMPARE(odak(), m_araedit);
        yaz(u"fren"_s);
        QVERIFY(tabIle([](QWidget *o) { return o->objectName() == u"SpeedButton1"_s; }));
        tus(Qt::Key_Space);
        QCOMPARE(odak(), m_araedit);
        QVERIFY(m_araedit->text().isEmpty());
    }

    // Search, Down into the results, Enter, 3, Enter; the basket by Ctrl+Tab; only the new line
    // selected with the keys; delivery, cargo type and firm by keyboard; Enter sends; Enter confirms.
    void siparis_yalnizKlavyeyle()
    {
        QCOMPARE(odak(), m_araedit);
        QSignalSpy aramaBitti(m_stok, &StokListesiSekmesi::AramaBitti);
        yaz(u"balata"_s);
        tus(Qt::Key_Return);
        QVERIFY(aramaBitti.wait(30000));
        QVERIFY(aramaBitti.first().first().toBool());
        const ClientDataSet &stok = *w->stok();
        QVERIFY(stok.rowCount() > 2);
        QCOMPARE(odak(), m_araedit);

        // Down: the first row of the results.
        GridView *stokGrid = m_stok->cxGrid1;
        tus(Qt::Key_Down);
        QCOMPARE(odak(), stokGrid->tableView());
        QCOMPARE(stokGrid->focusedRow(), stokGrid->shownRows().first());

        // A stock not yet in the basket, reached with Down.
        QList<qint64> sepettekiler;
        for (const auto &[stokno, sec] : sunucuSepeti())
            sepettekiler << stokno;
        int hedef = -1;
        for (int r : stokGrid->shownRows())
            if (!sepettekiler.contains(qint64(stok.doubleValue(r, alan(stok, "STOK_STOKNO"))))) {
                hedef = r;
                break;
            }
        QVERIFY(hedef >= 0);
        const qint64 yeniStok = qint64(stok.doubleValue(hedef, alan(stok, "STOK_STOKNO")));
        satiraGit(stokGrid, hedef);

        // Enter opens the line dialog; 3 and Enter in its quantity box add the line.
        auto diyalog = klavyeyleCevapla([](QWidget *) {
            yaz(u"3"_s);
            tus(Qt::Key_Return);
        });
        tus(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(diyalog->ran, 20000);
        QCOMPARE(diyalog->sinif, u"Tstokayarinti"_s);
        QVERIFY(bekle());
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 5000);
        // The main window active again, as a window manager makes it when the dialog closes: the
        // focus is back on the row, after the page waited for the server.
        etkinlestir();
        QCOMPARE(odak(), stokGrid->tableView());
        QCOMPARE(stokGrid->focusedRow(), hedef);
        const QList<std::pair<qint64, int>> sepet = sunucuSepeti();
        QVERIFY(sepet.contains(std::pair<qint64, int>(yeniStok, 1)));
        {
            Database db(m_sunucu.databasePath());
            Statement st(db, "SELECT miktar FROM sepet WHERE carino = ? AND stokno = ?");
            st.bind(1, w->sbilgi().FCARINO);
            st.bind(2, yeniStok);
            QVERIFY(st.step());
            QCOMPARE(st.int32(0), 3);
        }

        // Ctrl+Tab: the basket tab, loaded.
        tus(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(m_sekmeler->currentWidget(), m_sepet);
        QVERIFY(bekle());
        const ClientDataSet &sp = *w->sepet();
        QTRY_COMPARE_WITH_TIMEOUT(sp.rowCount(), int(sepet.size()), 10000);

        // Into the basket grid, out of it with Tab and back with Shift+Tab.
        QTableView *sepetTablo = m_sepet->cxGrid2->tableView();
        QVERIFY(tabIle([&](QWidget *o) { return o == sepetTablo; }));
        tus(Qt::Key_Tab);
        QCOMPARE(odak(), m_sepet->Button4);
        tus(Qt::Key_Tab);
        QCOMPARE(odak(), m_sepet->Button5);

        // Enter on "Seçimleri Kaldır" presses it: nothing is sent, no question comes.
        {
            BeklenmeyenPencere bekci;
            tus(Qt::Key_Return);
            QVERIFY(bekle());
            QVERIFY2(bekci.baslik.isEmpty(), qPrintable(bekci.baslik));
        }
        for (const auto &[stokno, sec] : sunucuSepeti())
            QCOMPARE(sec, 0);
        QVERIFY(tabIle([&](QWidget *o) { return o == sepetTablo; }, true));

        // Space on the new line selects it; twice gives it back, a third time selects it again.
        int yeniSatir = -1;
        for (int r = 0; r < sp.rowCount(); ++r)
            if (qint64(sp.doubleValue(r, alan(sp, "STOKNO"))) == yeniStok)
                yeniSatir = r;
        QVERIFY(yeniSatir >= 0);
        satiraGit(m_sepet->cxGrid2, yeniSatir);
        for (int beklenen : {1, 0, 1}) {
            tus(Qt::Key_Space);
            QVERIFY(bekle());
            QCOMPARE(odak(), sepetTablo);
            QCOMPARE(sp.doubleValue(sp.recNo(), alan(sp, "SEC")), double(beklenen));
        }
        for (const auto &[stokno, sec] : sunucuSepeti())
            QCOMPARE(sec, stokno == yeniStok ? 1 : 0);
        const QString genelToplam = m_sepet->geneltoplaml->text();
        QVERIFY(genelToplam != u"0,00"_s);

        // Delivery: the first option instead of the preselected second one, Up to it and Space.
        QCOMPARE(m_sepet->teslimbox->ItemIndex(), 1);
        QVERIFY(tabIle([&](QWidget *o) { return m_sepet->teslimbox->isAncestorOf(o); }));
        const QString ilkTeslim = m_sepet->teslimbox->objectName() + u"_0"_s;
        for (int i = 0; i < m_sepet->teslimbox->Sayi() && odak()->objectName() != ilkTeslim; ++i)
            tus(Qt::Key_Up);
        QCOMPARE(odak()->objectName(), ilkTeslim);
        tus(Qt::Key_Space);
        QCOMPARE(m_sepet->teslimbox->ItemIndex(), 0);
        // Cargo type: Tab into the group, Space picks the first type; its firms arrive.
        QVERIFY(tabIle([&](QWidget *o) { return m_sepet->boxkargo->isAncestorOf(o); }));
        tus(Qt::Key_Space);
        QVERIFY(bekle());
        QCOMPARE(m_sepet->boxkargo->ItemIndex(), 0);
        QVERIFY(m_sepet->kargocombo->count() > 2);
        // Firm: Tab on to the list, Down picks the first firm.
        QVERIFY(tabIle([&](QWidget *o) { return o == m_sepet->kargocombo; }));
        tus(Qt::Key_Down);
        QCOMPARE(m_sepet->kargocombo->currentIndex(), 1);
        const QString firma = m_sepet->kargocombo->currentText();
        // The note takes Enter for a new line and leaves with Tab.
        tus(Qt::Key_Tab);
        QCOMPARE(odak(), m_sepet->aciklamagir);
        yaz(u"klavye"_s);
        tus(Qt::Key_Return);
        yaz(u"ile"_s);
        QCOMPARE(m_sepet->aciklamagir->toPlainText(), u"klavye\nile"_s);
        tus(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(odak(), m_sepet->kargocombo);

        Database db(m_sunucu.databasePath());
        const qint64 onceki = queryInt(db, "SELECT COUNT(*) FROM siparis");
        // Enter on the firm list, which has no use for it, sends; Enter confirms ("Evet" has
        // the focus), Enter closes the message.
        auto mesaj = std::make_shared<std::shared_ptr<KlavyeCevabi>>();
        auto onay = klavyeyleCevapla([mesaj](QWidget *) {
            *mesaj = klavyeyleCevapla();
            tus(Qt::Key_Return);
        });
        tus(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(onay->ran, 10000);
        QCOMPARE(onay->sinif, u"TONAYSIP"_s);
        QCOMPARE(onay->odak, u"Evet"_s);
        QVERIFY(onay->metinler.first().contains(u"Kargo    : "_s + firma));
        QVERIFY(onay->metinler.first().contains(u"Tutar    : "_s + genelToplam));
        QVERIFY(*mesaj);
        QTRY_VERIFY_WITH_TIMEOUT((*mesaj)->ran, 30000);
        QVERIFY(bekle());
        QCOMPARE((*mesaj)->baslik, u"Bilgi"_s);
        QVERIFY2(!(*mesaj)->metinler.isEmpty() && (*mesaj)->metinler.first().startsWith(u"Siparişiniz Gönderildi !"_s),
                 qPrintable((*mesaj)->metinler.join(u'|')));
        QCOMPARE((*mesaj)->odak, u"Tamam"_s);

        // The server holds the order with exactly the new line.
        QCOMPARE(queryInt(db, "SELECT COUNT(*) FROM siparis"), onceki + 1);
        Statement sip(db, "SELECT idno, teslimid, aciklama FROM siparis WHERE carino = ? ORDER BY idno DESC LIMIT 1");
        sip.bind(1, w->sbilgi().FCARINO);
        QVERIFY(sip.step());
        QCOMPARE(sip.int32(1), m_sepet->teslimbox->Kimlik(0));
        QCOMPARE(sip.text(2), u"klavye\nile"_s);
        Statement satir(db, "SELECT stokno, miktar FROM siparissatir WHERE idno = ?");
        satir.bind(1, sip.int64(0));
        QVERIFY(satir.step());
        QCOMPARE(satir.int64(0), yeniStok);
        QCOMPARE(satir.int32(1), 3);
        QVERIFY(!satir.step());
        for (const auto &[stokno, sec] : sunucuSepeti())
            QVERIFY(stokno != yeniStok);
        QVERIFY(m_sepet->aciklamagir->toPlainText().isEmpty());
    }

    // The desk: a search with Enter, Tab into the list, Down, Enter picks that customer.
    void masa_enterCariyiSecer()
    {
        Oturum oturum;
        oturum.bagc().setHostName(m_sunucu.host());
        oturum.bagc().setPort(m_sunucu.port());
        const TSonucBilgisi satici = hesap(oturum.bagc(), u"DEMO-SATICI"_s, u"SATICI"_s, u"SATICI1"_s);
        QVERIFY(satici.FVarmi);
        oturum.sbilgi().Kopyala(satici);
        Tseccari masa(&oturum);
        masa.show();
        QVERIFY(QTest::qWaitForWindowActive(&masa));
        QCOMPARE(odak(), masa.NEdit1);
        yaz(u"ankara"_s);   // a city with several of this salesperson's customers
        tus(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return masa.bekleyenCagrilar() == 0; }, 30000));
        QVERIFY(masa.CARILER->rowCount() > 1);
        QCOMPARE(odak(), masa.NEdit1);

        tus(Qt::Key_Tab);
        QCOMPARE(odak(), masa.cxGrid1->tableView());
        tus(Qt::Key_Down);
        const int satir = masa.cxGrid1->focusedRow();
        QCOMPARE(satir, masa.cxGrid1->shownRows().at(1));
        tus(Qt::Key_Return);
        QCOMPARE(masa.result(), int(QDialog::Accepted));
        QVERIFY(!masa.isVisible());
        const ClientDataSet &c = *masa.CARILER;
        QCOMPARE(oturum.sbilgi().FCARINO, qint32(c.doubleValue(satir, alan(c, "CARINO"))));
        QCOMPARE(oturum.sbilgi().FCariAdi, c.textValue(satir, alan(c, "CARIADI")));
    }
};

QTEST_MAIN(TstKlavye)
#include "tst_klavye.moc"
