/*
 * Shared setup and reading helpers for the order-line grids. SiparisKolonlari turns a column table
 * into grid columns, SiparisGridiKur configures a grid with those columns and its footer, and the
 * Odak functions read one field of the focused row.
 */
#include "account/siparisgridi.h"

#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/iconassets.h"
#include "platform/widgets/stockstatus.h"

using namespace Qt::StringLiterals;

QList<GridColumn> SiparisKolonlari(const QString &gorunum, std::span<const SiparisKolonu> kolonlar)
{
    // Icon assets are initialised before any status icon path is requested below.
    initIconAssets();
    QList<GridColumn> sonuc;
    for (const SiparisKolonu &k : kolonlar) {
        GridColumn c;
        c.fieldName = QLatin1String(k.alan);
        // The column name is the view name plus the field, e.g. "cxGridDBTableView1" + "MIKTAR";
        // KolonAc and the footer summaries must use these same prefixed names.
        c.name = gorunum + c.fieldName;
        if (k.baslik)
            c.caption = QString::fromUtf8(k.baslik);
        c.visible = k.gorunur;
        c.weight = k.agirlik;
        c.listed = !k.sabit;
        if (c.fieldName == u"DURUM"_s) {
            c.kind = ColumnKind::Icon;
            // Each stock status value from 0 to StockStatusCount-1 is mapped to its icon.
            for (int d = 0; d < StockStatusCount; ++d)
                c.iconByValue.insert(d, stockStatusIconPath(d));
        } else if (c.fieldName == u"INDIRIMYAZI"_s) {
            c.alignment = Qt::AlignHCenter;
        } else if (c.fieldName == u"STOKADI"_s) {
            c.wordWrap = true;
        }
        sonuc << c;
    }
    return sonuc;
}

void SiparisGridiKur(GridView *grid, const QString &gorunum, std::span<const SiparisKolonu> kolonlar,
                     int satirYuksekligi)
{
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setIncrementalSearch(true);
    grid->setRowHeight(satirYuksekligi);
    grid->setHeaderHeight(40);
    grid->setColumns(SiparisKolonlari(gorunum, kolonlar));
    grid->setFooterVisible(true);
    // These names match columns only when `gorunum` is the same prefix that was given to
    // SiparisKolonlari.
    grid->setFooterSummaries({{gorunum + u"VERILISTARIHI"_s, SummaryKind::Count, {}},
                              {gorunum + u"MIKTAR"_s, SummaryKind::Sum, u"#,###,##0.00"_s},
                              {gorunum + u"KALAN"_s, SummaryKind::Sum, u"#,###,##0.00"_s}});
}

void KolonAc(GridView *grid, const QString &ad, bool ac)
{
    grid->setColumnVisible(ad, ac);
    grid->setColumnListed(ad, ac);
}

QString OdakMetni(const GridView *grid, const char *alan)
{
    const ClientDataSet *ds = grid->dataSet();
    const int satir = grid->focusedRow();
    // No dataset, an inactive one, no focused row (-1) or a row index beyond the row count all
    // give empty text, and so does an unknown field.
    if (!ds || !ds->isActive() || satir < 0 || satir >= ds->rowCount())
        return {};
    const int f = ds->fieldIndex(QLatin1String(alan));
    return f < 0 ? QString() : ds->textValue(satir, f);
}

double OdakSayisi(const GridView *grid, const char *alan)
{
    const ClientDataSet *ds = grid->dataSet();
    const int satir = grid->focusedRow();
    if (!ds || !ds->isActive() || satir < 0 || satir >= ds->rowCount())
        return 0;
    const int f = ds->fieldIndex(QLatin1String(alan));
    // A null value reads as 0, the same as no row or an unknown field, so a 0 result cannot tell
    // these cases apart.
    return f < 0 || ds->isNull(satir, f) ? 0 : ds->doubleValue(satir, f);
}
