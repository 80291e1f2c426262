#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Which row the basket line dialog is prepared from.
enum class StokKaynagi { StokListesi, Yeniler, Kampanyalilar, SepetSatiri };

// Values read from the source row. Catalogue rows fill the catalogue members, a basket line the
// basket members; K stays null when the row has no value.
struct StokSatiri {
    // catalogue rows (stok, YENILER, kampstok)
    double FIYAT = 0;
    double NETFIYAT = 0;
    double KDVDAHIL = 0;
    QString INDIRIMYAZI; // also on a basket line
    QVariant K;
    // basket line (sepet)
    double BIRIMFIYAT = 0;
    double NETBIRIMFIYAT = 0;
    double MIKTAR = 0;
    double INDIRIMORANI[4] = {0, 0, 0, 0}; // INDIRIMORANI1..4
    // both
    double KDV = 0;
};

// What the dialog shows for a source row. A caption left empty keeps the design caption.
struct AyrintiFiyatlari {
    std::optional<QString> pencereBasligi; // window caption ("Sepete Ekle")
    std::optional<QString> onayYazisi;     // caption of the OK button ("Sipariş ekle")
    std::optional<QString> fiyatBasligi;   // caption of the "Fiyat:" row
    std::optional<QString> indirimBasligi; // caption of the "İndirim:" row
    double birimfiyat = 0;
    double indtutar = 0;
    double kdvdahiltutar = 0;
    double kdvlifiyat = 0;                 // the VAT-included unit price the opening amount uses
    int adet = 1;
    bool birimFiyatDuzenlenir = false;     // the unit price box accepts input
};

AyrintiFiyatlari AyrintiFiyatlariHesapla(StokKaynagi kaynak, const StokSatiri &satir, int musteriTipi);

// Discount rates as the stock list's discount text shows them: the rates above zero joined by
// "+", with only the decimals needed ("10+5", "12,5" in a locale with a decimal comma).
QString IndirimOranlariYazisi(const double oranlar[4]);

// The line amount: Yuvarla(quantity × price).
double SatirTutari(int adet, double kdvliFiyat);
