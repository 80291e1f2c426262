/*
 * A modal dialog listing the customer's order lines in a read-only grid, loaded by
 * SiparisHareketAc. That function reads the customer number and type on the calling thread,
 * fetches the lines through a server job, then builds the dialog, moves the rows into its dataset,
 * sizes it to the screen and runs it modally. Column widths follow the grid's width through an
 * event filter on the grid, and the two buttons close the dialog or export the grid.
 */
#include "account/tumsiparisler.h"

#include "account/siparisgridi.h"
#include "core/oturum.h"
#include "core/sunucuisi.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"
#include "platform/grid/columnwidths.h"
#include "platform/grid/gridexport.h"
#include "platform/grid/gridview.h"
#include "remote/servermethods1client.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString gorunum = u"cxGridDBTableView1"_s;

// The first 17 entries are visible by default and the rest are hidden. ELDEKI is the only fixed
// entry, kept out of the customisation until the constructor opens it for customer types 1 and 2.
// Weights split the width, with STOKADI taking three shares.
const SiparisKolonu kolonlar[] = {
    {"VERILISTARIHI", "Sipariş Tarihi", true, 2, false},
    {"BARKOD", "Barkod", true, 2, false},
    {"FINISHKOD", "FinishKod", true, 2, false},
    {"OEMNO", "OEMNo", true, 2, false},
    {"STOKADI", "Stok Açıklama", true, 3, false},
    {"MIKTAR", "Miktar", true, 1, false},
    {"BIRIMFIYAT", "Birim Fiyat", true, 1, false},
    {"TUTAR", "Tutar", true, 1, false},
    {"INDIRIMORANI1", "İn.Oranı%", true, 1, false},
    {"NETBIRIMFIYAT", "Net Fiyat", true, 1, false},
    {"KDV", nullptr, true, 1, false},
    {"VERGITUTARI", "Vergi Tutarı", true, 1, false},
    {"NETTUTAR", "Net Tutar", true, 1, false},
    {"VEREN", "Veren", true, 1, false},
    {"TESLIMEDILEN", "Teslim Edilen", true, 1, false},
    {"KALAN", "Kalan Bakiye", true, 1, false},
    {"DURUM", "Durum", true, 1, false},
    {"SIRANO", nullptr, false, 1, false},
    {"SIPARISNO", "Sipariş No", false, 1, false},
    {"TARIH", "Tarih", false, 1, false},
    {"AKTAR", nullptr, false, 1, false},
    {"STOKNO", nullptr, false, 1, false},
    {"ILKFIYAT", "İlk Fiyat", false, 1, false},
    {"INDIRIMORANI2", nullptr, false, 1, false},
    {"INDIRIMORANI3", nullptr, false, 1, false},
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
    {"OEM3", nullptr, false, 1, false},
    {"OEM2", nullptr, false, 1, false},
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
    {"STOKHAR_NO", nullptr, false, 1, false},
    {"ELDEKI", "Eldeki", false, 1, true},
    {"ALINANSIPARIS", nullptr, false, 1, false},
    {"VERILENSIPARIS", nullptr, false, 1, false},
};
} // namespace

Ttumsiparisler::Ttumsiparisler(int musteriTipi, QWidget *parent) : QDialog(parent)
{
    setObjectName(u"tumsiparisler"_s);
    setWindowTitle(u"Sipariş Hareketleri"_s);

    bakiyesepet = new ClientDataSet(this);
    bakiyesepet->setObjectName(u"bakiyesepet"_s);
    cxGrid1 = new GridView(this);
    cxGrid1->setObjectName(u"cxGrid1"_s);
    SiparisGridiKur(cxGrid1, gorunum, kolonlar, 40);
    if (musteriTipi == 1 || musteriTipi == 2)
        KolonAc(cxGrid1, gorunum + u"ELDEKI"_s, true);
    if (musteriTipi == 3)
        KolonAc(cxGrid1, gorunum + u"DURUM"_s, false);
    cxGrid1->attachDataSet(bakiyesepet);
    // The dialog watches the grid's resizes; see eventFilter.
    cxGrid1->installEventFilter(this);

    Button1 = new QPushButton(u"Kapat"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button2 = new QPushButton(u"Excel Kaydet"_s, this);
    Button2->setObjectName(u"Button2"_s);
    auto *alt = new QHBoxLayout;
    for (QPushButton *b : {Button2, Button1}) {
        // Without autoDefault neither button becomes the default, so pressing Enter in the grid
        // presses no button.
        b->setAutoDefault(false);
        b->setMinimumSize(130, 36);
    }
    alt->addStretch(1);
    alt->addWidget(Button2);
    alt->addWidget(Button1);

    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(4, 4, 4, 4);
    duzen->addWidget(cxGrid1, 1);
    duzen->addLayout(alt);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, [this] { ExcelKaydet(cxGrid1, this); });
    // Focus given to the dialog goes to the grid.
    setFocusProxy(cxGrid1);
}

void Ttumsiparisler::SiparisHareketAc(Oturum *oturum, QWidget *sahip, QWidget *bekleyen, qint32 stokno)
{
    // Customer number and type are read here, before the job starts, and captured by value.
    const qint32 carino = oturum->sbilgi().FCARINO;
    const int tip = oturum->sbilgi().FMusteriTipi;
    SunucuIsiAyari ayar;
    ayar.tekDeneme = true;
    SunucuIsi(
        *oturum, sahip, bekleyen,
        [carino, stokno](TServerMethods1Client &c) {
            // The returned dataset is owned by the shared_ptr, so it is released once no copy of
            // the pointer remains.
            return std::shared_ptr<ClientDataSet>(c.TumSiparislerVer(carino, stokno));
        },
        [sahip = QPointer<QWidget>(sahip), tip, stokno](std::shared_ptr<ClientDataSet> satirlar) {
            // If the opener was destroyed during the load, the dialog has no parent. It lives on
            // the stack and is destroyed when exec returns.
            Ttumsiparisler w(tip, sahip ? sahip->window() : nullptr);
            w.stokno = stokno;
            w.cxGrid1->beginUpdate();
            // A null result still opens the dialog, only empty.
            if (satirlar) {
                w.bakiyesepet->takeContentFrom(*satirlar);
                SayiFormatla(w.bakiyesepet);
            }
            w.cxGrid1->endUpdate();
            // Geometry is set before exec, so the dialog opens at its final size.
            w.Goster();
            w.exec();
        },
        ayar);
}

void Ttumsiparisler::Goster()
{
    // Falls back to the primary screen, then to 1366 by 768. For example, a 1920 by 1080 screen at
    // the origin gives x 50, y 50, width 1820 and height 930.
    const QScreen *ekran = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect alan = ekran ? ekran->geometry() : QRect(0, 0, 1366, 768);
    setGeometry(alan.x() + 50, alan.y() + 50, alan.width() - 100, alan.height() - 150);
}

bool Ttumsiparisler::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxGrid1 && event->type() == QEvent::Resize)
        KolonlariDagit(cxGrid1, cxGrid1->width());
    // The base handler still runs, so the grid's resize event is not consumed.
    return QDialog::eventFilter(watched, event);
}
