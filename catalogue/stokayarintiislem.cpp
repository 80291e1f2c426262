#include "catalogue/stokayarintiislem.h"

#include "app/baglantiac.h"
#include "app/mesajgoster.h"
#include "catalogue/stokayarinti.h"
#include "platform/dataset/clientdataset.h"
#include "platform/jpegdecoder.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/picturebox.h"
#include "platform/widgets/wholenumberspinbox.h"
#include "remote/baglantiu.h"
#include "remote/connection.h"
#include "remote/errors.h"
#include "remote/servermethods1client.h"

#include <QBuffer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QVariant deger(const ClientDataSet *ds, const QString &alan)
{
    const int f = ds->fieldIndex(alan);
    if (f < 0 || ds->recNo() < 0)
        return {};
    return ds->value(ds->recNo(), f);
}

double sayi(const ClientDataSet *ds, const QString &alan)
{
    return deger(ds, alan).toDouble();
}

QString yazi(const ClientDataSet *ds, const QString &alan)
{
    const int f = ds->fieldIndex(alan);
    if (f < 0 || ds->recNo() < 0)
        return {};
    return ds->displayText(ds->recNo(), f);
}

// Whole numbers the way the dataset fields give them: rounded, not truncated.
qint32 tamSayi(double d)
{
    return static_cast<qint32>(std::lround(d));
}

std::unique_ptr<TSonucBilgisi> oturumKopyasi(const SepetOrtami &o)
{
    return OturumKopyasi(*o.sbilgi);
}


// A catalogue row as SepetEkle2 needs it, taken before the dialog is shown so that whatever happens
// to the dataset meanwhile, the line added is the one the dialog showed.
struct KatalogSatiri {
    qint32 stokno = 0;
    QString barkod, adi;
    double kdv = 0, fiyat = 0, ind1 = 0, ind2 = 0, ind3 = 0, ind4 = 0, k = 0;
};

KatalogSatiri katalogSatiriOku(const ClientDataSet *ds)
{
    KatalogSatiri s;
    s.stokno = tamSayi(sayi(ds, u"STOK_STOKNO"_s));
    s.barkod = deger(ds, u"BARKOD"_s).toString();
    s.adi = deger(ds, u"ADI"_s).toString();
    s.kdv = sayi(ds, u"KDV"_s);
    s.fiyat = sayi(ds, u"FIYAT"_s);
    s.ind1 = sayi(ds, u"IND1"_s);
    s.ind2 = sayi(ds, u"IND2"_s);
    s.ind3 = sayi(ds, u"IND3"_s);
    s.ind4 = sayi(ds, u"IND4"_s);
    s.k = sayi(ds, u"K"_s);
    return s;
}

bool satirEkle(const SepetOrtami &o, const KatalogSatiri &s, int miktar)
{
    auto kopya = oturumKopyasi(o);
    if (!BaglantiAc(*o.bagc, true))
        return false;
    BaglantiKapatici kapat(o.bagc);
    TServerMethods1Client istemci(o.bagc);
    const qint32 sonuc = istemci.SepetEkle2(std::move(kopya), o.sbilgi->FCARINO, s.stokno, s.barkod, s.adi,
                                            miktar, tamSayi(s.kdv), s.fiyat, s.ind1, o.sbilgi->FSirano,
                                            tamSayi(s.k), s.ind2, s.ind3, s.ind4);
    if (sonuc != 1)
        return false;
    if (o.SepetYukle)
        o.SepetYukle();
    return true;
}

struct SepetSatiri {
    QString barkod, stokadi;
    double kdv = 0, ind1 = 0, ind2 = 0, ind3 = 0, ind4 = 0;
};

SepetSatiri sepetSatiriOku(const ClientDataSet *sepet)
{
    SepetSatiri s;
    s.barkod = deger(sepet, u"BARKOD"_s).toString();
    s.stokadi = deger(sepet, u"STOKADI"_s).toString();
    s.kdv = sayi(sepet, u"KDV"_s);
    s.ind1 = sayi(sepet, u"INDIRIMORANI1"_s);
    s.ind2 = sayi(sepet, u"INDIRIMORANI2"_s);
    s.ind3 = sayi(sepet, u"INDIRIMORANI3"_s);
    s.ind4 = sayi(sepet, u"INDIRIMORANI4"_s);
    return s;
}

bool satirGuncelle(const SepetOrtami &o, const SepetSatiri &s, int sirano, double birimFiyat, int miktar)
{
    auto kopya = oturumKopyasi(o);
    if (!BaglantiAc(*o.bagc, true))
        return false;
    BaglantiKapatici kapat(o.bagc);
    TServerMethods1Client istemci(o.bagc);
    const qint32 sonuc = istemci.SepetGuncelle2(std::move(kopya), o.sbilgi->FCARINO, 0, s.barkod, s.stokadi,
                                                miktar, tamSayi(s.kdv), birimFiyat, s.ind1, o.sbilgi->FSirano,
                                                sirano, s.ind2, s.ind3, s.ind4);
    if (sonuc != 1)
        return false;
    if (o.SepetYukle)
        o.SepetYukle();
    return true;
}

// The quantity on OK; an error message and false when the box holds no whole number.
bool miktarAl(const Tstokayarinti &d, int *miktar)
{
    if (d.MiktarOku(miktar))
        return true;
    HataGoster(u"'%1' geçerli bir tam sayı değil"_s.arg(d.adet->cleanText()));
    return false;
}

void katalogdanHazirla(Tstokayarinti &d, const SepetOrtami &o, const ClientDataSet *ds, StokKaynagi tur)
{
    ResimGetir(o, tamSayi(sayi(ds, u"STOK_STOKNO"_s)), d.Image1);
    d.BaslikYaz(yazi(ds, u"BARKOD"_s), yazi(ds, u"ADI"_s), yazi(ds, u"FINISHKOD"_s), yazi(ds, u"MARKA"_s),
                yazi(ds, u"MODEL"_s));
    StokSatiri s;
    s.FIYAT = sayi(ds, u"FIYAT"_s);
    s.NETFIYAT = sayi(ds, u"NETFIYAT"_s);
    s.KDVDAHIL = sayi(ds, u"KDVDAHIL"_s);
    s.KDV = sayi(ds, u"KDV"_s);
    s.INDIRIMYAZI = yazi(ds, u"INDIRIMYAZI"_s);
    s.K = deger(ds, u"K"_s);
    d.FiyatlariYaz(AyrintiFiyatlariHesapla(tur, s, o.sbilgi->FMusteriTipi));
}

void katalogdanEkle(const SepetOrtami &o, ClientDataSet *ds, int stokno, StokKaynagi tur)
{
    if (!ds->locate(u"STOK_STOKNO"_s, stokno))
        return;
    Tstokayarinti d(o.pencere);
    katalogdanHazirla(d, o, ds, tur);
    const KatalogSatiri satir = katalogSatiriOku(ds);
    if (d.exec() != QDialog::Accepted)
        return;
    int miktar = 0;
    if (!miktarAl(d, &miktar))
        return;
    satirEkle(o, satir, miktar);
}

} // namespace

void KatalogdanSepeteEkle(const SepetOrtami &o, ClientDataSet *kaynak, int satir, StokKaynagi tur)
{
    if (!kaynak || satir < 0 || satir >= kaynak->rowCount())
        return;
    const int alan = kaynak->fieldIndex(u"STOK_STOKNO"_s);
    if (alan < 0)
        return;
    const qint32 stokno = tamSayi(kaynak->doubleValue(satir, alan));
    kaynak->locate(u"STOK_STOKNO"_s, stokno);

    if (!o.sepet->isActive() && o.SepetYukle)
        o.SepetYukle();
    if (o.sepet->isActive() && o.sepet->fieldIndex(u"STOKNO"_s) >= 0 && o.sepet->locate(u"STOKNO"_s, stokno)) {
        SepetSatiriDegistir(o, tamSayi(sayi(o.sepet, u"SIRANO"_s)));
        return;
    }
    switch (tur) {
    case StokKaynagi::StokListesi: StokListesindenEkle(o, kaynak, stokno); break;
    case StokKaynagi::Yeniler: YenilerdenEkle(o, kaynak, stokno); break;
    case StokKaynagi::Kampanyalilar: KampanyalilardanEkle(o, kaynak, stokno); break;
    case StokKaynagi::SepetSatiri: break;
    }
}

void StokListesindenEkle(const SepetOrtami &o, ClientDataSet *stok, int stokno)
{
    katalogdanEkle(o, stok, stokno, StokKaynagi::StokListesi);
}

void YenilerdenEkle(const SepetOrtami &o, ClientDataSet *yeniler, int stokno)
{
    katalogdanEkle(o, yeniler, stokno, StokKaynagi::Yeniler);
}

void KampanyalilardanEkle(const SepetOrtami &o, ClientDataSet *kampstok, int stokno)
{
    katalogdanEkle(o, kampstok, stokno, StokKaynagi::Kampanyalilar);
}

void SepetSatiriDegistir(const SepetOrtami &o, int sirano)
{
    const ClientDataSet *sepet = o.sepet;
    Tstokayarinti d(o.pencere);
    ResimGetir(o, tamSayi(sayi(sepet, u"STOKNO"_s)), d.Image1);
    d.BaslikYaz(yazi(sepet, u"BARKOD"_s), yazi(sepet, u"STOKADI"_s), yazi(sepet, u"FINISHKOD"_s),
                yazi(sepet, u"MARKA"_s), yazi(sepet, u"MODEL"_s));
    StokSatiri s;
    s.BIRIMFIYAT = sayi(sepet, u"BIRIMFIYAT"_s);
    s.NETBIRIMFIYAT = sayi(sepet, u"NETBIRIMFIYAT"_s);
    s.MIKTAR = sayi(sepet, u"MIKTAR"_s);
    s.KDV = sayi(sepet, u"KDV"_s);
    d.FiyatlariYaz(AyrintiFiyatlariHesapla(StokKaynagi::SepetSatiri, s, o.sbilgi->FMusteriTipi));
    const SepetSatiri satir = sepetSatiriOku(sepet);
    if (d.exec() != QDialog::Accepted)
        return;
    int miktar = 0;
    if (!miktarAl(d, &miktar))
        return;
    // A change reloads the basket whatever the server said, so a refused change shows the server's state.
    if (!satirGuncelle(o, satir, sirano, d.birimfiyat->value(), miktar) && o.SepetYukle)
        o.SepetYukle();
}

bool SatirEkle(const SepetOrtami &o, ClientDataSet *kaynak, int miktar)
{
    return satirEkle(o, katalogSatiriOku(kaynak), miktar);
}

bool SatirGuncelle(const SepetOrtami &o, int sirano, double birimFiyat, int miktar)
{
    return satirGuncelle(o, sepetSatiriOku(o.sepet), sirano, birimFiyat, miktar);
}

void ResimGetir(const SepetOrtami &o, int stokno, PictureBox *alan)
{
    if (!BaglantiAc(*o.bagc, true))
        return;
    BaglantiKapatici kapat(o.bagc);
    try {
        TServerMethods1Client istemci(o.bagc);
        qint64 boy = 0;
        QByteArray akis = istemci.ResimVer5(stokno, boy);
        if (boy == 0)
            return;
        // Read in blocks of 1024 bytes until a short read, then trust the bytes only if they are
        // exactly the size the server announced.
        QBuffer kaynak(&akis);
        kaynak.open(QIODevice::ReadOnly);
        QByteArray toplanan;
        for (;;) {
            const QByteArray blok = kaynak.read(1024);
            toplanan += blok;
            if (blok.size() < 1024)
                break;
        }
        if (toplanan.size() != boy)
            return;
        QString hata;
        const QImage resim = decodeJpeg(toplanan, &hata);
        if (resim.isNull()) {
            HataGoster(u"JpegError: "_s + hata);
            return;
        }
        alan->setPicture(resim);
    } catch (const ServerError &e) {
        HataGoster(u"ServerError: "_s + e.message());
    } catch (const ConnectionError &e) {
        HataGoster(u"ConnectionError: "_s + e.message());
    } catch (const RemoteError &e) {
        HataGoster(u"WireError: "_s + e.message());
    }
}
