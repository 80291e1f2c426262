/*
 * Builds the column lists of the two catalogue grids from static tables of Kolon rows, one row per
 * column in display order. kolon turns each row into a GridColumn and picks the column kind from
 * the row's Tur, along with the value-to-icon map for icon columns. The caller's flag sets word
 * wrap, for text columns only. YeniSayacKolonu and KampanyaSayacKolonu return the name of the
 * column that carries each grid's footer count, and that name is the OEM1 row of the matching
 * table.
 */
#include "catalogue/katalogkolonlari.h"

#include "platform/widgets/stockstatus.h"

using namespace Qt::StringLiterals;

namespace {

// Chooses the column kind and icon map in kolon: Metin gives a text column, Sayi an automatic one,
// and each other value an icon column with its own map.
enum class Tur { Metin, Sayi, Durum, Resim, Yeni, Kampanya, Evet };

// One table row per grid column. Positional initialisation fills the fields in declaration order,
// so a row that stops after gorunur keeps the defaults below: a listed, focusable text column with
// no alignment set.
struct Kolon {
    const char *ad;      // component name
    const char *alan;
    const char *baslik;  // nullptr: none (the field's name); "": an empty header cell
    // Relative width share copied to GridColumn::weight; the tables use 1 to 3.
    int agirlik;
    bool gorunur;
    Tur tur = Tur::Metin;
    // Copied to GridColumn::listed; the tables clear it for helper fields such as STOK_STOKNO,
    // KALAN and the order counts.
    bool listede = true;
    bool odaklanir = true;
    bool ortali = false; // centred both ways
};

// Maps each stock status from 0 to StockStatusCount - 1 to its icon path; the map is built afresh
// for every Durum column.
QMap<qint64, QString> durumSimgeleri()
{
    QMap<qint64, QString> m;
    for (int d = 0; d < StockStatusCount; ++d)
        m.insert(d, stockStatusIconPath(d));
    return m;
}

// Converts one table row; kaydir matters only for Metin columns, where it becomes the word wrap.
GridColumn kolon(const Kolon &k, bool kaydir)
{
    GridColumn c;
    c.name = QLatin1String(k.ad);
    c.fieldName = QLatin1String(k.alan);
    // A "" title sets an empty caption, and a nullptr leaves the caption at GridColumn's default.
    if (k.baslik)
        c.caption = QString::fromUtf8(k.baslik);
    // Header text is hidden only for a non-null, empty baslik: PKOD's "" gives false, while
    // STOK_STOKNO's nullptr gives true.
    c.showCaption = !(k.baslik && *k.baslik == 0);
    c.weight = k.agirlik;
    c.visible = k.gorunur;
    c.listed = k.listede;
    c.focusable = k.odaklanir;
    c.verticalCentre = true;
    // Rows with ortali (the flag, picture, status and INDIRIMYAZI columns) are centred
    // horizontally here; vertical centring is set for every column above.
    if (k.ortali)
        c.alignment = Qt::AlignHCenter;
    switch (k.tur) {
    case Tur::Metin:
        c.kind = ColumnKind::Text;
        c.wordWrap = kaydir;
        break;
    case Tur::Sayi:
        c.kind = ColumnKind::Auto;
        break;
    case Tur::Durum:
        c.kind = ColumnKind::Icon;
        // Durum cells show one icon per stock status value.
        c.iconByValue = durumSimgeleri();
        break;
    case Tur::Resim:
        c.kind = ColumnKind::Icon;
        // Only value 1 is mapped to an icon.
        c.iconByValue = {{1, u":/icons/picture.svg"_s}};
        break;
    case Tur::Yeni:
        c.kind = ColumnKind::Icon;
        // Yeni maps 0 and 1 to the no and yes icons.
        c.iconByValue = {{0, u":/icons/no.svg"_s}, {1, u":/icons/yes.svg"_s}};
        break;
    case Tur::Kampanya:
        c.kind = ColumnKind::Icon;
        // Kampanya differs from Evet in also mapping 0, to the campaign icon. The campaign grid's
        // K column uses it, while the new items grid's K column uses Evet.
        c.iconByValue = {{0, u":/icons/campaign.svg"_s}, {1, u":/icons/yes.svg"_s}};
        break;
    case Tur::Evet:
        c.kind = ColumnKind::Icon;
        c.iconByValue = {{1, u":/icons/yes.svg"_s}};
        break;
    }
    return c;
}

// Short names for the gorunur field, so each table row stays on one line.
constexpr bool H = false; // hidden
constexpr bool G = true;  // shown

} // namespace

// The table is static and built once; each call converts it into a fresh list in table order,
// without word wrap.
QList<GridColumn> YeniKolonlari()
{
    static const Kolon tablo[] = {
        {"cxGridDBColumn1", "OEM1", "Oem1", 2, H},
        {"cxGridDBColumn2", "OEM2", "Oem2", 2, H},
        {"cxGridDBColumn3", "OEM3", "Oem3", 2, H},
        {"cxGridDBColumn4", "BARKOD", "Barkod", 2, G},
        {"cxGridDBColumn5", "ADI", "Açıklama", 3, G},
        {"cxGridDBColumn6", "OEM4", "Oem4", 2, H},
        {"cxGridDBColumn7", "STOK_STOKNO", nullptr, 1, H, Tur::Sayi, false, false},
        {"cxGridDBColumn8", "FINISHKOD", "Finish Kod", 2, G},
        {"cxGridDBColumn9", "URETICIKODU", "Üretici Kod", 2, H},
        {"cxGridDBColumn10", "BARKOD_BARKODNO", nullptr, 1, H, Tur::Sayi, false},
        {"cxGridDBColumn11", "DIGERADI", "Diğer Adı", 3, H},
        {"cxGridDBColumn12", "DPKOD", nullptr, 2, H, Tur::Metin, false},
        {"cxGridDBColumn13", "OEMNO", "Oem No", 2, H},
        {"cxGridDBColumn14", "BIRIM", "Birim", 1, G},
        {"cxGridDBColumn15", "MARKA", "Marka", 2, G},
        {"cxGridDBColumn16", "MODEL", "Model", 2, G},
        {"cxGridDBColumn17", "ANAGRUP", "Ana Grup", 2, H},
        {"cxGridDBColumn18", "OZELKOD", "Özel Kod", 2, H},
        {"cxGridDBColumn19", "KALAN", nullptr, 1, H, Tur::Sayi, false},
        {"cxGridDBColumn20", "PKOD", "", 1, H, Tur::Metin, false},
        {"cxGridDBColumn21", "KDV", nullptr, 1, H, Tur::Sayi},
        {"cxGridDBColumn22", "ALINANSIPARIS", nullptr, 1, H, Tur::Sayi, false},
        {"cxGridDBColumn23", "VERILENSIPARIS", nullptr, 1, H, Tur::Sayi, false},
        {"cxGridDBColumn24", "FIYAT", "Liste Fiyatı2", 2, H, Tur::Sayi},
        {"cxGridDBTableView5K", "K", "Kampanyalı", 1, G, Tur::Evet, true, true, true},
        {"cxGridDBColumn26", "LISTEFIYAT1", "Liste Fiyatı", 2, G, Tur::Sayi},
        {"cxGridDBTableView5KAMPFIYAT", "KAMPFIYAT", "Kampanyalı Fiyatı", 2, G, Tur::Sayi},
        {"cxGridDBColumn28", "INDIRIMYAZI", "Indirim Oran", 2, G, Tur::Metin, true, true, true},
        {"cxGridDBColumn29", "INDIRIM", "İndirim Oran", 1, H, Tur::Sayi, false},
        {"cxGridDBColumn30", "NETFIYAT", "Net Fiyatı", 2, G, Tur::Sayi},
        {"cxGridDBColumn31", "KDVDAHIL", "KDV Dahil Fiyat", 2, G, Tur::Sayi},
    };
    QList<GridColumn> l;
    for (const Kolon &k : tablo)
        l << kolon(k, false);
    return l;
}

// Same pattern as YeniKolonlari, but text columns wrap, and the table adds the Resim, Yeni and
// Durum icon columns.
QList<GridColumn> KampanyaKolonlari()
{
    static const Kolon tablo[] = {
        {"cxGridDBColumn27", "OEM1", "Oem1", 2, H},
        {"cxGridDBColumn28", "OEM2", "Oem2", 2, H},
        {"cxGridDBColumn29", "OEM3", "Oem3", 2, H},
        {"cxGridDBColumn30", "BARKOD", "Barkod", 2, G},
        {"cxGridDBColumn31", "ADI", "Açıklama", 3, G},
        {"cxGridDBColumn32", "OEM4", "Oem4", 2, H},
        {"cxGridDBColumn33", "STOK_STOKNO", nullptr, 1, H, Tur::Sayi, false, false},
        {"cxGridDBColumn34", "RESIM", "Resim", 1, G, Tur::Resim, true, true, true},
        {"cxGridDBColumn35", "FINISHKOD", "Finish Kod", 2, G},
        {"cxGridDBColumn36", "URETICIKODU", "Üretici Kod", 2, H},
        {"cxGridDBColumn37", "BARKOD_BARKODNO", nullptr, 1, H, Tur::Sayi, false},
        {"cxGridDBColumn38", "DIGERADI", "Diğer Adı", 3, H},
        {"cxGridDBColumn39", "DPKOD", nullptr, 2, H, Tur::Metin, false},
        {"cxGridDBColumn40", "OEMNO", "Oem No", 2, H},
        {"cxGridDBColumn41", "BIRIM", "Birim", 1, G},
        {"cxGridDBColumn42", "MARKA", "Marka", 2, G},
        {"cxGridDBColumn43", "MODEL", "Model", 2, G},
        {"cxGridDBColumn44", "ANAGRUP", "Ana Grup", 2, H},
        {"cxGridDBColumn45", "OZELKOD", "Özel Kod", 2, H},
        {"cxGridDBColumnKALAN", "KALAN", nullptr, 1, H, Tur::Sayi, false},
        {"cxGridDBColumn47", "PKOD", "", 1, H, Tur::Metin, false},
        {"cxGridDBColumn48", "KDV", nullptr, 1, H, Tur::Sayi},
        {"cxGridDBColumn49", "ALINANSIPARIS", nullptr, 1, H, Tur::Sayi, false},
        {"cxGridDBColumn50", "VERILENSIPARIS", nullptr, 1, H, Tur::Sayi, false},
        {"cxGridDBColumn51", "ESKIFIYAT", "Liste Fiyatı", 2, G, Tur::Sayi},
        {"cxGridDBColumn52", "FIYAT", "Kampanyalı Fiyatı", 2, G, Tur::Sayi},
        {"cxGridDBColumn53", "Y", "Yeni", 1, G, Tur::Yeni, true, true, true},
        {"cxGridDBColumn54", "K", "Kampanyalı", 1, G, Tur::Kampanya, true, true, true},
        {"cxGridDBColumn55", "INDIRIM", "İndirim Oran", 1, H, Tur::Sayi, false},
        {"cxGridDBColumn56", "INDIRIMYAZI", "İndirim Oran", 2, G, Tur::Metin, true, true, true},
        {"cxGridDBColumn57", "NETFIYAT", "Net Fiyatı", 2, G, Tur::Sayi},
        {"cxGridDBColumn58", "KDVDAHIL", "KDV Dahil Fiyat", 2, G, Tur::Sayi},
        {"cxGridDBColumn59", "DURUM", "Durum", 1, G, Tur::Durum, true, true, true},
    };
    QList<GridColumn> l;
    for (const Kolon &k : tablo)
        l << kolon(k, true);
    return l;
}

// Names cxGridDBColumn1, the hidden OEM1 column of the new items table.
QString YeniSayacKolonu()
{
    return u"cxGridDBColumn1"_s;
}

// Names cxGridDBColumn27, the hidden OEM1 column of the campaign table.
QString KampanyaSayacKolonu()
{
    return u"cxGridDBColumn27"_s;
}
