#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class GridView;
class QChart;

// What a report chart shows: bars in categories, one series per name (a stacked bar of several
// series shows their sum per category).
struct GrafikVerisi {
    struct Seri {
        QString ad;
        QList<double> degerler;   // one per category
    };
    QStringList kategoriler;
    QList<Seri> seriler;
    bool bos() const { return kategoriler.isEmpty(); }
};

// The best sellers the grid shows (its filter applied): the `adet` stocks of the largest TUTAR,
// largest first, each named by its KOD; one series "Tutar".
GrafikVerisi EnCokSatilanlar(const GridView *grid, int adet = 20);

// The received orders the grid shows (its filter applied): TUTAR summed per day (TARIH, in
// order, only days with orders) and salesperson (SATICIADI, one series each, by name).
GrafikVerisi GunlukSatislar(const GridView *grid);

// The chart of the best sellers (horizontal bars, largest on top) and of the days (stacked bars
// with a legend). `baslik` is the chart's title.
QChart *EnCokSatilanGrafigi(const GrafikVerisi &v, const QString &baslik);
QChart *GunlukSatisGrafigi(const GrafikVerisi &v, const QString &baslik);
