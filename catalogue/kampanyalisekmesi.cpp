/*
 * Shows the campaign items tab. It passes its dataset, the basket, the busy indicator, the
 * Kampanyalilar source and the caption suffix to KatalogSekmesi, builds the grid with 11-pixel
 * Arial, and supplies the server call that loads it.
 */
#include "catalogue/kampanyalisekmesi.h"

#include "catalogue/katalogkolonlari.h"
#include "core/oturum.h"
#include "remote/servermethods1client.h"

using namespace Qt::StringLiterals;

KampanyaliSekmesi::KampanyaliSekmesi(Oturum *oturum, ClientDataSet *kampstok, ClientDataSet *sepet, QWidget *mesgul,
                                     QWidget *parent)
    : KatalogSekmesi(oturum, kampstok, sepet, mesgul, StokKaynagi::Kampanyalilar, u"=Kampanyalı"_s, parent)
{
    setObjectName(u"skampanyali"_s);
    QFont yazi(u"Arial"_s);
    yazi.setPixelSize(11);
    gridKur(u"cxkampanyali"_s, KampanyaKolonlari(), KampanyaSayacKolonu(), yazi);
}

QString KampanyaliSekmesi::baslik()
{
    return u"Kampanyalı Stoklar"_s;
}

// The customer number and customer type are read when the load is built and captured by value, so
// the server call does not read the session later.
SekmeYukleyici::Yukleme KampanyaliSekmesi::yukleme() const
{
    const TSonucBilgisi &b = oturum()->sbilgi();
    const qint32 carino = b.FCARINO;
    const qint32 tip = b.FMusteriTipi;
    return [carino, tip](TServerMethods1Client &c) { return c.KampanyaliVer2(carino, tip); };
}
