#pragma once

#include "catalogue/stokayarintifiyat.h"

#include <QDialog>

class QLabel;
class QPushButton;
class MoneyEdit;
class PictureBox;
class WholeNumberSpinBox;

// The basket line dialog ("Sepete Ekle"): header data, picture, prices and the amount for the chosen
// quantity. It computes only the line amount; what is sent, and to whom, is decided by its callers
// (catalogue/stokayarintiislem.h). It closes with OK only on a whole number in the quantity's
// range; otherwise it says so and stays open with the text as typed.
class Tstokayarinti : public QDialog
{
    Q_OBJECT
public:
    explicit Tstokayarinti(QWidget *parent = nullptr);

    // Header labels: Barkod, Açıklama, Finish Kod, Marka, Model.
    void BaslikYaz(const QString &barkodText, const QString &adiText, const QString &finishkodText,
                   const QString &markaText, const QString &modelText);
    // Fills the price rows, captions, quantity and kdvlifiyat from the price table.
    void FiyatlariYaz(const AyrintiFiyatlari &f);

    // The message for a quantity that is not a whole number in range.
    QString MiktarHatasi() const;

    // The quantity as the amount rules read it: the box's number, or its minimum 1 when the text is
    // not a whole number.
    int Miktar() const;
    // The quantity as typed; false when the box holds no whole number.
    bool MiktarOku(int *miktar) const;

    // Header.
    QLabel *barkod, *adi, *finishkod, *marka, *model;
    PictureBox *Image1;
    // Value rows.
    QLabel *Label1, *Label2, *indirimoran, *Label3, *sLabel6;
    WholeNumberSpinBox *adet;
    MoneyEdit *birimfiyat, *indtutar, *kdvdahiltutar, *geneltutar;
    QPushButton *ParcaliTus1, *ParcaliTus2;

    double kdvlifiyat = 0;

public Q_SLOTS:
    void accept() override;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *e) override;

private:
    void TutarHesapla();
    void adetChange();
};
