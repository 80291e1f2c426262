/*
 * Sets up the new-items tab on KatalogSekmesi: the constructor builds the grid with the new-item
 * columns, and yukleme supplies the server call that fills it.
 */
#include "catalogue/yenilersekmesi.h"

#include "catalogue/katalogkolonlari.h"
#include "core/oturum.h"
#include "remote/servermethods1client.h"

using namespace Qt::StringLiterals;

YenilerSekmesi::YenilerSekmesi(Oturum *oturum, ClientDataSet *yeniler, ClientDataSet *sepet, QWidget *mesgul,
                               QWidget *parent)
    : KatalogSekmesi(oturum, yeniler, sepet, mesgul, StokKaynagi::Yeniler, u"=Yeni Stoklar"_s, parent)
{
    setObjectName(u"syeniler"_s);
    QFont yazi(u"Tahoma"_s);
    yazi.setPixelSize(13);
    gridKur(u"cxGrid6"_s, YeniKolonlari(), YeniSayacKolonu(), yazi);
}

QString YenilerSekmesi::baslik()
{
    return u"Yeni Stoklar"_s;
}

SekmeYukleyici::Yukleme YenilerSekmesi::yukleme() const
{
    // The customer number is read now and captured by value, so the worker never reaches the
    // session.
    const qint32 carino = oturum()->sbilgi().FCARINO;
    return [carino](TServerMethods1Client &c) { return c.YenilerVer2(carino); };
}
