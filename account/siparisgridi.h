#pragma once

#include "platform/grid/gridcolumn.h"

#include <QList>
#include <QString>

#include <span>

class GridView;

// The grids of order lines (order detail, stock order history, outstanding balances): one table
// of columns per window drives the grid.
struct SiparisKolonu {
    const char *alan;
    const char *baslik; // nullptr: the field name
    bool gorunur;
    int agirlik;        // width weight for KolonlariDagit
    bool sabit;         // not offered in the column customisation
};

// Columns named `gorunum` + field; DURUM shows the stock status icon without text, INDIRIMYAZI is
// centred, the stock's name wraps.
QList<GridColumn> SiparisKolonlari(const QString &gorunum, std::span<const SiparisKolonu> kolonlar);

// Read-only, whole-row selection, incremental search, header 40 pixels high, rows `satirYuksekligi`
// high, the columns of the table, and a footer with the count under "Sipariş Tarihi" and the sums
// of "Miktar" and "Kalan Bakiye".
void SiparisGridiKur(GridView *grid, const QString &gorunum, std::span<const SiparisKolonu> kolonlar,
                     int satirYuksekligi);

// Shows column `ad` and offers it in the customisation, or hides it and withdraws it.
void KolonAc(GridView *grid, const QString &ad, bool ac);

// The text of `alan` in the grid's focused row; empty without one.
QString OdakMetni(const GridView *grid, const char *alan);
// Its number (0 without one).
double OdakSayisi(const GridView *grid, const char *alan);
