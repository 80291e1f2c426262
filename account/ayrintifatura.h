#pragma once

#include <QDialog>

class ClientDataSet;
class GridView;
class Oturum;
class QLabel;
class QPushButton;

// The invoice window "Evrak Ayrıntısı": the invoice's lines, its header values and the server's
// totals. Nothing is recomputed here.
class Tayrinti_fatura : public QDialog
{
    Q_OBJECT
public:
    explicit Tayrinti_fatura(QWidget *parent = nullptr);
    ~Tayrinti_fatura() override;

    // FaturaAc: loads the lines (FaturaGetir) and the totals (FaturaAltGetir) of document `idno`
    // of the session's customer in the background while `bekleyen` refuses input, then shows the
    // window modally. Lines or totals not loaded: no window; loaded without rows: an empty one.
    static void FaturaAc(Oturum *oturum, QWidget *bekleyen, qint32 idno);

    // Takes the loaded rows (the datasets are left empty). The invoice needs at least one row
    // of each.
    void Doldur(ClientDataSet &satirlar, ClientDataSet &toplamlar);
    // Column widths, header and totals, window size, then the display format of the lines.
    void EnIyile();

    ClientDataSet *fatura;
    ClientDataSet *alt;
    GridView *cxGrid2;
    QLabel *_tarih, *_evrakcinsi, *_saticiadi, *_evrakno, *_vadegun;
    QLabel *aratoplaml, *indiriml, *nettutarl, *vergil, *geneltoplaml;
    QPushButton *Kapat, *Button2;


protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void kolonlariKur();
    void genislikleriSigdir();

    QList<int> m_enIyi;   // best-fit widths of the visible columns, before fitting to the grid
};
