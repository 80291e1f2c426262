/*
 * Builds and drives the balances window: a grid over `bakiyesepet` filled by a SekmeYukleyici, a
 * footer panel with totals and the focused order's footer, and a menu to delete a balance, change
 * it or change the price. BakiyeAlalim starts the list load. Its end handler refocuses the earlier
 * line, writes the totals and calls DipAl, which fetches the footer for the focused IDNO. Each
 * focus move restarts a 120 ms timer, so DipAl runs once the user stops moving. Every change
 * handler holds a mesgulTut token across its dialogs and server call, and each change reloads the
 * list afterwards.
 */
#include "account/bakiyesiparisler.h"

#include "account/bakiyedegistir.h"
#include "account/fiyatdegistir.h"
#include "account/siparisdipi.h"
#include "account/siparisgridi.h"
#include "core/mesajgoster.h"
#include "core/oturum.h"
#include "core/sekmeyukleyici.h"
#include "core/sunucuisi.h"
#include "remote/toplamkurali.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/numberformat.h"
#include "platform/grid/columnwidths.h"
#include "platform/grid/gridexport.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/statuslegend.h"
#include "platform/widgets/wholenumberspinbox.h"
#include "remote/baglantiu.h"
#include "remote/servermethods1client.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// This prefix joined to a field name gives the column name KolonAc expects, e.g. gorunum +
// "ELDEKI".
const QString gorunum = u"cxGridDBTableView1"_s;

const SiparisKolonu kolonlar[] = {
    // Weight 2, not 1: at 1366 pixels one unit cannot hold a date, even over its time.
    {"VERILISTARIHI", "Sipariş Tarihi", true, 2, false},
    {"SIRANO", nullptr, false, 1, true},
    {"SIPARISNO", "Sipariş No", false, 1, true},
    {"TARIH", "Tarih", false, 1, false},
    {"AKTAR", nullptr, false, 1, true},
    {"STOKNO", nullptr, false, 1, true},
    {"BARKOD", "Barkod", true, 2, false},
    {"FINISHKOD", "FinishKod", true, 2, false},
    {"OEMNO", "OEMNo", true, 2, false},
    {"STOKADI", "Stok Açıklama", true, 3, false},
    {"MIKTAR", "Miktar", true, 1, false},
    {"BIRIMFIYAT", "Birim Fiyat", true, 1, false},
    {"ILKFIYAT", "İlk Fiyat", false, 1, true},
    {"TUTAR", "Tutar", true, 1, false},
    {"INDIRIMYAZI", "İn.Oranı%", true, 2, false},
    {"INDIRIMORANI1", "İn.Oranı%", false, 1, false},
    {"INDIRIMORANI2", nullptr, false, 1, false},
    {"INDIRIMORANI3", nullptr, false, 1, false},
    {"INDIRIMORANI4", nullptr, false, 1, false},
    {"INDIRIMTUTAR", "İndirim Tutar", false, 1, true},
    {"NETBIRIMFIYAT", "Net Fiyat", true, 1, false},
    {"KDV", nullptr, true, 1, false},
    {"VERGITUTARI", "Vergi Tutarı", true, 1, false},
    {"NETTUTAR", "Net Tutar", true, 1, false},
    {"KUR", "Kur", false, 1, false},
    {"KURTL", nullptr, false, 1, true},
    {"VERENIDNO", nullptr, false, 1, true},
    {"SAAT", "Saat", false, 1, false},
    {"TESLIMID", nullptr, false, 1, true},
    {"KARGOID", nullptr, false, 1, true},
    {"ACIKLAMA", "Açıklama", false, 1, false},
    {"IDNO", nullptr, false, 1, true},
    {"VERENSIRANO", nullptr, false, 1, true},
    {"VEREN", "Veren", true, 1, false},
    {"CARIKOD", "Cari Kod", false, 1, true},
    {"CARIADI", "Cari Adı", false, 1, true},
    {"OEM1", nullptr, false, 1, false},
    {"OEM3", nullptr, false, 1, false},
    {"OEM2", nullptr, false, 1, false},
    {"OEM4", nullptr, false, 1, false},
    {"STOK_STOKNO", nullptr, false, 1, true},
    {"URETICIKODU", nullptr, false, 1, true},
    {"DIGERADI", nullptr, false, 1, false},
    {"DPKOD", nullptr, false, 1, false},
    {"MARKA", "Marka", false, 1, false},
    {"MODEL", "Model", false, 1, false},
    {"ANAGRUP", "Ana Grup", false, 1, false},
    {"OZELKOD", "Özel Kod", false, 1, false},
    {"PKOD", nullptr, false, 1, false},
    {"TESLIM", nullptr, false, 1, true},
    {"KARGO", nullptr, false, 1, true},
    {"TESLIMEDILEN", "Teslim Edilen", true, 1, false},
    {"KALAN", "Kalan Bakiye", true, 1, false},
    {"STOKHAR_NO", nullptr, false, 1, true},
    {"ELDEKI", "Eldeki", false, 1, true},
    {"DURUM", "Durum", true, 1, false},
    {"ALINANSIPARIS", nullptr, false, 1, true},
    {"VERILENSIPARIS", nullptr, false, 1, true},
};

// The values of the focused line a change sends, read before anything waits.
struct BakiyeSatiri {
    // The fields are filled once, at the start of a command, so the change sends the line that was
    // focused then, even if the grid reloads while a question waits.
    qint32 stokno = 0, sirano = 0, siparissirano = 0;
    double miktar = 0, kalan = 0, birimfiyat = 0, indirim1 = 0;
    QString barkod;
};

bool odakSatiri(const GridView *g, BakiyeSatiri *s)
{
    const ClientDataSet *ds = g->dataSet();
    // Returns false and leaves `s` untouched when there is no active dataset or the focused row is
    // outside it (-1 on an empty grid); the callers then return without showing anything.
    if (!ds || !ds->isActive() || g->focusedRow() < 0 || g->focusedRow() >= ds->rowCount())
        return false;
    s->stokno = qint32(OdakSayisi(g, "STOK_STOKNO"));
    s->sirano = qint32(OdakSayisi(g, "SIRANO"));
    // STOKHAR_NO is the value sent as the order record number and used to refocus a line after a
    // reload.
    s->siparissirano = qint32(OdakSayisi(g, "STOKHAR_NO"));
    s->miktar = OdakSayisi(g, "MIKTAR");
    s->kalan = OdakSayisi(g, "KALAN");
    s->birimfiyat = OdakSayisi(g, "BIRIMFIYAT");
    s->indirim1 = OdakSayisi(g, "INDIRIMORANI1");
    s->barkod = OdakMetni(g, "BARKOD");
    return true;
}
} // namespace

Tbakiyesiparisler::Tbakiyesiparisler(Oturum *oturum, qint32 carino, Acilis acilis, QWidget *parent)
    : QDialog(parent), asagi(std::make_unique<TSiparisDipAyrinti>()), m_oturum(oturum), m_carino(carino)
{
    setObjectName(u"bakiyesiparisler"_s);
    setWindowTitle(u"Bakiye Siparişler"_s);

    bakiyesepet = new ClientDataSet(this);
    bakiyesepet->setObjectName(u"bakiyesepet"_s);
    cxGrid2 = new GridView(this);
    cxGrid2->setObjectName(u"cxGrid2"_s);
    SiparisGridiKur(cxGrid2, gorunum, kolonlar, 40);
    cxGrid2->setFilterButtonsVisible(true);
    cxGrid2->setCustomisationEnabled(true);
    cxGrid2->attachDataSet(bakiyesepet);
    // The grid itself is filtered for resizes and its table view for the Delete key.
    cxGrid2->installEventFilter(this);
    cxGrid2->tableView()->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    B1 = PopupMenu1->addAction(u"Bakiyeyi Sil"_s);
    B1->setObjectName(u"B1"_s);
    PopupMenu1->addSeparator()->setObjectName(u"N1"_s);
    B2 = PopupMenu1->addAction(u"Bakiye Değiştir"_s);
    B2->setObjectName(u"B2"_s);
    PopupMenu1->addSeparator()->setObjectName(u"N2"_s);
    F1 = PopupMenu1->addAction(u"Fiyat Değiştir"_s);
    F1->setObjectName(u"F1"_s);
    // Hidden until kolonKurallari sees customer type 2.
    F1->setVisible(false);

    legend = new StatusLegend(this);
    legend->setObjectName(u"Panel3"_s);
    legend->setFixedHeight(27);

    dip = new SiparisDipPaneli(this);
    gifbakiye = new BusyIndicator(dip);
    gifbakiye->setObjectName(u"gifbakiye"_s);
    gifbakiye->setFixedSize(28, 27);
    gifbakiye->hide();
    Button1 = new QPushButton(u"Kapat"_s, dip);
    Button1->setObjectName(u"Button1"_s);
    Button2 = new QPushButton(u"Excel Kaydet"_s, dip);
    Button2->setObjectName(u"Button2"_s);
    for (QPushButton *b : {Button1, Button2}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(36);
        dip->dugmeler->addWidget(b);
    }
    dip->dugmeler->addWidget(gifbakiye, 0, Qt::AlignHCenter);
    dip->dugmeler->addStretch(1);

    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(4, 4, 4, 4);
    duzen->setSpacing(2);
    duzen->addWidget(cxGrid2, 1);
    duzen->addWidget(legend);
    duzen->addWidget(dip);

    // The loader works on the dataset, the grid and the busy indicator; gifbakiye sits in the
    // footer's button row.
    m_yukleyici = new SekmeYukleyici(&oturum->bagc(), bakiyesepet, cxGrid2, gifbakiye, this);
    m_yukleyici->setSirala(true);
    // The list opens the connection once, as the changes do.
    m_yukleyici->setTekDeneme(true);
    // Queued, so mesgul() is checked after the emitting call has returned rather than inside it.
    connect(m_yukleyici, &SekmeYukleyici::bitti, this, &Tbakiyesiparisler::serbestBildir, Qt::QueuedConnection);
    m_dipZamani = new QTimer(this);
    m_dipZamani->setSingleShot(true);
    m_dipZamani->setInterval(120);
    connect(m_dipZamani, &QTimer::timeout, this, &Tbakiyesiparisler::DipAl);

    connect(B1, &QAction::triggered, this, &Tbakiyesiparisler::B1Click);
    connect(B2, &QAction::triggered, this, &Tbakiyesiparisler::B2Click);
    connect(F1, &QAction::triggered, this, &Tbakiyesiparisler::F1Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // Even the export holds a token, so the window is not deleted under the export's own dialogs.
    connect(Button2, &QPushButton::clicked, this, [this] {
        const auto tut = mesgulTut();
        ExcelKaydet(cxGrid2, this);
    });
    connect(cxGrid2, &GridView::contextMenuRequested, this,
            [this](int, const QString &, const QPoint &yer) { PopupMenu1->popup(yer); });
    // Each focus move restarts the timer: moving through ten lines quickly fetches one footer, not
    // ten.
    connect(cxGrid2, &GridView::focusedRowChanged, this, [this] { m_dipZamani->start(); });
    // Enter on a line: "Bakiye Değiştir" (whose question defaults to "Hayır").
    connect(cxGrid2, &GridView::activated, this, [this] { B2Click(); });

    // Runs last, once the grid and F1 exist.
    kolonKurallari(acilis, oturum->sbilgi().FMusteriTipi);
    setFocusProxy(cxGrid2);
}

Tbakiyesiparisler::~Tbakiyesiparisler() = default;

void Tbakiyesiparisler::kolonKurallari(Acilis acilis, int musteriTipi)
{
    // Worked cases. Type 2 opened from the tab shows ILKFIYAT, F1, ELDEKI, ALINANSIPARIS and
    // VERILENSIPARIS. Type 1 opened from previous orders shows only ELDEKI. The desk shows ELDEKI
    // and both order columns for any type. Type 3 outside the desk hides DURUM.
    const bool satici = musteriTipi == 1 || musteriTipi == 2;
    if (musteriTipi == 2) {
        KolonAc(cxGrid2, gorunum + u"ILKFIYAT"_s, true);
        F1->setVisible(true);
    }
    if (satici || acilis == Acilis::Masa)
        KolonAc(cxGrid2, gorunum + u"ELDEKI"_s, true);
    if ((satici && acilis == Acilis::Sekme) || acilis == Acilis::Masa) {
        KolonAc(cxGrid2, gorunum + u"ALINANSIPARIS"_s, true);
        KolonAc(cxGrid2, gorunum + u"VERILENSIPARIS"_s, true);
    }
    if (musteriTipi == 3 && acilis != Acilis::Masa)
        KolonAc(cxGrid2, gorunum + u"DURUM"_s, false);
}

void Tbakiyesiparisler::BakiyeSiparisleriAc(Oturum *oturum, QWidget *sahip)
{
    // The window lives on this stack frame and is sized before the load starts, so rows arrive
    // while exec() blocks; it is destroyed when exec() returns.
    Tbakiyesiparisler w(oturum, oturum->sbilgi().FCARINO, Acilis::Onceki, sahip ? sahip->window() : nullptr);
    w.Goster();
    w.BakiyeAlalim();
    w.exec();
}

void Tbakiyesiparisler::MasadanAc(Oturum *oturum, QWidget *sahip, qint32 carino)
{
    Tbakiyesiparisler w(oturum, carino, Acilis::Masa, sahip ? sahip->window() : nullptr);
    w.setWindowState(Qt::WindowMaximized);
    w.BakiyeAlalim();
    w.exec();
}

void Tbakiyesiparisler::setGomulu(bool gomulu)
{
    m_gomulu = gomulu;
    if (gomulu) {
        // Qt::Widget turns the dialog into a plain child widget, so it lays out inside the tab
        // page instead of opening its own window.
        setWindowFlags(Qt::Widget);
        Button1->hide();
        // The main window shows the status legend under its tabs already.
        legend->hide();
    }
}

void Tbakiyesiparisler::reject()
{
    // Inside the tab Escape has nothing to close.
    if (!m_gomulu)
        QDialog::reject();
}

void Tbakiyesiparisler::Goster()
{
    // E.g. a 1920x1080 screen at the origin gives x 50, y 50, 1820 by 930. Without any screen a
    // 1366x768 area is assumed.
    const QScreen *ekran = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect alan = ekran ? ekran->geometry() : QRect(0, 0, 1366, 768);
    setGeometry(alan.x() + 50, alan.y() + 50, alan.width() - 100, alan.height() - 150);
}

std::unique_ptr<TSonucBilgisi> Tbakiyesiparisler::kopya() const
{
    auto k = m_oturum->kopya();
    // The customer is replaced, so a change made from the desk goes out for the listed customer
    // and not for the session's own.
    k->FCARINO = m_carino;
    return k;
}

bool Tbakiyesiparisler::yukleniyor() const
{
    return m_yukleyici->yukleniyor();
}

bool Tbakiyesiparisler::mesgul() const
{
    return m_tutulan > 0 || m_yukleyici->yukleniyor();
}

// The shared_ptr owns a null pointer with a custom deleter. The deleter still runs when the last
// copy goes, lowering the count and possibly emitting Serbest. Copies captured in server handlers
// keep the count up until those handlers are dropped. The QPointer skips the update if the window
// is already gone.
std::shared_ptr<void> Tbakiyesiparisler::mesgulTut()
{
    ++m_tutulan;
    return std::shared_ptr<void>(nullptr, [ben = QPointer<Tbakiyesiparisler>(this)](void *) {
        if (ben) {
            --ben->m_tutulan;
            ben->serbestBildir();
        }
    });
}

void Tbakiyesiparisler::serbestBildir()
{
    if (!mesgul())
        Q_EMIT Serbest();
}

void Tbakiyesiparisler::BakiyeAlalim()
{
    const qint32 carino = m_carino;
    // Read before the load starts, while the grid still shows the old rows.
    const qint32 odak = qint32(OdakSayisi(cxGrid2, "STOKHAR_NO"));
    // An export while loading would write the detached, empty grid.
    Button2->setEnabled(false);
    m_yukleyici->baslat([carino](TServerMethods1Client &c) { return c.BakiyelerVer2(carino); },
                        [this, odak](bool basarisiz) {
                            // Re-enabled only if no follow-up load is still pending.
                            Button2->setEnabled(!m_yukleyici->yukleniyor());
                            // The resize handler leaves the columns alone while the grid loads.
                            cxGrid2Resize();
                            // The line focused before a change stays focused when it is still listed.
                            const int alan = bakiyesepet->isActive() ? bakiyesepet->fieldIndex(u"STOKHAR_NO"_s) : -1;
                            // Every matching row is focused in turn, so with duplicates the last
                            // match ends up focused. With no match, or no earlier focus (0), the
                            // loader's own focus stays.
                            if (odak > 0 && alan >= 0)
                                for (int r = 0; r < bakiyesepet->rowCount(); ++r)
                                    if (qint32(bakiyesepet->doubleValue(r, alan)) == odak)
                                        cxGrid2->setFocusedRow(r);
                            BakiyeToplamYaz();
                            Q_EMIT Yuklendi(basarisiz);
                        });
}

void Tbakiyesiparisler::BakiyeToplamYaz()
{
    // The totals are computed over all loaded rows. The footer is then fetched at once, not
    // through the timer.
    dip->ToplamYaz(ToplamHesapla(*bakiyesepet));
    DipAl();
}

void Tbakiyesiparisler::DipAl()
{
    // Stops a pending timeout so a focus move just before this call does not fetch the same footer
    // again.
    m_dipZamani->stop();
    const qint32 idno = qint32(OdakSayisi(cxGrid2, "IDNO"));
    // Each call takes a new generation number. If focus goes to line A (generation 5) and then to
    // B (generation 6), A's late answer carries 5, which no longer matches 6, and is dropped.
    const int nesil = ++m_dipNesli;
    if (idno <= 0) {
        // No line focused: the footer is cleared. The increment above also voids any fetch still
        // running.
        asagi = std::make_unique<TSiparisDipAyrinti>();
        dip->DipTemizle();
        return;
    }
    SunucuIsiAyari ayar;
    ayar.tekDeneme = true;
    const qint32 carino = m_carino;
    SunucuIsi(
        *m_oturum, this, nullptr,
        [carino, idno](TServerMethods1Client &c) {
            auto kopya = std::make_shared<TSiparisDipAyrinti>();
            // The server's footer is copied into a fresh object inside the call, so the handler
            // gets an object of its own. A null answer yields an empty footer.
            if (const TSiparisDipAyrinti *d = c.SiparisAytintisiDip(carino, idno))
                kopya->Kopyala(*d);
            return kopya;
        },
        [this, nesil](std::shared_ptr<TSiparisDipAyrinti> d) {
            if (nesil != m_dipNesli)
                return;
            asagi->Kopyala(*d);
            dip->DipYaz(*asagi, false);
        },
        ayar);
}

void Tbakiyesiparisler::B1Click()
{
    // The token is taken before the question, so the window stays alive while the question is
    // shown.
    const auto tut = mesgulTut();
    BakiyeSatiri s;
    if (!odakSatiri(cxGrid2, &s))
        return;
    if (MesajGoster(u"Sipariş Bakiyesini Silmek İstiyor musunuz ?"_s, MsgKind::Confirmation,
                    MsgButton::Yes | MsgButton::No, 0, MsgButton::No)
        != MsgButton::Yes)
        return;
    SunucuIsiAyari ayar;
    ayar.tekDeneme = true;
    SunucuIsi(
        *m_oturum, this, this,
        [k = std::shared_ptr<TSonucBilgisi>(kopya()), s](TServerMethods1Client &c) {
            // A delete sends the line's ordered quantity and current balance as they stand.
            return c.BakiyeDuzenle(OturumKopyasi(*k), s.stokno, s.sirano, s.siparissirano, s.miktar, s.kalan, s.barkod);
        },
        [this, tut](qint32) { BakiyeAlalim(); }, ayar);
}

void Tbakiyesiparisler::B2Click()
{
    const auto tut = mesgulTut();
    BakiyeSatiri s;
    if (!odakSatiri(cxGrid2, &s))
        return;
    // "Hayır" by default: two presses of Enter do not overwrite a balance.
    if (MesajGoster(u"Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?"_s, MsgKind::Confirmation,
                    MsgButton::Yes | MsgButton::No, 0, MsgButton::No)
        != MsgButton::Yes)
        return;
    Tbakiyedegistir d(this);
    d.barkod->setText(s.barkod);
    d.adi->setText(OdakMetni(cxGrid2, "ACIKLAMA"));
    d.finishkod->setText(OdakMetni(cxGrid2, "FINISHKOD"));
    d.marka->setText(OdakMetni(cxGrid2, "MARKA"));
    d.model->setText(OdakMetni(cxGrid2, "MODEL"));
    d.alinansiparis->setText(formatGeneral(s.miktar));
    d.teslimedilen->setText(formatGeneral(OdakSayisi(cxGrid2, "TESLIMEDILEN")));
    d.eskibakiye->setText(formatGeneral(s.kalan));
    // The stock in hand is the wholesaler's figure: salespeople only.
    const int tip = m_oturum->sbilgi().FMusteriTipi;
    // Customer types 1 and 2 see the stock in hand; for any other type the field is left empty and
    // hidden with its caption.
    const bool elimizde = tip == 1 || tip == 2;
    d.elimizde->setText(elimizde ? formatGeneral(OdakSayisi(cxGrid2, "ELDEKI")) : QString());
    d.elimizde->setVisible(elimizde);
    d.elimizdeBaslik->setVisible(elimizde);
    d.setEskiBakiye(s.kalan);
    if (d.exec() != QDialog::Accepted)
        return;
    const double yeni = d.adet->value();
    SunucuIsiAyari ayar;
    ayar.tekDeneme = true;
    // On failure the list reloads too, so it shows what the server holds. The captured token keeps
    // the window busy until that handler is dropped.
    ayar.hatali = [this, tut] { BakiyeAlalim(); };
    SunucuIsi(
        *m_oturum, this, this,
        [k = std::shared_ptr<TSonucBilgisi>(kopya()), s, yeni](TServerMethods1Client &c) {
            // The new balance is sent in both quantity arguments.
            return c.BakiyeDegistir(OturumKopyasi(*k), s.stokno, s.sirano, s.siparissirano, yeni, yeni, s.barkod);
        },
        // The server answers 0 when it changed nothing (the line closed or out of reach meanwhile):
        // no success message then.
        [this, tut](qint32 sonuc) {
            BakiyeAlalim();
            if (sonuc == 1)
                MesajGoster(u"Bakiye Değiştirildi !"_s, MsgKind::Information, MsgButton::Ok);
            else
                MesajGoster(u"Bakiye Değiştirilemedi !"_s, MsgKind::Warning, MsgButton::Ok);
        },
        ayar);
}

void Tbakiyesiparisler::F1Click()
{
    const auto tut = mesgulTut();
    BakiyeSatiri s;
    if (!odakSatiri(cxGrid2, &s))
        return;
    Tfiyatdegistir d(this);
    d.setDegerler(s.birimfiyat, s.indirim1);
    // A dialog closed with OK but failing gecerli() sends nothing.
    if (d.exec() != QDialog::Accepted || !d.gecerli())
        return;
    const double fiyat = d._fiyat->value();
    const double ind = d._iskonto->value();
    SunucuIsiAyari ayar;
    ayar.tekDeneme = true;
    ayar.hatali = [this, tut] { BakiyeAlalim(); };
    SunucuIsi(
        *m_oturum, this, this,
        [k = std::shared_ptr<TSonucBilgisi>(kopya()), s, fiyat, ind](TServerMethods1Client &c) {
            // Stock number 0 is sent, and the ordered quantity goes in both quantity arguments.
            return c.BakiyeFiyatDegistir(OturumKopyasi(*k), 0, s.sirano, s.siparissirano, s.miktar, s.miktar, s.barkod,
                                         fiyat, ind);
        },
        // 0: nothing changed (not the senior salesperson, or the line out of reach).
        [this, tut](qint32 sonuc) {
            BakiyeAlalim();
            if (sonuc == 1)
                MesajGoster(u"Fiyat Değiştirildi !"_s, MsgKind::Information, MsgButton::Ok);
            else
                MesajGoster(u"Fiyat Değiştirilemedi !"_s, MsgKind::Warning, MsgButton::Ok);
        },
        ayar);
}

void Tbakiyesiparisler::cxGrid2Resize()
{
    // The grid is disabled while it loads, so columns are not fitted to a detached, empty grid.
    if (!cxGrid2->isEnabled())
        return;
    const QScreen *ekran = screen();
    // Screens wider than 1152 pixels spread the columns over the grid's width. Narrower screens,
    // or no screen at all, fit the columns to their content instead.
    if (ekran && ekran->geometry().width() > 1152) {
        KolonlariDagit(cxGrid2, cxGrid2->width());
    } else {
        cxGrid2->beginUpdate();
        cxGrid2->bestFit();
        cxGrid2->endUpdate();
    }
}

bool Tbakiyesiparisler::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxGrid2 && event->type() == QEvent::Resize)
        cxGrid2Resize();
    if (watched == cxGrid2->tableView() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // Delete goes through the same confirmation as "Bakiyeyi Sil", and the key is consumed.
        B1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
