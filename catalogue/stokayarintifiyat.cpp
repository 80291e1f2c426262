/*
 * Derives the basket line dialog's prices and captions from a stock row, according to the list it
 * came from. Catalogue sources take the unit, net and VAT-included prices from the row and choose
 * captions by the campaign flag K. A basket line takes its own prices and quantity, and turns the
 * dialog into a change of that line. Helpers format the discount rates and the rounded line
 * amount.
 */
#include "catalogue/stokayarintifiyat.h"

#include "remote/yuvarla.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// The campaign flag as the dialog reads it: null or not a number counts as "neither 0 nor above".
std::optional<double> kampanyaBayragi(const QVariant &k)
{
    if (k.isNull() || !k.isValid())
        return std::nullopt;
    bool ok = false;
    const double d = k.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

// The opening amount's price, kdvlifiyat, equals the row's KDVDAHIL.
void katalogFiyatlari(AyrintiFiyatlari &f, const StokSatiri &s)
{
    f.birimfiyat = s.FIYAT;
    f.indtutar = s.NETFIYAT;
    f.kdvdahiltutar = s.KDVDAHIL;
    f.kdvlifiyat = s.KDVDAHIL;
}
} // namespace

AyrintiFiyatlari AyrintiFiyatlariHesapla(StokKaynagi kaynak, const StokSatiri &s, int musteriTipi)
{
    AyrintiFiyatlari f;
    const QString kampanyaBasligi = u"Kampanyalı Fiyat:"_s;
    const std::optional<double> k = kampanyaBayragi(s.K);

    switch (kaynak) {
    case StokKaynagi::StokListesi:
        // A flag of 0 is a plain item and one above 0 a campaign item; with no flag or a negative
        // one nothing is filled, and f keeps its defaults.
        if (k && *k == 0) {
            katalogFiyatlari(f, s);
            f.indirimBasligi = u"İndirim: %"_s + s.INDIRIMYAZI;
        } else if (k && *k > 0) {
            katalogFiyatlari(f, s);
            f.fiyatBasligi = kampanyaBasligi;
            f.indirimBasligi = u"Kampanyalı "_s + s.INDIRIMYAZI;
        }
        break;
    case StokKaynagi::Yeniler:
        // Prices are copied whatever the flag, unlike the stock list case.
        katalogFiyatlari(f, s);
        if (k && *k > 0) {
            f.fiyatBasligi = kampanyaBasligi;
            f.indirimBasligi = u"Kampanyalı "_s + s.INDIRIMYAZI;
        } else {
            f.indirimBasligi = u"İndirim:  % "_s + s.INDIRIMYAZI;
            // Without a campaign, the VAT-included box is recomputed from the net price: NETFIYAT
            // 100 and KDV 20 give 120. kdvlifiyat keeps KDVDAHIL.
            f.kdvdahiltutar = Yuvarla(s.NETFIYAT * (s.KDV / 100 + 1));
        }
        break;
    case StokKaynagi::Kampanyalilar:
        katalogFiyatlari(f, s);
        f.fiyatBasligi = kampanyaBasligi;
        f.indirimBasligi = u"Kampanyalı "_s + s.INDIRIMYAZI;
        break;
    case StokKaynagi::SepetSatiri:
        // A line already in the basket is changed, not added a second time: say so.
        f.pencereBasligi = u"Sepet Satırını Değiştir"_s;
        f.onayYazisi = u"Değiştir"_s;
        // An empty INDIRIMYAZI is replaced by the four rates, so rates 10 and 5 give "İndirim:
        // %10+5".
        f.indirimBasligi = u"İndirim: %"_s
            + (s.INDIRIMYAZI.isEmpty() ? IndirimOranlariYazisi(s.INDIRIMORANI) : s.INDIRIMYAZI);
        f.birimfiyat = s.BIRIMFIYAT;
        f.indtutar = s.NETBIRIMFIYAT;
        f.kdvdahiltutar = Yuvarla(s.NETBIRIMFIYAT * (s.KDV / 100 + 1));
        f.kdvlifiyat = f.kdvdahiltutar;
        // The quantity is rounded to the nearest whole number: 2.6 becomes 3.
        f.adet = static_cast<int>(std::lround(s.MIKTAR));
        break;
    }

    const bool katalogDuzenlenir = kaynak == StokKaynagi::StokListesi || kaynak == StokKaynagi::Yeniler;
    // Only catalogue sources, and only for customer types 1 and 2, allow editing the unit price.
    f.birimFiyatDuzenlenir = katalogDuzenlenir && (musteriTipi == 1 || musteriTipi == 2);
    return f;
}

QString IndirimOranlariYazisi(const double oranlar[4])
{
    QStringList l;
    for (int i = 0; i < 4; ++i)
        if (oranlar[i] > 0)
            l << QLocale().toString(std::round(oranlar[i] * 100) / 100, 'f', QLocale::FloatingPointShortest);
    return l.join(u'+');
}

double SatirTutari(int adet, double kdvliFiyat)
{
    // Rounded by Yuvarla, in the same way TutarHesapla rounds in the dialog.
    return Yuvarla(adet * kdvliFiyat);
}
