/*
 * Computes an order's totals from its line amounts, given either as a list of lines or as the
 * counted rows of a dataset, and formats the five totals as texts. The dataset overload only
 * collects the TUTAR and INDIRIMTUTAR cells into lines and hands them to the list overload.
 */
#include "remote/toplamkurali.h"

#include "remote/yuvarla.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/numberformat.h"

using namespace Qt::StringLiterals;

namespace {
double sayi(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}
} // namespace

Toplamlar ToplamHesapla(const QList<ToplamSatiri> &satirlar)
{
    Toplamlar t;
    for (const ToplamSatiri &s : satirlar) {
        t.aratoplam = Yuvarla(t.aratoplam + sayi(s.TUTAR));
        t.indirim = Yuvarla(t.indirim + sayi(s.INDIRIMTUTAR));
    }
    t.net = Yuvarla(t.aratoplam - t.indirim);
    // Tax is the rounded taxed net minus the net, not 20 % rounded on its own, so net plus tax
    // equals the rounded taxed net before the final rounding.
    t.vergi = Yuvarla(t.net * 1.2) - t.net;
    t.genel = Yuvarla(t.net + t.vergi);
    return t;
}

Toplamlar ToplamHesapla(const ClientDataSet &ds, const std::function<bool(int row)> &sayilir)
{
    QList<ToplamSatiri> satirlar;
    if (!ds.isActive())
        return ToplamHesapla(satirlar);
    // A negative index means the column is absent; that cell then stays a null QVariant, which
    // sayi counts as 0.
    const int tutar = ds.fieldIndex(u"TUTAR"_s);
    const int indirim = ds.fieldIndex(u"INDIRIMTUTAR"_s);
    satirlar.reserve(ds.rowCount());
    for (int r = 0; r < ds.rowCount(); ++r) {
        if (sayilir && !sayilir(r))
            continue;
        ToplamSatiri s;
        if (tutar >= 0)
            s.TUTAR = ds.value(r, tutar);
        if (indirim >= 0)
            s.INDIRIMTUTAR = ds.value(r, indirim);
        satirlar << s;
    }
    return ToplamHesapla(satirlar);
}

ToplamMetinleri ToplamBicimle(const Toplamlar &t, const QString &genelDesen, const QLocale &locale)
{
    // The first four totals always use the fixed pattern; only the grand total takes the caller's
    // pattern.
    const QString desen = QString::fromUtf16(toplamDeseni);
    return {formatFloat(desen, t.aratoplam, locale), formatFloat(desen, t.indirim, locale),
            formatFloat(desen, t.net, locale), formatFloat(desen, t.vergi, locale),
            formatFloat(genelDesen, t.genel, locale)};
}
