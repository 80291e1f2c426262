#pragma once

#include "catalogue/stokayarintifiyat.h"
#include "core/sekmeyukleyici.h"

#include <QString>
#include <QWidget>

class ClientDataSet;
class GridView;
class Oturum;
class SepetSatiriIslemi;
struct GridColumn;

// A catalogue list tab loaded each time it is shown (the new items and the campaign items): a
// read-only grid on the tab's dataset, loaded through the tab-loading pattern, the count in the
// caption, the screen-dependent column layout, and a double-click (or Enter) on a row into the
// basket line dialog.
class KatalogSekmesi : public QWidget
{
    Q_OBJECT
public:
    GridView *grid() const { return m_grid; }
    ClientDataSet *veri() const { return m_veri; }
    SepetSatiriIslemi *satirIslemi = nullptr;

    // The show handler's load; false when one of this tab already runs (it brings fresh rows).
    bool Yukle();
    bool yukleniyor() const;
    // Double-click on the focused row: its basket line changed, or the stock added.
    void CiftTiklama();
    // The screen-dependent layout with the grid's width (only while the grid is enabled).
    void Duzenle();

Q_SIGNALS:
    void BaslikDegisti(const QString &baslik);
    void SepetDegisti();
    void SepetYuklendi();
    // A load has ended and its continuation has run.
    void Yuklendi(bool basarili);

protected:
    // `sayac` follows the row count in the caption ("=Yeni Stoklar").
    KatalogSekmesi(Oturum *oturum, ClientDataSet *veri, ClientDataSet *sepet, QWidget *mesgul, StokKaynagi kaynak,
                   const QString &sayac, QWidget *parent);
    void gridKur(const QString &ad, const QList<GridColumn> &kolonlar, const QString &sayacKolonu, const QFont &yazi);
    // Made on the user-interface thread: the load with the values it needs captured.
    virtual SekmeYukleyici::Yukleme yukleme() const = 0;

    Oturum *oturum() const { return m_oturum; }
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Oturum *m_oturum;
    ClientDataSet *m_veri;
    StokKaynagi m_kaynak;
    QString m_sayac;
    GridView *m_grid = nullptr;
    QWidget *m_mesgul;
    SekmeYukleyici *m_yukleyici = nullptr;
};
