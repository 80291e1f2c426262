#pragma once

#include <QDialog>

class BusyIndicator;
class ClientDataSet;
class GridView;
class Oturum;
class QChart;
class QChartView;
class QDateEdit;
class QLabel;
class QPushButton;
class QSplitter;
class QTabWidget;
class SekmeYukleyici;

// "Raporlar": the orders received and the stocks sold between two days, each in its own tab with
// a chart beside the grid. "Göster" loads only the tab shown, in the background on a connection
// of the session with a copy of the session record; the server keeps the lists to the customers
// the signed-in account may act for. A failed load empties the tab's grid and says so, so rows of
// other dates never stay on show.
class Traporform : public QDialog
{
    Q_OBJECT
public:
    // The session belongs to the opener and must outlive the window.
    explicit Traporform(Oturum *oturum, QWidget *parent = nullptr);
    ~Traporform() override;

    // The menu's "Raporlar": the window maximized and modal, destroyed when closed.
    static void RaporlariAc(Oturum *oturum, QWidget *parent);

    // "Göster": loads the active tab for the days of tarih1 and tarih2 (whole days, sent as they
    // stand, a first day after the last included).
    void Button1Click();
    // "Excel Kaydet" of the active tab's grid; "Grafiği Kaydet" of its chart (PNG).
    void ExcelKaydetClick();
    void GrafikKaydetClick();
    // Writes the active tab's chart to `yol` as PNG; an error text, empty on success.
    QString grafigiYaz(const QString &yol) const;

    bool yukleniyor() const;

    QLabel *Label1;          // "Tarihler"
    QDateEdit *tarih1, *tarih2;
    QPushButton *Button1;    // "Göster"
    QPushButton *Button2;    // "Excel Kaydet"
    QPushButton *Button3;    // "Grafiği Kaydet"
    BusyIndicator *gifrapor;
    QTabWidget *cxPageControl1;
    QWidget *tabsiparis, *tabstok;
    ClientDataSet *siparis, *stok;
    GridView *cxGrid1, *cxGrid2;   // over siparis, stok
    QChartView *siparisGrafik, *stokGrafik;

Q_SIGNALS:
    // A load of `sekme` (tabsiparis or tabstok) has ended and its message, if any, is answered.
    void Yuklendi(QWidget *sekme, bool basarisiz);

private:
    QWidget *ustCubuguKur();
    QWidget *sekmeKur(QWidget *sayfa, GridView *grid, QChartView *grafik);
    void siparisKolonlari();
    void stokKolonlari();
    void grafikleriYenile();
    void mesgulGoster(bool mesgul);

    Oturum *m_oturum;
    SekmeYukleyici *m_siparisYukleyici, *m_stokYukleyici;
};
