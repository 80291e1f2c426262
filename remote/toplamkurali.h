#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <functional>

class ClientDataSet;

// The totals rule of an order's lines, shared by the basket, the order detail and the balances:
// gross and discount sums rounded (Yuvarla) after each line, net = gross − discount,
// tax = round(net × 1.2) − net, grand total = round(net + tax).

// One line as the totals see it. A missing or unreadable amount counts as 0.
struct ToplamSatiri {
    QVariant TUTAR;
    QVariant INDIRIMTUTAR;
};

struct Toplamlar {
    double aratoplam = 0; // gross sum
    double indirim = 0;   // discount sum
    double net = 0;
    double vergi = 0;     // flat 20 % of the net
    double genel = 0;     // grand total
};

Toplamlar ToplamHesapla(const QList<ToplamSatiri> &satirlar);

// The same over the rows of a dataset (columns TUTAR and INDIRIMTUTAR). `sayilir`, when given,
// picks the rows that count; otherwise every row does. A closed dataset gives zeros.
Toplamlar ToplamHesapla(const ClientDataSet &ds, const std::function<bool(int row)> &sayilir = {});

// The five texts of a totals panel: the first four in "#,###,##0.00", the grand total in
// `genelDesen` (the basket's "#,###,##0.00"; the order detail and the balances show at least two
// integer digits, "#,###,##00.00").
struct ToplamMetinleri {
    QString aratoplaml, indiriml, nettutarl, vergil, geneltoplaml;
};
ToplamMetinleri ToplamBicimle(const Toplamlar &t, const QString &genelDesen, const QLocale &locale = QLocale());

inline constexpr char16_t toplamDeseni[] = u"#,###,##0.00";
inline constexpr char16_t genelToplamDeseni[] = u"#,###,##00.00";
