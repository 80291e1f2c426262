#pragma once

#include <QDialog>

#include <memory>

class ClientDataSet;
class GridView;
class QPushButton;
class SiparisDipPaneli;
class TSiparisDipAyrinti;

// "Sipariş Ayrıntısı": the lines of one order with their totals, the order's delivery and cargo
// data and the messages about it. It only shows what it is given (the opener loads it) and lives
// for one modal showing.
class Tayrinti_siparis : public QDialog
{
    Q_OBJECT
public:
    explicit Tayrinti_siparis(QWidget *parent = nullptr);
    ~Tayrinti_siparis() override;

    // Totals of every line of `sepet` (there is no selection), grand total with two integer digits.
    void SepetHesapla();
    // Footer labels and notes from `asagi`, the seller's note appended.
    void DipYaz();
    // Left edge 50, the screen's width less 100, its height less 150.
    void Goster();
    void Button2Click(); // "Excel Kaydet"
    void cxGrid2Resize();

    qint32 idno = 0;     // the order shown
    ClientDataSet *sepet;
    std::unique_ptr<TSiparisDipAyrinti> asagi;
    GridView *cxGrid2;
    SiparisDipPaneli *dip;
    QPushButton *Button1, *Button2, *Button3;

Q_SIGNALS:
    // "Tekrar Sipariş Ver": the order's lines are wanted in the basket again.
    void TekrarSiparisIstendi(qint32 idno);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
