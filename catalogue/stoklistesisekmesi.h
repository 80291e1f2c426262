#pragma once

#include "catalogue/stokayarintiislem.h"

#include <QString>
#include <QWidget>

class ClientDataSet;
class GridView;
class QAction;
class QMenu;
class Oturum;
class QPainter;
class SekmeYukleyici;

// The "Stok Listesi" tab page of the main window: the stock grid, its search (started from the main
// window's search bar), the width-dependent layout and the way into the basket line dialog.
class StokListesiSekmesi : public QWidget
{
    Q_OBJECT
public:
    // `stok` is the list's own dataset, `sepet` the basket (read to find a stock's line); both
    // belong to the main window.
    StokListesiSekmesi(Oturum *oturum, ClientDataSet *stok, ClientDataSet *sepet, QWidget *parent = nullptr);

    static QString baslik();

    // A search for `metin` (the search box's text) in the background, narrowed by the vehicle
    // filter when one is set. False when one already runs.
    bool Ara(const QString &metin);
    // A code read by a barcode scanner: searched like typed text; when an item has it as its barcode
    // or as its stock code, the line dialog opens for that item at once.
    bool BarkodAra(const QString &kod);
    // The vehicle every later search is narrowed to (both empty: none); the caption says so.
    void AracFiltresiKoy(const QString &marka, const QString &model);
    QString aracMarkasi() const { return m_marka; }
    QString aracModeli() const { return m_model; }
    // "Muadiller" (F6): the items sharing an OEM number or the manufacturer code with the focused
    // stock, in their own window (nothing without a focused stock).
    void MuadilleriGoster();
    bool araniyor() const;
    // "Temizle": the list emptied, its caption back to the plain name.
    void Temizle();
    // Fits the columns to the main window's width (the 1152-pixel rule).
    void StokListesiDuzenle(int pencereGenisligi);

    void cxGrid1DBTableView1DblClick();
    void S2Click();
    // "Siparişleri Göster": the order history of the focused stock (nothing without one).
    void S3Click();

    GridView *cxGrid1;
    QMenu *popstok;
    QAction *S2; // "Sepete Ekle"
    QAction *B1; // "Sipariş Bakiyeleriniz": BakiyeleriGoster
    QAction *S3; // "Siparişleri Göster": SiparisleriGoster
    QAction *M2; // "Muadiller" (F6)
    SepetSatiriIslemi *satirIslemi;

Q_SIGNALS:
    // A search has started: the search box refuses input and the busy indicator shows.
    void AramaBasladi();
    // A search has ended and its continuation has run.
    void AramaBitti(bool basarili);
    void BaslikDegisti(const QString &baslik);
    // A line was added or changed from this list: the basket must be reloaded.
    void SepetDegisti();
    void SepetYuklendi();
    // The order history of stock `stokno` is wanted.
    void SiparisleriGoster(qint32 stokno);
    // The customer's outstanding order balances are wanted.
    void BakiyeleriGoster();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void kolonlariKur();
    QString baslikMetni(bool basarisiz) const;
    void okutulaniAc(const QString &kod);
    void fiyatBilgisiCiz(QPainter *p, const QRect &r, int satir, bool secili);

    Oturum *m_oturum;
    ClientDataSet *m_stok;
    ClientDataSet *m_sepet;
    SekmeYukleyici *m_yukleyici;
    QString m_marka, m_model;
    bool m_muadilAraniyor = false;
    int m_pencereGenisligi = 0;
};
