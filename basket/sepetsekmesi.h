#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class ClientDataSet;
class GridView;
class Oturum;
class QLabel;
class QComboBox;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class SecenekGrubu;
class SekmeYukleyici;
class SepetSatiriIslemi;

// The "Sepet" tab page of the main window: the customer's basket as the server holds it, the
// selection of the lines to order, their totals, line change and deletion, delivery and cargo choice,
// the note, and the order submission ("Gönder"). Every server call runs in the background: the
// basket reload through the tab loader, the changes through SunucuIsi while the page refuses input.
class SepetSekmesi : public QWidget
{
    Q_OBJECT
public:
    // `sepet` and `kargo` belong to the main window.
    SepetSekmesi(Oturum *oturum, ClientDataSet *sepet, ClientDataSet *kargo, QWidget *parent = nullptr);
    ~SepetSekmesi() override;

    static QString baslik();

    void ssepetShow();
    // Reloads the basket; `sonra` runs when the reload has ended, with whether it failed. A reload
    // asked for while one runs follows it.
    void SepetYukle(std::function<void(bool basarisiz)> sonra = {});
    // Caption and totals for the rows `sepet` holds now (it was loaded elsewhere).
    void SepetGoster();
    void SepetToplamYaz();
    void SecimKaydet(int sirano, int secim);
    void Button4Click();   // "Hepsini Seç"
    void Button5Click();   // "Seçimleri Kaldır"
    void Deitir1Click();   // "Satır Değiştir", double-click
    void SatrSil1Click();  // "Satır Sil"
    void HepsiniSil1Click(); // "Hepsini Sil"
    void Button2Click();   // "Excel Kaydet"
    void cxGrid2Resize();
    void CariBakiyeUyariBak();
    bool yukleniyor() const;

    // Delivery and cargo choices (sepetkargo.cpp).
    void TeslimKargoDoldur();
    void KargoFirmaDoldur(int gn);
    void boxkargoClick();
    void kargocomboChange();

    // Order submission (sepetgonder.cpp).
    void Button1Click();   // "Gönder"
    void SiparisGonder(int kargoFirma, int kargoTuru, int teslim);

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
    SepetSatiriIslemi *satirIslemi;

Q_SIGNALS:
    // The overdue-account warning has been written into lbluyarbakiye.
    void UyariGeldi();
    void BaslikDegisti(const QString &baslik);
    // Select all / none has ended: the search box takes the focus back when it can.
    void AramaKutusunaDon();
    // A reload, change or order has ended and its messages are answered.
    void IslemBitti();
    // Order `idno` was sent (0 when the server's list did not tell which it is).
    void SiparisGonderildi(qint32 idno);

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hepsiniIsaretle(int secim);
    bool odaklanilanSatiraGit(int *sirano);
    // Flips "Seç" of the current line of `sepet` (the line `sirano`), tells the server, totals.
    void secimiDegistir(int sirano);
    void kargoFirmalariniYaz(ClientDataSet &firmalar); // sepetkargo.cpp
    void sekmeSirasiniKur();

    Oturum *m_oturum;
    ClientDataSet *m_sepet;
    ClientDataSet *m_kargo;
    SekmeYukleyici *m_yukleyici;
    int m_uyariNesli = 0;
    int m_kargoNesli = 0;
};
