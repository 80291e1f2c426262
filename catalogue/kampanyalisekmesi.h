#pragma once

#include "catalogue/katalogsekmesi.h"

// The "Kampanyalı Stoklar" tab page of the main window: the campaign items (KampanyaliVer2, the
// customer type in its parameter `satici`) in the grid cxkampanyali, view
// cxGridDBTableViewkampanyali on the dataset kampstok; caption "N=Kampanyalı" after a load.
class KampanyaliSekmesi : public KatalogSekmesi
{
    Q_OBJECT
public:
    // `kampstok` and `sepet` belong to the main window; `mesgul` is the busy indicator gifkampanyali.
    KampanyaliSekmesi(Oturum *oturum, ClientDataSet *kampstok, ClientDataSet *sepet, QWidget *mesgul,
                      QWidget *parent = nullptr);

    static QString baslik();

    GridView *cxkampanyali() const { return grid(); }

protected:
    SekmeYukleyici::Yukleme yukleme() const override;
};
