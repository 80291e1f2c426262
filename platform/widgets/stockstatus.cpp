/*
 * Maps stock status values to icon resource paths and icons, and supplies the legend's entries and
 * title. Any value outside 0 to 5 gives an empty path and a null icon.
 */
#include "platform/widgets/stockstatus.h"

#include "platform/widgets/iconassets.h"

using namespace Qt::StringLiterals;

QString stockStatusIconPath(int status)
{
    if (status < 0 || status >= StockStatusCount)
        return {};
    // Goes through assetIconPath, which registers the resources before the path is used.
    return assetIconPath(u"stock-status-%1"_s.arg(status));
}

QIcon stockStatusIcon(int status)
{
    const QString path = stockStatusIconPath(status);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

QList<StockStatusLegendEntry> stockStatusLegend()
{
    // Captions carry leading and trailing spaces, which space the legend's labels apart.
    return {
        {1, u" Stok mevcut  "_s},
        {2, u" Telefon Açınız  "_s},
        {3, u" Yolda  "_s},
        {5, u" Tedarik Sürecinde "_s},
        {4, u" Özel Sipariş  "_s},
        {0, u" Yok  "_s},
    };
}

QString stockStatusLegendTitle()
{
    return u"Durum Açıklaması:    "_s;
}
