#pragma once

#include "remote/toplamkurali.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>

class ClientDataSet;

// One basket line as the totals see it. A missing TUTAR or INDIRIMTUTAR counts as 0.
struct SepetToplamSatiri {
    QVariant SEC;
    QVariant TUTAR;
    QVariant INDIRIMTUTAR;
};

using SepetToplamlari = Toplamlar;

// The totals rule (remote/toplamkurali.h) over the selected lines: only lines whose SEC is 1 count.
SepetToplamlari SepetToplamHesapla(const QList<SepetToplamSatiri> &satirlar);

// The same over the rows of the basket dataset (columns SEC, TUTAR, INDIRIMTUTAR).
SepetToplamlari SepetToplamHesapla(const ClientDataSet &sepet);

// The five texts the totals panel shows, in the pattern "#,###,##0.00".
using SepetToplamMetinleri = ToplamMetinleri;
SepetToplamMetinleri SepetToplamBicimle(const SepetToplamlari &t, const QLocale &locale = QLocale());
