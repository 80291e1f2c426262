/*
 * Shows one order's lines in a grid above a footer panel that holds totals, notes and three
 * buttons. The columns come from the kolonlar table through SiparisGridiKur. The dialog loads
 * nothing itself: the opener fills sepet, asagi and idno, and SepetHesapla, DipYaz and Goster are
 * public for it to call. Resizes of the grid widget spread the column widths through
 * KolonlariDagit. "Tekrar Sipariş Ver" only emits TekrarSiparisIstendi with idno, leaving the
 * reorder to whoever listens.
 */
#include "account/ayrintisiparis.h"

#include "account/siparisdipi.h"
#include "account/siparisgridi.h"
#include "remote/toplamkurali.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/columnwidths.h"
#include "platform/grid/gridexport.h"
#include "platform/grid/gridview.h"
#include "remote/baglantiu.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString gorunum = u"cxGridDBTableView1"_s;

const SiparisKolonu kolonlar[] = {
    {"VERILISTARIHI", "Sipariş Tarihi", true, 1, false},
    {"BARKOD", "Barkod", true, 2, false},
    {"FINISHKOD", "FinishKod", true, 2, false},
    {"OEMNO", "OEMNo", true, 2, false},
    {"STOKADI", "Stok Açıklama", true, 3, false},
    {"MIKTAR", "Miktar", true, 1, false},
    {"BIRIMFIYAT", "Birim Fiyat", true, 1, false},
    {"TUTAR", "Tutar", true, 1, false},
    {"INDIRIMYAZI", "İn.Oranı%", true, 2, false},
    {"NETBIRIMFIYAT", "Net Fiyat", true, 1, false},
    {"KDV", nullptr, true, 1, false},
    {"VERGITUTARI", "Vergi Tutarı", true, 1, false},
    {"NETTUTAR", "Net Tutar", true, 1, false},
    {"VEREN", "Veren", true, 1, false},
    {"TESLIMEDILEN", "Teslim Edilen", true, 1, false},
    {"KALAN", "Kalan Bakiye", true, 1, false},
    {"SIRANO", nullptr, false, 1, false},
    {"SIPARISNO", "Sipariş No", false, 1, false},
    {"CARINO", nullptr, false, 1, false},
    {"TARIH", "Tarih", false, 1, false},
    {"AKTAR", nullptr, false, 1, false},
    {"STOKNO", nullptr, false, 1, false},
    {"INDIRIMORANI1", "İn.Oranı%", false, 1, false},
    {"INDIRIMORANI2", nullptr, false, 1, false},
    {"INDIRIMORANI3", nullptr, false, 1, false},
    {"INDIRIMORANI4", nullptr, false, 1, false},
    {"INDIRIMTUTAR", "İndirim Tutar", false, 1, false},
    {"KUR", "Kur", false, 1, false},
    {"KURTL", nullptr, false, 1, false},
    {"VERENIDNO", nullptr, false, 1, false},
    {"SAAT", "Saat", false, 1, false},
    {"TESLIMID", nullptr, false, 1, false},
    {"KARGOID", nullptr, false, 1, false},
    {"ACIKLAMA", "Açıklama", false, 1, false},
    {"IDNO", nullptr, false, 1, false},
    {"VERENSIRANO", nullptr, false, 1, false},
    {"CARIKOD", "Cari Kod", false, 1, false},
    {"CARIADI", "Cari Adı", false, 1, false},
    {"OEM1", nullptr, false, 1, false},
    {"OEM2", nullptr, false, 1, false},
    {"OEM3", nullptr, false, 1, false},
    {"OEM4", nullptr, false, 1, false},
    {"STOK_STOKNO", nullptr, false, 1, false},
    {"URETICIKODU", nullptr, false, 1, false},
    {"DIGERADI", nullptr, false, 1, false},
    {"DPKOD", nullptr, false, 1, false},
    {"MARKA", "Marka", false, 1, false},
    {"MODEL", "Model", false, 1, false},
    {"ANAGRUP", "Ana Grup", false, 1, false},
    {"OZELKOD", "Özel Kod", false, 1, false},
    {"PKOD", nullptr, false, 1, false},
    {"TESLIM", nullptr, false, 1, false},
    {"KARGO", nullptr, false, 1, false},
};
} // namespace

// asagi is created up front, so DipYaz always has an object to read, even before the opener fills
// it.
Tayrinti_siparis::Tayrinti_siparis(QWidget *parent)
    : QDialog(parent), asagi(std::make_unique<TSiparisDipAyrinti>())
{
    setObjectName(u"ayrinti_siparis"_s);
    setWindowTitle(u"Sipariş Ayrıntısı"_s);

    sepet = new ClientDataSet(this);
    sepet->setObjectName(u"sepet"_s);
    cxGrid2 = new GridView(this);
    cxGrid2->setObjectName(u"cxGrid2"_s);
    SiparisGridiKur(cxGrid2, gorunum, kolonlar, 40);
    cxGrid2->attachDataSet(sepet);
    // The filter watches the GridView itself; its resizes drive cxGrid2Resize.
    cxGrid2->installEventFilter(this);

    dip = new SiparisDipPaneli(this);
    // The buttons belong to the footer panel and go into its dugmeler layout, with a stretch after
    // them.
    Button1 = new QPushButton(u"Kapat"_s, dip);
    Button1->setObjectName(u"Button1"_s);
    Button2 = new QPushButton(u"Excel Kaydet"_s, dip);
    Button2->setObjectName(u"Button2"_s);
    Button3 = new QPushButton(u"Tekrar Sipariş Ver"_s, dip);
    Button3->setObjectName(u"Button3"_s);
    for (QPushButton *b : {Button1, Button2, Button3}) {
        // Without auto-default, Enter in the dialog does not trigger whichever button last had
        // focus.
        b->setAutoDefault(false);
        b->setMinimumHeight(36);
        dip->dugmeler->addWidget(b);
    }
    dip->dugmeler->addStretch(1);

    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(4, 4, 4, 4);
    duzen->addWidget(cxGrid2, 1);
    duzen->addWidget(dip);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &Tayrinti_siparis::Button2Click);
    // idno is read when the button is clicked, so the opener may set it after construction.
    connect(Button3, &QPushButton::clicked, this, [this] { Q_EMIT TekrarSiparisIstendi(idno); });
    // Focus given to the dialog goes to the grid.
    setFocusProxy(cxGrid2);
}

Tayrinti_siparis::~Tayrinti_siparis() = default;

void Tayrinti_siparis::SepetHesapla()
{
    // ToplamHesapla runs over all of sepet, and the panel shows what it returns.
    dip->ToplamYaz(ToplamHesapla(*sepet));
}

void Tayrinti_siparis::DipYaz()
{
    dip->DipYaz(*asagi, true);
}

void Tayrinti_siparis::Goster()
{
    // Falls back to the primary screen, then to a fixed 1366 x 768 area. The full screen geometry
    // is used, not the available area: on 1920 x 1080 the window sits at 50,50 sized 1820 x 930.
    const QScreen *ekran = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect alan = ekran ? ekran->geometry() : QRect(0, 0, 1366, 768);
    setGeometry(alan.x() + 50, alan.y() + 50, alan.width() - 100, alan.height() - 150);
}

void Tayrinti_siparis::Button2Click()
{
    ExcelKaydet(cxGrid2, this);
}

void Tayrinti_siparis::cxGrid2Resize()
{
    // Widths are spread over the grid widget's whole width.
    KolonlariDagit(cxGrid2, cxGrid2->width());
}

bool Tayrinti_siparis::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxGrid2 && event->type() == QEvent::Resize)
        cxGrid2Resize();
    // The event is never consumed.
    return QDialog::eventFilter(watched, event);
}
