/*
 * Holds the stock list rules that need no window. These are the search box's mapping of Turkish
 * letters, the grid's column table, the choice of layout by window width, and the text and
 * painting of the "Fiyat Bilgisi" price cell. The column table is built once, on the first call to
 * StokKolonlari, and every caller shares it. The list tab turns each entry into a grid column and
 * names it with StokKolonAdi.
 */
#include "catalogue/stoklistesikurallari.h"

#include "platform/dataset/numberformat.h"

#include <QPainter>
#include <QRect>

using namespace Qt::StringLiterals;

// Example: "çıkış" becomes "cIkIs". Dotless ı becomes upper-case I, while the other lower-case
// letters stay lower case. İ also gives I.
QChar AraHarfCevir(QChar c)
{
    switch (c.unicode()) {
    case 0x011F: return u'g';  // ğ
    case 0x00FC: return u'u';  // ü
    case 0x015F: return u's';  // ş
    case 0x00F6: return u'o';  // ö
    case 0x00E7: return u'c';  // ç
    case 0x0131: return u'I';  // ı
    case 0x011E: return u'G';  // Ğ
    case 0x00DC: return u'U';  // Ü
    case 0x015E: return u'S';  // Ş
    case 0x0130: return u'I';  // İ
    case 0x00D6: return u'O';  // Ö
    case 0x00C7: return u'C';  // Ç
    default: return c;
    }
}

namespace {
using T = StokKolonTuru;

// A column that is hidden, absent from the customisation list, unable to take the focus and
// without a caption. sabit fixes its width.
StokKolonu gizliAlan(const char *alan, int agirlik, T tur, bool sabit)
{
    // Aggregate order is alan, baslik, agirlik, gorunur, tur. The defaulted members are set
    // afterwards.
    StokKolonu k{alan, nullptr, agirlik, false, tur};
    k.listede = false;
    k.odaklanir = false;
    k.sabitGenislik = sabit;
    return k;
}

StokKolonu ortali(StokKolonu k)
{
    k.ortali = true;
    return k;
}

// The order of this list is the column order of the grid.
QList<StokKolonu> kolonlariKur()
{
    QList<StokKolonu> l;
    l << ortali({"DURUM", "Durum", 1, true, T::Durum});
    l << StokKolonu{"OEM1", "Oem1", 2, false, T::Metin};
    l << StokKolonu{"OEM2", "Oem2", 2, false, T::Metin};
    l << StokKolonu{"OEM3", "Oem3", 2, false, T::Metin};
    l << StokKolonu{"BARKOD", "Barkod", 2, true, T::Metin};
    l << StokKolonu{"ADI", "Açıklama", 4, true, T::Metin};
    l << StokKolonu{"OEM4", "Oem4", 2, false, T::Metin};
    StokKolonu stokno = gizliAlan("STOK_STOKNO", 1, T::Sayi, false);
    // The stock number stays hidden and has no filter button. The line dialog and the equivalents
    // lookup read it.
    stokno.filtrelenir = false;
    l << stokno;
    l << StokKolonu{"FINISHKOD", "Finish Kod", 2, false, T::Metin};
    l << StokKolonu{"URETICIKODU", "Üretici Kod", 2, false, T::Metin};
    l << ortali({"RESIM", "Resim", 1, true, T::Resim});
    l << gizliAlan("BARKOD_BARKODNO", 1, T::Metin, true);
    l << StokKolonu{"DIGERADI", "Diğer Adı", 3, false, T::Metin};
    l << gizliAlan("DPKOD", 2, T::Metin, true);
    l << StokKolonu{"OEMNO", "Oem No", 2, false, T::Metin};
    l << StokKolonu{"BIRIM", "Birim", 1, false, T::Metin};
    l << StokKolonu{"MARKA", "Marka", 2, true, T::Metin};
    l << StokKolonu{"MODEL", "Model", 2, true, T::Metin};
    l << StokKolonu{"ANAGRUP", "Ana Grup", 2, false, T::Metin};
    l << StokKolonu{"OZELKOD", "Özel Kod", 2, false, T::Metin};
    l << gizliAlan("KALAN", 1, T::Sayi, true);
    StokKolonu pkod = gizliAlan("PKOD", 1, T::Metin, true);
    // An empty caption, unlike nullptr, makes the list tab turn caption display off for this
    // column.
    pkod.baslik = "";
    l << pkod;
    l << StokKolonu{"KDV", nullptr, 1, false, T::Sayi};
    StokKolonu alinan{"ALINANSIPARIS", nullptr, 1, false, T::Sayi};
    alinan.listede = false;
    l << alinan;
    StokKolonu verilen{"VERILENSIPARIS", nullptr, 1, false, T::Sayi};
    verilen.listede = false;
    l << verilen;
    l << StokKolonu{"LISTEFIYAT1", "Liste Fiyatı", 2, false, T::Sayi};
    l << StokKolonu{"KAMPFIYAT", "Kampanyalı Fiyat", 2, false, T::Sayi};
    l << StokKolonu{"FIYAT", "Liste Fiyatı", 2, false, T::Sayi};
    l << ortali({"Y", "Yeni", 1, true, T::Yeni});
    l << ortali({"K", "Kampanyalı", 1, true, T::Kampanya});
    l << ortali({"INDIRIMYAZI", "İndirim Oran", 2, true, T::Metin});
    l << StokKolonu{"NETFIYAT", "Net Fiyatı", 2, false, T::Sayi};
    l << StokKolonu{"KDVDAHIL", "KDV Dahil Fiyat", 3, true, T::Sayi};
    l << StokKolonu{"FiyatBilgisi", "Fiyat Bilgisi", 2, true, T::FiyatBilgisi};
    return l;
}
} // namespace

const QList<StokKolonu> &StokKolonlari()
{
    // A function-local static: built on the first call, with that initialisation guarded by the
    // language, and returned by reference afterwards.
    static const QList<StokKolonu> kolonlar = kolonlariKur();
    return kolonlar;
}

QString StokKolonAdi(const StokKolonu &k)
{
    // Example: the KALAN column becomes "cxGrid1DBTableView1KALAN". The layout code builds the
    // same names from field names.
    return u"cxGrid1DBTableView1"_s + QLatin1String(k.alan);
}

const QStringList &GenisFiyatKolonlari()
{
    static const QStringList l{u"LISTEFIYAT1"_s, u"KAMPFIYAT"_s, u"NETFIYAT"_s, u"KDVDAHIL"_s};
    return l;
}

StokYerlesimi StokListesiYerlesimi(int pencereGenisligi)
{
    // 1153 pixels or more gives the wide layout with 60-pixel rows. Exactly 1152 pixels is still
    // narrow, with 100-pixel rows.
    if (pencereGenisligi > 1152)
        return {true, 60};
    return {false, 100};
}

QString FiyatBilgisiMetni(double listeFiyat, double kampFiyat, double netFiyat, double kdvDahil,
                          const QLocale &locale)
{
    const QString desen = u"#,###,##0.00"_s;
    const QString satirSonu = u"\r\n"_s;
    QString metin = u"Liste Fiyatı: "_s + formatFloat(desen, listeFiyat, locale) + satirSonu;
    // A campaign price of 0 or less drops that line, leaving three lines. A dealer caller passes 0
    // for this reason.
    if (kampFiyat > 0)
        metin += u"Kampanyalı Fiyat: "_s + formatFloat(desen, kampFiyat, locale) + satirSonu;
    metin += u"NetFiyat: "_s + formatFloat(desen, netFiyat, locale) + satirSonu;
    metin += u"KDV li Fiyat: "_s + formatFloat(desen, kdvDahil, locale) + satirSonu;
    return metin;
}

QColor FiyatBilgisiZemini(int satir, bool secili)
{
    if (secili)
        return StokSeciliRenk();
    // The selection colour replaces the stripes. Otherwise odd rows get one tint and even rows,
    // starting from row 0, get the other.
    return (satir % 2 != 0) ? QColor(244, 249, 255) : QColor(252, 246, 254);
}

QColor StokSeciliRenk()
{
    return QColor(210, 240, 249);
}

void FiyatBilgisiCiz(QPainter *painter, const QRect &hucre, const QString &metin, const QColor &zemin)
{
    // The painter state is saved and restored, so the grid's own painting continues with its
    // settings unchanged.
    painter->save();
    painter->fillRect(hucre, zemin);
    // Qt breaks lines on LF only; the closing line break carries no text of its own.
    QString cizilecek = metin;
    cizilecek.replace(u"\r\n"_s, u"\n"_s);
    // Without this chop the trailing line break would add an empty last line, and vertical
    // centring would push the text upward.
    if (cizilecek.endsWith(u'\n'))
        cizilecek.chop(1);
    const QRect alan = hucre.adjusted(10, 0, -10, 0);
    painter->setPen(Qt::black);
    painter->drawText(alan, Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap, cizilecek);
    painter->restore();
}
