#pragma once

#include "basket/sepetortami.h"

#include <QString>
#include <QWidget>

#include <memory>

class ClientDataSet;
class GridView;
class QLabel;
class QComboBox;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class SecenekGrubu;
class TForm1;

// The "Sepet" tab page of the main window: the customer's basket as the server holds it, the
// selection of the lines to order, their totals, line change and deletion, delivery and cargo choice,
// the note, and the order submission ("Gönder"). Every operation runs on the user-interface thread
// over the main connection; only the overdue-account warning is fetched on a thread of its own.
class SepetSekmesi : public QWidget
{
    Q_OBJECT
public:
    explicit SepetSekmesi(TForm1 *anaForm, QWidget *parent = nullptr);
    ~SepetSekmesi() override;

    static QString baslik();

    // The parts of the main window the basket works with.
    struct Ortam {
        TSonucBilgisi *sbilgi = nullptr;
        DSConnection *bagc = nullptr;
        ClientDataSet *sepet = nullptr;
        ClientDataSet *kargo = nullptr;
        QTabWidget *sPageControl1 = nullptr;
        QLineEdit *araedit = nullptr;
    };
    void Bagla(const Ortam &ortam);

    // What the catalogue tabs and other windows need to reach the basket.
    SepetOrtami sepetOrtami();

    void ssepetShow();
    void SepetYukle();
    void SepetToplamYaz();
    void SecimKaydet(int sirano, int secim);
    void TeslimKargoDoldur();
    void KargoFirmaDoldur(int gn);
    void Button4Click();   // "Hepsini Seç"
    void Button5Click();   // "Seçimleri Kaldır"
    void Deitir1Click();   // "Satır Değiştir", double-click
    void SatrSil1Click();  // "Satır Sil"
    void HepsiniSil1Click(); // "Hepsini Sil"
    void boxkargoClick();
    void kargocomboChange();
    void Button2Click();   // "Excel Kaydet"
    void cxGrid2Resize();
    void CariBakiyeUyariBak();

    // Order submission (sepetgonder.cpp).
    void Button1Click();   // "Gönder"
    bool SiparisGonder(int kargoFirma, int kargoTuru, int teslim);

    GridView *cxGrid2;
    QMenu *PopupMenu1;
    QAction *Deitir1, *SatrSil1, *HepsiniSil1;
    QWidget *panelsec;
    QPushButton *Button4, *Button5;
    QLabel *lbluyarbakiye;
    QWidget *Panel4;
    SecenekGrubu *teslimbox, *boxkargo;
    QComboBox *kargocombo;
    QLabel *uyarikargo;
    QPlainTextEdit *aciklamagir;
    QWidget *Panel6;
    QLabel *aratoplaml, *indiriml, *nettutarl, *vergil, *geneltoplaml;
    QPushButton *Button1, *Button2;

Q_SIGNALS:
    // The overdue-account warning has been written into lbluyarbakiye.
    void UyariGeldi();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void kolonlariKur();
    void hepsiniIsaretle(int secim);
    bool odaklanilanSatiraGit(int *sirano);
    void baslikYaz(const QString &metin);
    std::unique_ptr<TSonucBilgisi> oturumKopyasi() const;

    TForm1 *m_anaForm;
    Ortam m_ortam;
    int m_uyariNesli = 0;
};

// Wires the stock list and basket tabs of the main window to its search bar, datasets, session
// record and connection. Called once by TForm1 when its frame is built.
void SiparisYolunuBagla(TForm1 *form);
