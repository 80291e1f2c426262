/*
 * Implements the equivalents dialog. The constructor builds an empty dataset, a grid with
 * fixed-width columns, a caption label and two buttons, and wires row activation, double-click and
 * the add button to SepeteEkle. The caller fills muadiller() and then calls Hazirla, which binds
 * the grid to the rows, writes the caption with the row count and the number in stock, and focuses
 * the first row. SepeteEkle hands the focused row to SepetSatiriIslemi as a stock list item; that
 * helper's signals are forwarded, and its Bitti returns focus to the grid.
 */
#include "catalogue/muadiller.h"

#include "catalogue/stokayarintiislem.h"
#include "core/oturum.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/iconassets.h"
#include "platform/widgets/stockstatus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Tmuadiller::Tmuadiller(Oturum *oturum, ClientDataSet *sepet, const QString &kod, const QString &adi, QWidget *parent)
    : QDialog(parent), m_oturum(oturum), m_kod(kod), m_adi(adi)
{
    setObjectName(u"muadiller"_s);
    setWindowTitle(u"Muadiller"_s);
    resize(1180, 560);
    initIconAssets();
    // Owned by the dialog; it stays unbound from the grid until Hazirla.
    m_muadiller = new ClientDataSet(this);
    m_muadiller->setObjectName(u"MUADILLER"_s);

    baslikYazi = new QLabel(this);
    baslikYazi->setObjectName(u"baslikYazi"_s);
    QFont f = baslikYazi->font();
    f.setBold(true);
    f.setPixelSize(15);
    baslikYazi->setFont(f);
    baslikYazi->setWordWrap(true);

    muadilGrid = new GridView(this);
    muadilGrid->setObjectName(u"muadilGrid"_s);
    muadilGrid->setReadOnly(true);
    muadilGrid->setRowSelect(true);
    muadilGrid->setIncrementalSearch(true);
    muadilGrid->setFilterButtonsVisible(true);
    muadilGrid->setRowHeight(28);
    // Maps each stock status value to its icon, for the DURUM column.
    QMap<qint64, QString> simgeler;
    for (int d = 0; d < StockStatusCount; ++d)
        simgeler.insert(d, stockStatusIconPath(d));
    struct Kolon {
        const char *alan, *baslik;
        int genislik;
    };
    const Kolon kolonlar[] = {
        {"DURUM", "Durum", 60},          {"BARKOD", "Stok Kodu", 120},   {"ADI", "Stok Adı", 235},
        {"OZELKOD", "Üretici", 110},     {"URETICIKODU", "Üretici Kodu", 120}, {"ORTAKKOD", "Ortak Kod", 130},
        {"KALAN", "Kalan", 70},          {"LISTEFIYAT1", "Liste Fiyatı", 95}, {"NETFIYAT", "Net Fiyat", 95},
        {"KDVDAHIL", "KDV Dahil", 95},
    };
    QList<GridColumn> cs;
    for (const Kolon &k : kolonlar) {
        GridColumn c;
        // Each name is the grid's object name plus the field, for example muadilGridKALAN.
        c.name = u"muadilGrid"_s + QLatin1String(k.alan);
        c.fieldName = QLatin1String(k.alan);
        c.caption = QString::fromUtf8(k.baslik);
        c.width = k.genislik;
        // Only DURUM becomes an icon column; the others keep GridColumn's default kind.
        if (c.fieldName == u"DURUM") {
            c.kind = ColumnKind::Icon;
            c.iconByValue = simgeler;
        }
        cs << c;
    }
    muadilGrid->setColumns(cs);

    sepeteEkle = new QPushButton(u"Sepete &Ekle"_s, this);
    sepeteEkle->setObjectName(u"sepeteEkle"_s);
    kapat = new QPushButton(u"&Kapat"_s, this);
    kapat->setObjectName(u"kapat"_s);
    // With auto-default off, Enter is not taken by either button as the dialog's default.
    for (QPushButton *b : {sepeteEkle, kapat})
        b->setAutoDefault(false);
    auto *alt = new QHBoxLayout;
    auto *ipucu = new QLabel(u"Enter veya çift tıklama: seçili ürünü sepete ekler."_s, this);
    ipucu->setObjectName(u"ipucu"_s);
    alt->addWidget(ipucu, 1);
    alt->addWidget(sepeteEkle);
    alt->addWidget(kapat);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(baslikYazi);
    lay->addWidget(muadilGrid, 1);
    lay->addLayout(alt);

    satirIslemi = new SepetSatiriIslemi(oturum, sepet, this);
    connect(satirIslemi, &SepetSatiriIslemi::SepetDegisti, this, &Tmuadiller::SepetDegisti);
    connect(satirIslemi, &SepetSatiriIslemi::SepetYuklendi, this, &Tmuadiller::SepetYuklendi);
    // After the line dialog ends, focus returns to the grid for the next pick.
    connect(satirIslemi, &SepetSatiriIslemi::Bitti, muadilGrid, [this] { muadilGrid->setFocus(); });
    connect(muadilGrid, &GridView::activated, this, &Tmuadiller::SepeteEkle);
    connect(muadilGrid, &GridView::doubleClicked, this, &Tmuadiller::SepeteEkle);
    connect(sepeteEkle, &QPushButton::clicked, this, &Tmuadiller::SepeteEkle);
    connect(kapat, &QPushButton::clicked, this, &QDialog::reject);
}

void Tmuadiller::Hazirla()
{
    // Bound only now, once the caller has filled the rows.
    muadilGrid->attachDataSet(m_muadiller);
    int varOlan = 0;
    const int durum = m_muadiller->fieldIndex(u"DURUM"_s);
    // Counts the rows whose DURUM rounds to 1 as in stock. Without a DURUM field the loop does not
    // run, and the count stays 0.
    for (int i = 0; durum >= 0 && i < m_muadiller->rowCount(); ++i)
        if (qRound(m_muadiller->doubleValue(i, durum)) == 1)
            ++varOlan;
    // %1 and %2 are filled in one call, then %3 with the row count and %4 with the in-stock count.
    // For example, 5 rows of which 2 have DURUM 1 give "… — 5 muadil, 2 tanesi stokta".
    baslikYazi->setText(u"%1  %2 — %3 muadil, %4 tanesi stokta"_s.arg(m_kod, m_adi)
                            .arg(m_muadiller->rowCount())
                            .arg(varOlan));
    // An empty list leaves no focused row, so SepeteEkle then does nothing.
    if (m_muadiller->rowCount() > 0)
        muadilGrid->setFocusedRow(0);
    muadilGrid->setFocus();
}

void Tmuadiller::SepeteEkle()
{
    const int satir = muadilGrid->focusedRow();
    // Guards against no focused row (-1) and against an index past the last row.
    if (satir < 0 || satir >= m_muadiller->rowCount())
        return;
    // Equivalents are passed as stock list rows, so the line dialog applies that source's price
    // rules.
    satirIslemi->KatalogdanSepeteEkle(m_muadiller, satir, StokKaynagi::StokListesi);
}
