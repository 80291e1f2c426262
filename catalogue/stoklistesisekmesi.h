#pragma once

#include "basket/sepetortami.h"

#include <QString>
#include <QWidget>

class ClientDataSet;
class GridView;
class QAbstractButton;
class QAction;
class QLineEdit;
class QMenu;
class QTabWidget;
class TForm1;

// The "Stok Listesi" tab page of the main window: the stock grid, its search (started from the main
// window's search bar), the width-dependent layout and the way into the basket line dialog.
class StokListesiSekmesi : public QWidget
{
    Q_OBJECT
public:
    explicit StokListesiSekmesi(TForm1 *anaForm, QWidget *parent = nullptr);

    static QString baslik();

    // The parts of the main window the stock list works with.
    struct Ortam {
        QLineEdit *araedit = nullptr;
        QAbstractButton *SpeedButton2 = nullptr; // "Ara"
        QAbstractButton *SpeedButton1 = nullptr; // "Temizle"
        QWidget *gifstokara = nullptr;
        QTabWidget *sPageControl1 = nullptr;
        QWidget *anaPencere = nullptr;           // its width chooses the layout
        ClientDataSet *stok = nullptr;
        SepetOrtami sepet;                       // sbilgi, bagc, sepet, SepetYukle
    };
    void Bagla(const Ortam &ortam);

    // Enter in the search box: starts a search unless one is running.
    void AramaBaslat();
    void SpeedButton2Click();
    void SpeedButton1Click();
    void StokListesiDuzenle();
    void cxGrid1DBTableView1DblClick();
    void S2Click();

    GridView *cxGrid1;
    QMenu *popstok;
    QAction *S2; // "Sepete Ekle"
    QAction *B1; // "Sipariş Bakiyeleriniz"
    QAction *S3; // "Siparişleri Göster": the order history attaches here

Q_SIGNALS:
    // A search has ended and its continuation has run.
    void AramaBitti(bool basarili);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void kolonlariKur();
    void baslikYaz(const QString &metin);
    void fiyatBilgisiCiz(QPainter *p, const QRect &r, int satir, bool secili);

    TForm1 *m_anaForm;
    Ortam m_ortam;
};
