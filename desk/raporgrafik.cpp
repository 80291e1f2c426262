/*
 * Builds the report charts from what a grid currently shows. EnCokSatilanlar and GunlukSatislar
 * read the grid's shown rows into a GrafikVerisi of categories and named series.
 * EnCokSatilanGrafigi and GunlukSatisGrafigi turn such data into a new QChart. A grid without an
 * active data set, or one lacking a needed field, yields empty data, and empty data gives a chart
 * with only its title. A null TUTAR counts as 0, and each chart gets an amount axis rounded up
 * from its largest bar.
 */
#include "desk/raporgrafik.h"

#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridview.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QCollator>
#include <QHorizontalBarSeries>
#include <QLocale>
#include <QMap>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The rows the grid shows, in its own order. A null grid or an inactive data set gives an empty
// list, so the callers' loops run zero times.
QList<int> gosterilen(const GridView *grid)
{
    const ClientDataSet *ds = grid ? grid->dataSet() : nullptr;
    return ds && ds->isActive() ? grid->shownRows() : QList<int>();
}

// An amount axis from 0 to a round number above `enBuyuk` (a stacked bar's sum).
QValueAxis *tutarEkseni(double enBuyuk)
{
    auto *e = new QValueAxis;
    e->setLabelFormat(u"%.0f"_s);
    e->setTitleText(u"Tutar (TL)"_s);
    // A largest value of 0 or below would leave an empty range, so the axis falls back to 0..1.
    // applyNiceNumbers then widens the range to round tick values.
    e->setRange(0, enBuyuk > 0 ? enBuyuk : 1);
    e->applyNiceNumbers();
    return e;
}

QChart *yeniGrafik(const QString &baslik)
{
    auto *g = new QChart;
    g->setTitle(baslik);
    g->setAnimationOptions(QChart::NoAnimation);
    g->setMargins(QMargins(4, 4, 4, 4));
    return g;
}

} // namespace

GrafikVerisi EnCokSatilanlar(const GridView *grid, int adet)
{
    GrafikVerisi v;
    const ClientDataSet *ds = grid ? grid->dataSet() : nullptr;
    const QList<int> satirlar = gosterilen(grid);
    const int kod = ds ? ds->fieldIndex(u"KOD"_s) : -1;
    const int tutar = ds ? ds->fieldIndex(u"TUTAR"_s) : -1;
    if (kod < 0 || tutar < 0)
        return v;
    std::vector<std::pair<double, int>> sira;
    for (int r : satirlar)
        sira.emplace_back(ds->isNull(r, tutar) ? 0.0 : ds->doubleValue(r, tutar), r);
    // The stable sort keeps the grid's order among equal amounts, so ties do not reshuffle between
    // loads. The comparison puts the largest first.
    std::stable_sort(sira.begin(), sira.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    // Keeps only the first `adet` rows. A negative `adet` is clamped to 0, so it keeps none
    // instead of passing a negative size to resize.
    if (int(sira.size()) > adet)
        sira.resize(size_t(std::max(adet, 0)));
    GrafikVerisi::Seri s{u"Tutar"_s, {}};
    for (const auto &[deger, r] : sira) {
        // A category axis keeps one of equal names; a repeated code gets a number.
        QString ad = ds->textValue(r, kod);
        // Codes A, A, A become "A", "A (2)" and "A (3)". If "A (2)" is itself a code already
        // listed, numbering moves on to 3.
        for (int n = 2; v.kategoriler.contains(ad); ++n)
            ad = ds->textValue(r, kod) + u" ("_s + QString::number(n) + u')';
        v.kategoriler << ad;
        s.degerler << deger;
    }
    // With no rows there is no series, so bos() holds and the chart functions leave the chart
    // blank.
    if (!v.kategoriler.isEmpty())
        v.seriler << s;
    return v;
}

GrafikVerisi GunlukSatislar(const GridView *grid)
{
    GrafikVerisi v;
    const ClientDataSet *ds = grid ? grid->dataSet() : nullptr;
    const QList<int> satirlar = gosterilen(grid);
    const int tarih = ds ? ds->fieldIndex(u"TARIH"_s) : -1;
    const int satici = ds ? ds->fieldIndex(u"SATICIADI"_s) : -1;
    const int tutar = ds ? ds->fieldIndex(u"TUTAR"_s) : -1;
    if (tarih < 0 || satici < 0 || tutar < 0)
        return v;
    QMap<qint64, QMap<QString, double>> gunler;   // day -> salesperson -> amount
    QStringList adlar;
    for (int r : satirlar) {
        // A row without a date is skipped whole, and its amount is not counted anywhere.
        if (ds->isNull(r, tarih))
            continue;
        // TARIH holds days with a fractional time of day. Flooring drops the time, so 45000.2 and
        // 45000.75 both fall on day 45000.
        const qint64 gun = qint64(std::floor(ds->doubleValue(r, tarih)));
        const QString ad = ds->textValue(r, satici);
        if (!adlar.contains(ad))
            adlar << ad;
        gunler[gun][ad] += ds->isNull(r, tutar) ? 0.0 : ds->doubleValue(r, tutar);
    }
    // Series are ordered by name through the locale's collation, ignoring case, so "ali" and "Ali"
    // sort together.
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(adlar.begin(), adlar.end(), [&c](const QString &a, const QString &b) { return c.compare(a, b) < 0; });
    // Day numbers count from 30 Dec 1899: day 0 is that date and day 2 is 1 Jan 1900.
    const QDate kok(1899, 12, 30);
    // The first and last keys of the QMap are the earliest and latest days. The year is printed
    // only when these two fall in different years.
    const bool yillar = !gunler.isEmpty() && kok.addDays(gunler.firstKey()).year() != kok.addDays(gunler.lastKey()).year();
    for (auto it = gunler.cbegin(); it != gunler.cend(); ++it)
        v.kategoriler << kok.addDays(it.key()).toString(yillar ? u"dd.MM.yy"_s : u"dd.MM"_s);
    for (const QString &ad : adlar) {
        GrafikVerisi::Seri s{ad, {}};
        // A salesperson with no sales on a day gets 0 there, so every series holds one value per
        // category.
        for (auto it = gunler.cbegin(); it != gunler.cend(); ++it)
            s.degerler << it.value().value(ad, 0.0);
        v.seriler << s;
    }
    return v;
}

QChart *EnCokSatilanGrafigi(const GrafikVerisi &v, const QString &baslik)
{
    QChart *g = yeniGrafik(baslik);
    g->legend()->hide();
    if (v.bos())
        return g;
    auto *seri = new QHorizontalBarSeries;
    auto *kume = new QBarSet(v.seriler.first().ad);
    // Horizontal bars run bottom up: the largest goes last so it is drawn on top.
    QStringList kategoriler;
    // Walks the categories backwards: A, B, C with values 30, 20, 10 are appended as C, B, A. A is
    // then the top bar.
    for (qsizetype i = v.kategoriler.size() - 1; i >= 0; --i) {
        kategoriler << v.kategoriler[i];
        *kume << v.seriler.first().degerler[i];
    }
    kume->setColor(QColor(47, 116, 200));
    seri->append(kume);
    seri->setBarWidth(0.7);
    g->addSeries(seri);
    auto *y = new QBarCategoryAxis;
    y->append(kategoriler);
    g->addAxis(y, Qt::AlignLeft);
    seri->attachAxis(y);
    const QList<double> &d = v.seriler.first().degerler;
    // The axis is sized from the single largest value; an empty value list counts as 0.
    QValueAxis *x = tutarEkseni(d.isEmpty() ? 0 : *std::max_element(d.cbegin(), d.cend()));
    g->addAxis(x, Qt::AlignBottom);
    seri->attachAxis(x);
    return g;
}

QChart *GunlukSatisGrafigi(const GrafikVerisi &v, const QString &baslik)
{
    QChart *g = yeniGrafik(baslik);
    g->legend()->setAlignment(Qt::AlignBottom);
    QFont yazi = g->legend()->font();
    yazi.setPixelSize(10);
    g->legend()->setFont(yazi);
    if (v.bos()) {
        g->legend()->hide();
        return g;
    }
    auto *seri = new QStackedBarSeries;
    for (const GrafikVerisi::Seri &s : v.seriler) {
        auto *kume = new QBarSet(s.ad);
        for (double d : s.degerler)
            *kume << d;
        seri->append(kume);
    }
    seri->setBarWidth(0.8);
    g->addSeries(seri);
    auto *x = new QBarCategoryAxis;
    x->append(v.kategoriler);
    // More than 8 days would crowd the labels, so they are turned upright.
    if (v.kategoriler.size() > 8)
        x->setLabelsAngle(-90);
    g->addAxis(x, Qt::AlignBottom);
    seri->attachAxis(x);
    double enBuyuk = 0;
    // Stacked bars reach the sum of their series, so the axis is sized from the tallest column.
    // Two salespeople with 300 and 200 on one day give 500.
    for (qsizetype i = 0; i < v.kategoriler.size(); ++i) {
        double toplam = 0;
        for (const GrafikVerisi::Seri &s : v.seriler)
            toplam += s.degerler.value(i);
        enBuyuk = std::max(enBuyuk, toplam);
    }
    QValueAxis *y = tutarEkseni(enBuyuk);
    g->addAxis(y, Qt::AlignLeft);
    seri->attachAxis(y);
    return g;
}
