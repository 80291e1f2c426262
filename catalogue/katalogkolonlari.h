#pragma once

#include "platform/grid/gridcolumn.h"

#include <QList>

// The column tables of the new items grid (view cxGridDBTableView5 on YENILER) and of the
// campaign items grid (view cxGridDBTableViewkampanyali on kampstok), in their order.
QList<GridColumn> YeniKolonlari();
QList<GridColumn> KampanyaKolonlari();

// Name of the column that carries the footer record count in each grid.
QString YeniSayacKolonu();
QString KampanyaSayacKolonu();
