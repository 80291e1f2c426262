/*
 * Computes the basket totals over the selected lines only, from a plain list of line values or
 * from the rows of the basket dataset, by keeping the lines whose SEC is 1 and passing them to the
 * shared totals rule, then formats the result with the shared pattern.
 */
#include "basket/sepettoplam.h"

#include "platform/dataset/clientdataset.h"

using namespace Qt::StringLiterals;

namespace {
bool secili(const QVariant &sec)
{
    if (sec.isNull() || !sec.isValid())
        return false;
    bool ok = false;
    const double d = sec.toDouble(&ok);
    return ok && d == 1;
}
} // namespace

SepetToplamlari SepetToplamHesapla(const QList<SepetToplamSatiri> &satirlar)
{
    QList<ToplamSatiri> sayilan;
    for (const SepetToplamSatiri &s : satirlar)
        if (secili(s.SEC))
            sayilan << ToplamSatiri{s.TUTAR, s.INDIRIMTUTAR};
    return ToplamHesapla(sayilan);
}

SepetToplamlari SepetToplamHesapla(const ClientDataSet &sepet)
{
    // On an inactive dataset, or one without a SEC column, sec is -1, so no row counts and the
    // totals are those of an empty selection.
    const int sec = sepet.isActive() ? sepet.fieldIndex(u"SEC"_s) : -1;
    return ToplamHesapla(sepet, [&sepet, sec](int r) { return sec >= 0 && secili(sepet.value(r, sec)); });
}

SepetToplamMetinleri SepetToplamBicimle(const SepetToplamlari &t, const QLocale &locale)
{
    return ToplamBicimle(t, QString::fromUtf16(toplamDeseni), locale);
}
