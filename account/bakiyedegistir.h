#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class WholeNumberSpinBox;

// "Bakiye Değiştir": the new outstanding balance of an order line.
class Tbakiyedegistir : public QDialog
{
    Q_OBJECT
public:
    explicit Tbakiyedegistir(QWidget *parent = nullptr);

    // The new balance starts at the line's balance (kept within 1 to 1000).
    void setEskiBakiye(double kalan);

    QLabel *barkod, *adi, *finishkod, *marka, *model, *alinansiparis, *teslimedilen, *elimizde, *eskibakiye;
    QLabel *elimizdeBaslik;
    WholeNumberSpinBox *adet; // "Yeni bakiye:", 1 to 1000
    QPushButton *Button1, *Button2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
