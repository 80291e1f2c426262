#pragma once

#include <QIcon>
#include <QList>
#include <QString>

// Stock status values (the DURUM column of the catalogue lists) and their icons,
// resources ":/icons/stock-status-<value>.svg" (see iconassets.h):
//   0  "Yok"                 red disc with a white cross
//   1  "Var" (in stock)      green disc with a tick
//   2  "Telefon Açınız"      amber disc with a telephone handset
//   3  "Yolda"               blue disc with a lorry
//   4  "Özel Sipariş"        purple disc with a star
//   5  "Tedarik Sürecinde"   teal disc with an hourglass
// Any other value has no icon (a null QIcon), so the cell stays empty.

inline constexpr int StockStatusCount = 6;

QIcon stockStatusIcon(int status);
QString stockStatusIconPath(int status);  // empty for an unknown value

struct StockStatusLegendEntry
{
    int status;
    QString caption;
};

// The legend strip's entries, in the order it shows them: 1, 2, 3, 5, 4, 0 with the captions
// " Stok mevcut  ", " Telefon Açınız  ", " Yolda  ", " Tedarik Sürecinde ", " Özel Sipariş  ", " Yok  ".
QList<StockStatusLegendEntry> stockStatusLegend();

// Caption in front of the legend entries: "Durum Açıklaması:    ".
QString stockStatusLegendTitle();
