#pragma once

#include <QDialog>

class ClientDataSet;
class GridView;
class Oturum;
class QLabel;
class QPushButton;
class SepetSatiriIslemi;

// "Muadiller": the items that share an OEM number or the manufacturer code with one stock, with
// their status and the customer's prices, those in stock first. Enter or a double-click on a row
// (or "Sepete Ekle") opens the line dialog for it, so an item that is out of stock is replaced by
// an available one in one step.
class Tmuadiller : public QDialog
{
    Q_OBJECT
public:
    // `sepet` is the main window's basket dataset (read to find a stock's line); `kod` and `adi`
    // name the stock whose equivalents are shown.
    Tmuadiller(Oturum *oturum, ClientDataSet *sepet, const QString &kod, const QString &adi, QWidget *parent = nullptr);

    // The rows shown; fill it, then call Hazirla.
    ClientDataSet *muadiller() const { return m_muadiller; }
    // Binds the grid to the rows and focuses the first one.
    void Hazirla();
    void SepeteEkle();

    QLabel *baslikYazi;
    GridView *muadilGrid;
    QPushButton *sepeteEkle;
    QPushButton *kapat;
    SepetSatiriIslemi *satirIslemi;

Q_SIGNALS:
    void SepetDegisti();
    void SepetYuklendi();

private:
    Oturum *m_oturum;
    ClientDataSet *m_muadiller;
    QString m_kod, m_adi;
};
