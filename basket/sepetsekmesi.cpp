/*
 * The basket tab: a read-only grid over the shared basket dataset m_sepet, a bar with select-all,
 * clear-all and the overdue-balance warning, and a panel with delivery and cargo options, the
 * cargo firm, the order note, totals and the Gönder and Excel buttons. A program-made show clears
 * and refetches the warning, reloads the basket through SekmeYukleyici and, if that worked, fills
 * the option lists. Each reload rewrites title and totals from m_sepet. Line edits go through
 * SepetSatiriIslemi, deletions and selection flags through server jobs; m_uyariNesli and
 * m_kargoNesli let only the newest reply write.
 */
#include "basket/sepetsekmesi.h"

#include "basket/secenekgrubu.h"
#include "basket/sepetkolonlari.h"
#include "basket/sepettoplam.h"
#include "catalogue/stokayarintiislem.h"
#include "core/await.h"
#include "core/baglantiac.h"
#include "core/mesajgoster.h"
#include "core/oturum.h"
#include "core/sekmeyukleyici.h"
#include "core/sunucuisi.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"
#include "platform/grid/columnwidths.h"
#include "platform/grid/gridexport.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/iconassets.h"
#include "remote/baglantiu.h"
#include "remote/servermethods1client.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The option buttons of a group in the order they were added.
QList<QRadioButton *> secenekler(const SecenekGrubu *g)
{
    // Ekle makes each option a direct child of the group and Temizle deletes the old ones, so this
    // list holds the current options only, in the order they were created.
    return g->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
}

// Tab reaches a group at its chosen option (the first while none is); the arrow keys move on.
void tabDuraginiKur(const SecenekGrubu *g)
{
    const QList<QRadioButton *> l = secenekler(g);
    const int durak = qMax(g->ItemIndex(), 0);
    for (int i = 0; i < l.size(); ++i)
        l[i]->setFocusPolicy(i == durak ? Qt::StrongFocus : Qt::ClickFocus);
}

QLabel *toplamEtiketi(const QString &ad, QWidget *parent, bool kalin)
{
    auto *l = new QLabel(parent);
    l->setObjectName(ad);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The fixed minimum width keeps the five amounts right-aligned in one column.
    l->setMinimumWidth(110);
    if (kalin) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}
} // namespace

SepetSekmesi::SepetSekmesi(Oturum *oturum, ClientDataSet *sepet, ClientDataSet *kargo, QWidget *parent)
    : QWidget(parent), m_oturum(oturum), m_sepet(sepet), m_kargo(kargo)
{
    setObjectName(u"ssepet"_s);
    initIconAssets();

    cxGrid2 = new GridView(this);
    cxGrid2->setObjectName(u"cxGrid2"_s);
    cxGrid2->setReadOnly(true);
    cxGrid2->setRowSelect(true);
    cxGrid2->setIncrementalSearch(true);
    cxGrid2->setRowHeight(60);
    cxGrid2->setHeaderHeight(40);
    cxGrid2->setFilterButtonsVisible(true);
    cxGrid2->setCustomisationEnabled(true);
    cxGrid2->setColumns(SepetKolonlari());
    cxGrid2->setFooterVisible(true);
    cxGrid2->setFooterSummaries(SepetDipToplamlari());
    // The filter is on both: resizes arrive on the grid, key presses on its inner table view.
    cxGrid2->installEventFilter(this);
    cxGrid2->tableView()->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    Deitir1 = PopupMenu1->addAction(u"Satır Değiştir"_s);
    Deitir1->setObjectName(u"Deitir1"_s);
    PopupMenu1->addSeparator();
    SatrSil1 = PopupMenu1->addAction(u"Satır Sil"_s);
    SatrSil1->setObjectName(u"SatrSil1"_s);
    PopupMenu1->addSeparator();
    HepsiniSil1 = PopupMenu1->addAction(u"Hepsini Sil"_s);
    HepsiniSil1->setObjectName(u"HepsiniSil1"_s);

    // Selection bar under the grid.
    panelsec = new QWidget(this);
    panelsec->setObjectName(u"panelsec"_s);
    Button4 = new QPushButton(u"Hepsini Seç"_s, panelsec);
    Button4->setObjectName(u"Button4"_s);
    Button5 = new QPushButton(u"Seçimleri Kaldır"_s, panelsec);
    Button5->setObjectName(u"Button5"_s);
    lbluyarbakiye = new QLabel(panelsec);
    lbluyarbakiye->setObjectName(u"lbluyarbakiye"_s);
    lbluyarbakiye->setTextFormat(Qt::PlainText);
    QFont uyariYazisi = lbluyarbakiye->font();
    uyariYazisi.setPixelSize(16);
    uyariYazisi.setBold(true);
    lbluyarbakiye->setFont(uyariYazisi);
    QPalette kirmizi = lbluyarbakiye->palette();
    kirmizi.setColor(QPalette::WindowText, Qt::red);
    lbluyarbakiye->setPalette(kirmizi);
    auto *secDuzen = new QHBoxLayout(panelsec);
    secDuzen->setContentsMargins(4, 2, 4, 2);
    secDuzen->addWidget(Button4);
    secDuzen->addWidget(Button5);
    secDuzen->addSpacing(20);
    secDuzen->addWidget(lbluyarbakiye, 1);

    // Bottom panel: delivery, cargo, note with totals, buttons.
    Panel4 = new QWidget(this);
    Panel4->setObjectName(u"Panel4"_s);
    teslimbox = new SecenekGrubu(u"Teslim Durumu"_s, Panel4);
    teslimbox->setObjectName(u"teslimbox"_s);
    boxkargo = new SecenekGrubu(u"Kargo Türleri"_s, Panel4);
    boxkargo->setObjectName(u"boxkargo"_s);

    auto *kargoKutusu = new QGroupBox(u"Kargo"_s, Panel4);
    kargoKutusu->setObjectName(u"GroupBox1"_s);
    kargocombo = new QComboBox(kargoKutusu);
    kargocombo->setObjectName(u"kargocombo"_s);
    kargocombo->setMinimumWidth(180);
    uyarikargo = new QLabel(kargoKutusu);
    uyarikargo->setObjectName(u"uyarikargo"_s);
    uyarikargo->setWordWrap(true);
    uyarikargo->setTextFormat(Qt::PlainText);
    auto *kargoDuzen = new QVBoxLayout(kargoKutusu);
    kargoDuzen->addWidget(kargocombo);
    kargoDuzen->addWidget(uyarikargo, 1);

    auto *mesajKutusu = new QGroupBox(u"Mesaj"_s, Panel4);
    mesajKutusu->setObjectName(u"GroupBox2"_s);
    aciklamagir = new QPlainTextEdit(mesajKutusu);
    aciklamagir->setObjectName(u"aciklamagir"_s);
    // Enter makes a new line in the note; Tab goes on to the next control.
    aciklamagir->setTabChangesFocus(true);
    Panel6 = new QWidget(mesajKutusu);
    Panel6->setObjectName(u"Panel6"_s);
    auto *toplamDuzen = new QGridLayout(Panel6);
    toplamDuzen->setContentsMargins(4, 0, 4, 0);
    toplamDuzen->setVerticalSpacing(1);
    aratoplaml = toplamEtiketi(u"aratoplaml"_s, Panel6, false);
    indiriml = toplamEtiketi(u"indiriml"_s, Panel6, false);
    nettutarl = toplamEtiketi(u"nettutarl"_s, Panel6, false);
    vergil = toplamEtiketi(u"vergil"_s, Panel6, false);
    geneltoplaml = toplamEtiketi(u"geneltoplaml"_s, Panel6, true);
    // The rows run total, discount, subtotal, tax, grand total; the grand total's caption takes
    // its bold font.
    const QList<QPair<QString, QLabel *>> toplamlar{{u"Toplam:"_s, aratoplaml},
                                                    {u"İndirim Toplam:"_s, indiriml},
                                                    {u"Ara Toplam:"_s, nettutarl},
                                                    {u"Vergi:"_s, vergil},
                                                    {u"Genel Toplam:"_s, geneltoplaml}};
    for (int i = 0; i < toplamlar.size(); ++i) {
        auto *baslikEtiketi = new QLabel(toplamlar[i].first, Panel6);
        if (toplamlar[i].second == geneltoplaml)
            baslikEtiketi->setFont(geneltoplaml->font());
        toplamDuzen->addWidget(baslikEtiketi, i, 0);
        toplamDuzen->addWidget(toplamlar[i].second, i, 1);
    }
    auto *mesajDuzen = new QHBoxLayout(mesajKutusu);
    mesajDuzen->addWidget(aciklamagir, 1);
    mesajDuzen->addWidget(Panel6);

    Button1 = new QPushButton(u"Gönder"_s, Panel4);
    Button1->setObjectName(u"Button1"_s);
    Button1->setDefault(true);
    Button1->setMinimumHeight(40);
    Button2 = new QPushButton(u"Excel Kaydet"_s, Panel4);
    Button2->setObjectName(u"Button2"_s);
    Button2->setMinimumHeight(40);
    auto *tuslar = new QVBoxLayout;
    tuslar->addWidget(Button1);
    tuslar->addWidget(Button2);
    tuslar->addStretch();

    auto *altDuzen = new QHBoxLayout(Panel4);
    altDuzen->setContentsMargins(4, 4, 4, 4);
    altDuzen->addWidget(teslimbox);
    altDuzen->addWidget(boxkargo);
    altDuzen->addWidget(kargoKutusu);
    altDuzen->addWidget(mesajKutusu, 1);
    altDuzen->addLayout(tuslar);
    // The bottom panel keeps a fixed height; the grid takes all the remaining space.
    Panel4->setFixedHeight(170);

    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(0, 0, 0, 0);
    duzen->setSpacing(0);
    duzen->addWidget(cxGrid2, 1);
    duzen->addWidget(panelsec);
    duzen->addWidget(Panel4);

    cxGrid2->attachDataSet(m_sepet);
    // The loader reads the basket over the session's main connection into m_sepet, shown in
    // cxGrid2; its Bosaltildi signal also leads to SepetGoster, so title and totals follow.
    m_yukleyici = new SekmeYukleyici(&oturum->bagc(), m_sepet, cxGrid2, nullptr, this);
    m_yukleyici->setSirala(true);
    m_yukleyici->setCariyeBagli(oturum);
    connect(m_yukleyici, &SekmeYukleyici::Bosaltildi, this, &SepetSekmesi::SepetGoster);
    satirIslemi = new SepetSatiriIslemi(oturum, sepet, this);
    // A changed line makes a full reload; when the line operation reports a reload of its own,
    // only title and totals are rewritten.
    connect(satirIslemi, &SepetSatiriIslemi::SepetDegisti, this, [this] { SepetYukle(); });
    connect(satirIslemi, &SepetSatiriIslemi::SepetYuklendi, this, &SepetSekmesi::SepetGoster);

    connect(Button4, &QPushButton::clicked, this, &SepetSekmesi::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &SepetSekmesi::Button5Click);
    connect(Button1, &QPushButton::clicked, this, &SepetSekmesi::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &SepetSekmesi::Button2Click);
    connect(Deitir1, &QAction::triggered, this, &SepetSekmesi::Deitir1Click);
    connect(SatrSil1, &QAction::triggered, this, &SepetSekmesi::SatrSil1Click);
    connect(HepsiniSil1, &QAction::triggered, this, &SepetSekmesi::HepsiniSil1Click);
    connect(boxkargo, &SecenekGrubu::Tiklandi, this, &SepetSekmesi::boxkargoClick);
    for (const SecenekGrubu *g : {teslimbox, boxkargo})
        connect(g, &SecenekGrubu::Tiklandi, this, [g] { tabDuraginiKur(g); });
    // Rebuilding the list is done under a signal blocker, so this only fires for the user's
    // choices; kargoFirmalariniYaz calls kargocomboChange itself.
    connect(kargocombo, &QComboBox::currentIndexChanged, this, &SepetSekmesi::kargocomboChange);
    connect(cxGrid2, &GridView::doubleClicked, this, [this] { Deitir1Click(); });
    connect(cxGrid2, &GridView::contextMenuRequested, this,
            [this](int, const QString &, const QPoint &yer) { PopupMenu1->popup(yer); });

    // Before any load the dataset may be inactive; the totals then come from a default
    // SepetToplamlari.
    SepetToplamYaz();
}

SepetSekmesi::~SepetSekmesi() = default;

QString SepetSekmesi::baslik()
{
    return u"Sepet"_s;
}

void SepetSekmesi::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, such as restoring a minimized window;
    // only a show made by the program, such as switching to this tab, reloads.
    if (!e->spontaneous())
        ssepetShow();
}

void SepetSekmesi::ssepetShow()
{
    lbluyarbakiye->clear();
    CariBakiyeUyariBak();
    // One message when the server cannot be reached: the lists follow a reload that worked.
    SepetYukle([this](bool basarisiz) {
        if (!basarisiz)
            TeslimKargoDoldur();
    });
}

bool SepetSekmesi::yukleniyor() const
{
    return m_yukleyici->yukleniyor();
}

void SepetSekmesi::SepetYukle(std::function<void(bool basarisiz)> sonra)
{
    const qint32 carino = m_oturum->sbilgi().FCARINO;
    // Shared by the two callbacks: the result callback records whether the load failed, and the
    // one run at the end passes that on to sonra.
    auto basarisiz = std::make_shared<bool>(false);
    m_yukleyici->baslat([carino](TServerMethods1Client &istemci) { return istemci.SepetVer2(carino); },
                        [this, basarisiz](bool b) {
                            *basarisiz = b;
                            if (!b)
                                SepetGoster();
                        },
                        [this, basarisiz, sonra = std::move(sonra)] {
                            if (sonra)
                                sonra(*basarisiz);
                            // IslemBitti is held back while the loader still reports a load in
                            // progress.
                            if (!yukleniyor())
                                Q_EMIT IslemBitti();
                        });
}

void SepetSekmesi::SepetGoster()
{
    // E.g. three rows give the title "3=Sepet"; an inactive dataset gives "0=Sepet".
    Q_EMIT BaslikDegisti(QString::number(m_sepet->isActive() ? m_sepet->rowCount() : 0) + u"=Sepet"_s);
    SepetToplamYaz();
}

void SepetSekmesi::SepetToplamYaz()
{
    cxGrid2->beginUpdate();
    // Totals are computed from the dataset and formatted by SepetToplamBicimle; the grid's updates
    // are suspended around the label writes.
    const SepetToplamlari t = m_sepet->isActive() ? SepetToplamHesapla(*m_sepet) : SepetToplamlari{};
    const SepetToplamMetinleri m = SepetToplamBicimle(t);
    aratoplaml->setText(m.aratoplaml);
    indiriml->setText(m.indiriml);
    vergil->setText(m.vergil);
    nettutarl->setText(m.nettutarl);
    geneltoplaml->setText(m.geneltoplaml);
    cxGrid2->endUpdate();
}

// Sends one line's flag; the caller has already updated the dataset and totals, so success needs
// nothing more.
void SepetSekmesi::SecimKaydet(int sirano, int secim)
{
    // The page waits, so an order cannot be sent before the server has the flag.
    SunucuIsi(
        *m_oturum, this, this, [sirano, secim](TServerMethods1Client &c) { c.SepetSecimGuncelle(sirano, secim); },
        [] {});
}

// Sets SEC to secim on every row, collects each row's SIRANO, rewrites the totals, then sends all
// flags in one server job; e.g. three rows give three SepetSecimGuncelle calls.
void SepetSekmesi::hepsiniIsaretle(int secim)
{
    ClientDataSet *sepet = m_sepet;
    const int sec = sepet->isActive() ? sepet->fieldIndex(u"SEC"_s) : -1;
    const int siraAlani = sepet->isActive() ? sepet->fieldIndex(u"SIRANO"_s) : -1;
    QList<qint32> siralar;
    if (sec >= 0 && siraAlani >= 0) {
        // Every flag is set here first; the server is told afterwards, line by line on one
        // connection. When it cannot be reached the flags stay local until the next reload.
        for (int r = 0; r < sepet->rowCount(); ++r) {
            sepet->setValue(r, sec, secim);
            siralar << static_cast<qint32>(sepet->doubleValue(r, siraAlani));
        }
    }
    SepetToplamYaz();
    auto bitti = [this] {
        Q_EMIT AramaKutusunaDon();
        Q_EMIT IslemBitti();
    };
    // With no rows, or no SEC or SIRANO field, there is nothing to send and the tab finishes at
    // once.
    if (siralar.isEmpty()) {
        bitti();
        return;
    }
    SunucuIsiAyari ayar;
    // Failure runs the same ending as success, so focus returns to the search box and IslemBitti
    // is emitted in every case.
    ayar.baglanamadi = bitti;
    ayar.hatali = bitti;
    SunucuIsi(
        *m_oturum, this, this,
        [siralar, secim](TServerMethods1Client &c) {
            for (qint32 sirano : siralar)
                c.SepetSecimGuncelle(sirano, secim);
        },
        bitti, ayar);
}

void SepetSekmesi::Button4Click()
{
    hepsiniIsaretle(1);
}

void SepetSekmesi::Button5Click()
{
    hepsiniIsaretle(0);
}

// Reads SIRANO from the dataset row numbered like the grid's focused row and moves the dataset's
// current record there with locate, so recNo() in the callers points at it. Returns false when
// nothing is focused, the dataset is inactive, the row is past its end or SIRANO is missing.
bool SepetSekmesi::odaklanilanSatiraGit(int *sirano)
{
    const int satir = cxGrid2->focusedRow();
    ClientDataSet *sepet = m_sepet;
    if (satir < 0 || !sepet->isActive() || satir >= sepet->rowCount())
        return false;
    const int alan = sepet->fieldIndex(u"SIRANO"_s);
    if (alan < 0)
        return false;
    *sirano = static_cast<int>(sepet->doubleValue(satir, alan));
    sepet->locate(u"SIRANO"_s, *sirano);
    return true;
}

void SepetSekmesi::Deitir1Click()
{
    int sirano = 0;
    if (!odaklanilanSatiraGit(&sirano))
        return;
    const QString kolon = cxGrid2->focusedColumn();
    // Only the column captioned "Seç" toggles the flag; any other column opens the line for
    // editing.
    if (cxGrid2->column(kolon).effectiveCaption() != u"Seç"_s) {
        satirIslemi->SepetSatiriDegistir(sirano);
        return;
    }
    secimiDegistir(sirano);
}

void SepetSekmesi::secimiDegistir(int sirano)
{
    ClientDataSet *sepet = m_sepet;
    const int sec = sepet->fieldIndex(u"SEC"_s);
    const int satir = sepet->recNo();
    if (sec < 0 || satir < 0)
        return;
    // A null flag counts as selected: 0 gives 1, 1 gives 0, and null gives 0.
    const bool seciliDegil = !sepet->isNull(satir, sec) && sepet->doubleValue(satir, sec) == 0;
    const int yeni = seciliDegil ? 1 : 0;
    sepet->setValue(satir, sec, yeni);
    SecimKaydet(sirano, yeni);
    SepetToplamYaz();
}

void SepetSekmesi::SatrSil1Click()
{
    int sirano = 0;
    if (!odaklanilanSatiraGit(&sirano))
        return;
    if (MesajGoster(u"Satırı silmek istiyor musunuz "_s, MsgKind::Confirmation, MsgButton::Yes | MsgButton::No, 0,
                    MsgButton::No)
        != MsgButton::Yes)
        return;
    const ClientDataSet *sepet = m_sepet;
    const int r = sepet->recNo();
    auto metin = [&](const QString &alan) {
        const int f = sepet->fieldIndex(alan);
        return f < 0 || r < 0 ? QString() : sepet->textValue(r, f);
    };
    // The deletion is sent with a description made of barcode and stock name joined by a dash; a
    // missing field or record leaves its part empty.
    const QString aciklama = metin(u"BARKOD"_s) + u"-"_s + metin(u"STOKADI"_s);
    SunucuIsi(
        *m_oturum, this, this,
        [kopya = std::shared_ptr<TSonucBilgisi>(m_oturum->kopya()), sirano, aciklama](TServerMethods1Client &c) {
            c.SepetSatirSil(OturumKopyasi(*kopya), sirano, aciklama);
        },
        [this] {
            // The message is shown after the reload ends, whether or not it worked.
            SepetYukle([](bool) {
                MesajGoster(u"Satır silindi !"_s, MsgKind::Information, MsgButton::Ok, 0, MsgButton::Ok);
            });
        });
}

void SepetSekmesi::HepsiniSil1Click()
{
    // An empty basket asks nothing and sends nothing.
    if (!DoluMu(m_sepet))
        return;
    if (MesajGoster(u"Tüm Sepeti Silmek İstiyor musunuz "_s, MsgKind::Confirmation,
                    MsgButton::Yes | MsgButton::No, 0, MsgButton::No)
        != MsgButton::Yes)
        return;
    SunucuIsi(
        *m_oturum, this, this,
        [kopya = std::shared_ptr<TSonucBilgisi>(m_oturum->kopya())](TServerMethods1Client &c) {
            c.SepetHepsiniSil(OturumKopyasi(*kopya));
        },
        [this] {
            // The message comes first; the reload starts after it is closed.
            MesajGoster(u"Sepet Silindi !"_s, MsgKind::Information, MsgButton::Ok);
            SepetYukle();
        });
}

void SepetSekmesi::sekmeSirasiniKur()
{
    // The options are made after the rest of the page; Tab still goes through it in its order.
    QList<QWidget *> sira{Button4, Button5};
    for (const SecenekGrubu *g : {teslimbox, boxkargo}) {
        tabDuraginiKur(g);
        for (QRadioButton *b : secenekler(g))
            sira << b;
    }
    sira << kargocombo << aciklamagir << Button1 << Button2;
    // Chains neighbours: Button4 to Button5, Button5 to the first delivery option, and so on to
    // Button2.
    for (int i = 1; i < sira.size(); ++i)
        QWidget::setTabOrder(sira[i - 1], sira[i]);
}

void SepetSekmesi::CariBakiyeUyariBak()
{
    // No message and no waiting: the label is written back only by the newest fetch.
    struct Uyari {
        std::unique_ptr<DSConnection> baglanti;
        QString metin;
    };
    auto u = std::make_shared<Uyari>();
    // The fetch gets a connection of its own, opened inside the Async job and closed by
    // BaglantiKapatici when that job ends; the shared Uyari outlives both lambdas.
    u->baglanti = m_oturum->baglanti();
    const qint32 carino = m_oturum->sbilgi().FCARINO;
    const int nesil = ++m_uyariNesli;
    Async([u, carino] {
        if (!BaglantiAc(*u->baglanti, false))
            return;
        BaglantiKapatici kapat(u->baglanti.get());
        try {
            TServerMethods1Client istemci(u->baglanti.get());
            u->metin = istemci.CariVadeGunGecmismiBul(carino);
        } catch (const std::exception &) {
            // A failed call leaves the text empty, which clears the label when it is written back.
            u->metin.clear();
        }
    })->Await([u, nesil, ben = QPointer<SepetSekmesi>(this)] {
        // QPointer covers a tab destroyed before the reply; two shows give nesil 1 and 2, and the
        // reply of 1 is dropped.
        if (!ben || ben->m_uyariNesli != nesil)
            return;
        ben->lbluyarbakiye->setText(u->metin);
        Q_EMIT ben->UyariGeldi();
    });
}

void SepetSekmesi::Button2Click()
{
    ExcelKaydet(cxGrid2, this);
}

void SepetSekmesi::cxGrid2Resize()
{
    // A disabled grid keeps its column widths.
    if (!cxGrid2->isEnabled())
        return;
    const QScreen *ekran = screen();
    // On screens wider than 1152 pixels the columns are spread over the grid's width; on narrower
    // ones bestFit sizes them instead.
    if (ekran && ekran->geometry().width() > 1152) {
        KolonlariDagit(cxGrid2, cxGrid2->width());
    } else {
        cxGrid2->beginUpdate();
        cxGrid2->bestFit();
        cxGrid2->endUpdate();
    }
}

bool SepetSekmesi::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxGrid2 && event->type() == QEvent::Resize)
        cxGrid2Resize();
    if (watched == cxGrid2->tableView() && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // Space on a line toggles "Seç", as a double-click on its cell does.
        if (k->key() == Qt::Key_Space && !(k->modifiers() & ~Qt::KeypadModifier)) {
            // Only plain Space or keypad Space is taken, so Shift+Space and other combinations
            // reach the table view.
            int sirano = 0;
            if (odaklanilanSatiraGit(&sirano))
                secimiDegistir(sirano);
            // Space is consumed even with no focused row, so the table view never handles it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SepetSekmesi::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // A focused button of the tab is pressed by Enter; otherwise "Gönder", the default button,
        // takes the Enter that no control of the tab used.
        auto *dugme = qobject_cast<QPushButton *>(QApplication::focusWidget());
        // Only push buttons inside this tab other than Gönder are pressed this way; a disabled one
        // still takes the Enter without acting.
        if (dugme && dugme != Button1 && isAncestorOf(dugme)) {
            if (dugme->isEnabled())
                dugme->click();
            return;
        }
        // When Gönder is disabled, Enter goes on to the base class.
        if (Button1->isEnabled()) {
            Button1Click();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}
