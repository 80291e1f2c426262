#include "basket/sepettoplam.h"

#include "core/yuvarla.h"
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
    SepetToplamlari t;
    for (const SepetToplamSatiri &s : satirlar) {
        if (!secili(s.SEC))
            continue;
        t.aratoplam = Yuvarla(t.aratoplam + sayi(s.TUTAR));
        t.indirim = Yuvarla(t.indirim + sayi(s.INDIRIMTUTAR));
    }
    t.net = Yuvarla(t.aratoplam - t.indirim);
    t.vergi = Yuvarla(t.net * 1.2) - t.net;
    t.genel = Yuvarla(t.net + t.vergi);
    return t;
}

SepetToplamlari SepetToplamHesapla(const ClientDataSet &sepet)
{
    QList<SepetToplamSatiri> satirlar;
    if (!sepet.isActive())
        return SepetToplamHesapla(satirlar);
    const int sec = sepet.fieldIndex(u"SEC"_s);
    const int tutar = sepet.fieldIndex(u"TUTAR"_s);
    const int indirim = sepet.fieldIndex(u"INDIRIMTUTAR"_s);
    satirlar.reserve(sepet.rowCount());
    for (int r = 0; r < sepet.rowCount(); ++r) {
        SepetToplamSatiri s;
        if (sec >= 0)
            s.SEC = sepet.value(r, sec);
        if (tutar >= 0)
            s.TUTAR = sepet.value(r, tutar);
        if (indirim >= 0)
            s.INDIRIMTUTAR = sepet.value(r, indirim);
        satirlar << s;
    }
    return SepetToplamHesapla(satirlar);
}

SepetToplamMetinleri SepetToplamBicimle(const SepetToplamlari &t, const QLocale &locale)
{
    const QString desen = u"#,###,##0.00"_s;
    return {formatFloat(desen, t.aratoplam, locale), formatFloat(desen, t.indirim, locale),
            formatFloat(desen, t.net, locale), formatFloat(desen, t.vergi, locale),
            formatFloat(desen, t.genel, locale)};
}
