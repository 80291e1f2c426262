#pragma once

#include <QString>
#include <QWidget>

class ClientDataSet;
class GridView;
class Oturum;
class QAction;
class QMenu;
class SekmeYukleyici;

// The "Önceki Siparişler" tab page of the main window: the customer's previous orders, loaded
// each time the tab is shown; from them the order detail, the outstanding balances, the order
// history of every stock, and the reorder of an order's lines into the basket.
class OncekiSiparislerSekmesi : public QWidget
{
    Q_OBJECT
public:
    // `oncekiler` (ONCEKILER) belongs to the main window; `mesgul` is the busy indicator the load
    // shows (gifoncekiler), may be null.
    OncekiSiparislerSekmesi(Oturum *oturum, ClientDataSet *oncekiler, QWidget *mesgul, QWidget *parent = nullptr);

    static QString baslik();

    void soncekiShow();
    bool yukleniyor() const;
    // The order just sent: after the next load it is the top row and focused.
    void YeniSiparis(qint32 idno);
    qint32 yeniSiparis() const { return m_yeniSiparis; }

    void S1Click();                   // "Siparişi İncele", double-click, Enter
    void SipariBakiyeleriniz1Click(); // "Sipariş Bakiyeleriniz"
    void T1Click();                   // "Tüm Siparişler"
    void TekrarSiparisVer1Click();    // "Tekrar Sipariş Ver"
    // The reorder of order `idno`; `bekleyen` refuses input while it runs.
    void TekrarSiparisVer(qint32 idno, QWidget *bekleyen);

    GridView *cxGrid3;
    QMenu *poponceki;
    QAction *S1, *SipariBakiyeleriniz1, *T1, *TekrarSiparisVer1;

Q_SIGNALS:
    // Lines were put into the basket: it must be reloaded.
    void SepetDegisti();
    // A load has ended and the tab's finishing has run.
    void Yuklendi(bool basarisiz);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void kolonlariKur();
    void bitir(bool basarisiz);

    Oturum *m_oturum;
    ClientDataSet *m_oncekiler;
    SekmeYukleyici *m_yukleyici;
    qint32 m_yeniSiparis = 0;
};
