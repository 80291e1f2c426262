#pragma once

#include "platform/grid/gridcolumn.h"

#include <QList>

// The basket grid's columns (view cxGridDBTableView1 on the basket) in their order, and the sums of
// its footer band.
QList<GridColumn> SepetKolonlari();
QList<GridSummary> SepetDipToplamlari();
