#pragma once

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

struct SepetToplamlari {
    double aratoplam = 0; // gross sum of the selected lines
    double indirim = 0;   // discount sum
    double net = 0;
    double vergi = 0;     // flat 20 % of the net
    double genel = 0;     // grand total
};

// The totals rule: running sums rounded after each selected line, net = gross − discount,
// tax = round(net × 1.2) − net, grand total = round(net + tax). Only lines whose SEC is 1 count.
SepetToplamlari SepetToplamHesapla(const QList<SepetToplamSatiri> &satirlar);

// The same over the rows of the basket dataset (columns SEC, TUTAR, INDIRIMTUTAR).
SepetToplamlari SepetToplamHesapla(const ClientDataSet &sepet);

// The five texts the totals panel shows, in the pattern "#,###,##0.00".
struct SepetToplamMetinleri {
    QString aratoplaml, indiriml, nettutarl, vergil, geneltoplaml;
};
SepetToplamMetinleri SepetToplamBicimle(const SepetToplamlari &t, const QLocale &locale = QLocale());
