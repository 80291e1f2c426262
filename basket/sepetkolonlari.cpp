/*
 * Describes the basket grid: a fixed table lists every basket field with caption, default
 * visibility, weight and whether the user may list it, and SepetKolonlari turns each row into a
 * GridColumn, adding the special kinds of the selection, status and discount-text columns.
 * SepetDipToplamlari names footer sums by the same column names, so both must use the same prefix.
 */
#include "basket/sepetkolonlari.h"

#include "platform/widgets/stockstatus.h"

using namespace Qt::StringLiterals;

namespace {
// Prefix of every column name; a column is named prefix plus field, e.g. cxGridDBTableView1MIKTAR.
const QString gorunumAdi = u"cxGridDBTableView1"_s;

struct SepetKolonu {
    const char *alan;
    const char *baslik; // nullptr: the field name
    bool gorunur;
    int agirlik;
    bool sabit;         // the user cannot make it visible
};

// The basket grid's columns in order.
const SepetKolonu sepetKolonTablosu[] = {
    {"SEC", "Seç", true, 1, true},
    {"VERILISTARIHI", "Sipariş Tarihi", true, 1, false},
    {"SIRANO", nullptr, false, 0, true},
    {"SIPARISNO", "Sipariş No", false, 0, false},
    {"CARINO", nullptr, false, 0, true},
    {"TARIH", "Tarih", false, 1, false},
    {"AKTAR", nullptr, false, 0, true},
    {"STOKNO", nullptr, false, 0, true},
    {"BARKOD", "Barkod", true, 2, false},
    {"FINISHKOD", "FinishKod", true, 2, false},
    {"OEMNO", "OEMNo", true, 2, false},
    {"STOKADI", "Stok Açıklama", true, 3, false},
    {"MIKTAR", "Miktar", true, 1, false},
    {"BIRIMFIYAT", "Birim Fiyat", true, 1, false},
    {"TUTAR", "Tutar", true, 1, false},
    {"INDIRIMYAZI", "İndirim Oran", true, 2, false},
    {"INDIRIMORANI1", "İndirim Oranı %", false, 1, true},
    {"INDIRIMORANI2", nullptr, false, 1, true},
    {"INDIRIMORANI3", nullptr, false, 1, true},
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
    {"OEM2", nullptr, false, 1, false},
    {"OEM3", nullptr, false, 1, false},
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
    {"DURUM", "Durum", true, 1, false},
    {"KALAN", "Kalan", false, 1, true},
    {"INDIRIMORANI4", nullptr, false, 0, false},
};
} // namespace

QList<GridColumn> SepetKolonlari()
{
    QList<GridColumn> kolonlar;
    for (const SepetKolonu &k : sepetKolonTablosu) {
        GridColumn c;
        // Field names are ASCII, read as Latin-1; captions hold Turkish letters and are read as
        // UTF-8.
        c.fieldName = QLatin1String(k.alan);
        c.name = gorunumAdi + c.fieldName;
        if (k.baslik)
            c.caption = QString::fromUtf8(k.baslik);
        c.visible = k.gorunur;
        c.weight = k.agirlik;
        // Fixed columns are kept out of the list the user picks columns from; SEC is kept out as
        // well, whatever its table entry says.
        c.listed = !k.sabit;
        if (c.fieldName == u"SEC"_s) {
            c.kind = ColumnKind::Check;
            // A double-click toggles the selection; a single click only focuses the cell.
            c.toggleOnClick = false;
            c.listed = false;
        } else if (c.fieldName == u"DURUM"_s) {
            c.kind = ColumnKind::Icon;
            // Every stock status value from 0 to StockStatusCount - 1 is mapped to its icon path,
            // so the cell shows an icon for the number in DURUM.
            for (int d = 0; d < StockStatusCount; ++d)
                c.iconByValue.insert(d, stockStatusIconPath(d));
        } else if (c.fieldName == u"INDIRIMYAZI"_s) {
            // Only the discount text is centred; the other columns keep the grid's default
            // alignment.
            c.alignment = Qt::AlignHCenter;
        }
        kolonlar << c;
    }
    return kolonlar;
}

QList<GridSummary> SepetDipToplamlari()
{
    // Keys are column names, not field names: VERILISTARIHI gives the line count, while MIKTAR and
    // NETTUTAR are summed and shown with thousands separators and two decimals.
    return {{gorunumAdi + u"VERILISTARIHI"_s, SummaryKind::Count, {}},
            {gorunumAdi + u"MIKTAR"_s, SummaryKind::Sum, u"#,###,##0.00"_s},
            {gorunumAdi + u"NETTUTAR"_s, SummaryKind::Sum, u"#,###,##0.00"_s}};
}
