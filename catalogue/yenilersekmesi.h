#pragma once

#include "catalogue/katalogsekmesi.h"

// The "Yeni Stoklar" tab page of the main window: the new items (YenilerVer2) in the grid
// cxGrid6, view cxGridDBTableView5 on the dataset YENILER; caption "N=Yeni Stoklar" after a load.
class YenilerSekmesi : public KatalogSekmesi
{
    Q_OBJECT
public:
    // `yeniler` and `sepet` belong to the main window; `mesgul` is the busy indicator gifyeniler.
    YenilerSekmesi(Oturum *oturum, ClientDataSet *yeniler, ClientDataSet *sepet, QWidget *mesgul,
                   QWidget *parent = nullptr);

    static QString baslik();

    GridView *cxGrid6() const { return grid(); }

protected:
    SekmeYukleyici::Yukleme yukleme() const override;
};
