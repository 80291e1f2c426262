#pragma once

#include <QDialog>

class MoneyEdit;
class QLabel;
class QPushButton;

// "Fiyat Değiştir": a new unit price and discount rate of an order line, with the net and the
// VAT-included price they give.
class Tfiyatdegistir : public QDialog
{
    Q_OBJECT
public:
    explicit Tfiyatdegistir(QWidget *parent = nullptr);

    void setDegerler(double fiyat, double iskonto);
    // Net and VAT-included price of what the two fields hold; "Değiştir" only for a price above 0
    // and a rate from 0 to 100.
    void NetHesapla();
    bool gecerli() const;

    // Net = price less rate % of it (a rate of 0 or below leaves the price); VAT-included = net × 1.2.
    static double net(double fiyat, double iskonto);

    MoneyEdit *_fiyat, *_iskonto;
    QLabel *LBLNET, *LABELKDV, *uyari;
    QPushButton *Button1, *Button2;
};
