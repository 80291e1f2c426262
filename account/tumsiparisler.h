#pragma once

#include <QDialog>

class ClientDataSet;
class GridView;
class Oturum;
class QPushButton;

// "Sipariş Hareketleri": the order lines of the session's customer, of every stock or of one.
// Lives for one modal showing; its opener loads it.
class Ttumsiparisler : public QDialog
{
    Q_OBJECT
public:
    // `musteriTipi` adapts the columns: types 1 and 2 see "Eldeki", type 3 no "Durum".
    explicit Ttumsiparisler(int musteriTipi, QWidget *parent = nullptr);

    // The history of stock `stokno` (0: every stock) of the session's customer: loaded in the
    // background while `bekleyen` refuses input, then shown modally over `sahip`. A failure is
    // shown with its text and the window is not opened.
    static void SiparisHareketAc(Oturum *oturum, QWidget *sahip, QWidget *bekleyen, qint32 stokno);

    // Left and top edges 50, the screen's width less 100, its height less 150.
    void Goster();

    qint32 stokno = 0;
    ClientDataSet *bakiyesepet;
    GridView *cxGrid1;
    QPushButton *Button1, *Button2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
