#pragma once

#include "core/oturum.h"

#include <QMainWindow>

#include <memory>

class AracFiltresi;
class BakiyelerSekmesi;
class BusyIndicator;
class CariEkstreSekmesi;
class ClientDataSet;
class DuyurularSekmesi;
class KampanyaliSekmesi;
class MesgulKilidi;
class OdakTutucu;
class OncekiSiparislerSekmesi;
class SepetSekmesi;
class StokListesiSekmesi;
class UpperLineEdit;
class YenilerSekmesi;
class GifAnimator;
class MarqueeLabel;
class PictureMarquee;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class SplitButton;

// The main window: header, banner strip, search bar, the eight tabs, status legend and marquee
// strip. It owns the session (the record `sbilgi` and the connection settings `bagc`) and the
// tabs' datasets for the whole run, hands them to the tabs it makes, and connects the tabs'
// signals to each other in one place (baglantilariKur); no tab knows another. Every component
// carries its name as objectName.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    // Builds the frame and runs the start-up steps that need no user: the session record with
    // the workstation identity, `bagc` at the configured host and port 9090 (OturumuHazirla), the
    // web-site menu caption.
    explicit TForm1(QWidget *parent = nullptr);
    // The same around a session prepared before it (the program shows the login on the session
    // first and builds the window behind it); the window takes the session over.
    explicit TForm1(Oturum *oturum, QWidget *parent = nullptr);
    ~TForm1() override;

    // The rest of the start-up: the modal login, the checks that end the process, the
    // adaptation to the customer type and the start-up task. False when the process was ended
    // (only seen where the ending function is replaced).
    bool Baslat();
    // Baslat after the login window has closed, accepted or not.
    bool GirisSonrasi(bool girildi);

    // Start-up steps 5-7 on a new session: the record's workstation identity, `bagc` at the
    // configured host and port. Returns `oturum`.
    static Oturum *OturumuHazirla(Oturum *oturum);

    // Applied once after the login; looks the named components up, so it applies to whatever
    // exists of them.
    void MusteriTipineUyarla(int musteriTipi);
    // Header fill from the session record (user-interface thread).
    void AnaBilgiAl();

    Oturum *oturum() const { return m_oturum; }
    TSonucBilgisi &sbilgi() { return m_oturum->sbilgi(); }
    DSConnection &bagc() { return m_oturum->bagc(); }

    // The tabs' datasets.
    ClientDataSet *stok() const { return m_stok; }
    ClientDataSet *sepet() const { return m_sepet; }
    ClientDataSet *kargo() const { return m_kargo; }
    ClientDataSet *ONCEKILER() const { return m_oncekiler; }
    ClientDataSet *EKSTRE() const { return m_ekstre; }
    ClientDataSet *YENILER() const { return m_yeniler; }
    ClientDataSet *kampstok() const { return m_kampstok; }

    StokListesiSekmesi *stokListesi() const { return m_stokListesi; }
    SepetSekmesi *sepetSekmesi() const { return m_sepetSekmesi; }
    OncekiSiparislerSekmesi *oncekiSiparisler() const { return m_oncekiSekmesi; }
    BakiyelerSekmesi *bakiyeler() const { return m_bakiyelerSekmesi; }

    // Whether a window still waits for the server: a call of SunucuIsi, the stock search, the
    // basket's reload, a basket line flow or the load of an account tab.
    bool sunucuBekleniyor() const;

    // "Başka Cari Seç": the desk, then whatever way it closed, everything that depends on the
    // customer follows the session record.
    void BaskaCariSec();

    // The action text of an announcement or an opening advert: "#KAMPANYA#" the campaign tab
    // (nothing while that tab is hidden), "#YENİ#" the new items tab, any other text not blank a
    // stock search for it (while the search box waits for a call, once it is enabled again).
    // Compared exactly. Under a modal dialog it waits until the dialog has closed.
    void DuyuruEylemi(const QString &arama);
    // The general menu: "Mail Gönder", "Şifre Değiştirme İsteği", the web site.
    void M1Click();
    void N4Click();
    void WebSitesiClick();

    int _acilisadet = 0;
    bool _acilisgoruldu = false;

    static constexpr int sunucuPortu = 9090;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *basligiKur();
    QWidget *aramaCubugunuKur();
    QWidget *sekmeleriKur();
    QWidget *altSeridiKur();
    void menuyuKur();
    void baglantilariKur();
    void aramaBaslat();
    void aramaKutusunaDon();
    // Down in the search box: the first row of the results takes the focus.
    void sonuclaraGec();
    void sekmeBasligi(QWidget *sayfa, const QString &baslik);
    void mesgul(bool mesgul);
    void resimleriCiz();

    Oturum *m_oturum;
    ClientDataSet *m_stok, *m_sepet, *m_kargo, *m_oncekiler, *m_ekstre, *m_yeniler, *m_kampstok;
    StokListesiSekmesi *m_stokListesi = nullptr;
    SepetSekmesi *m_sepetSekmesi = nullptr;
    CariEkstreSekmesi *m_cariEkstre = nullptr;
    OncekiSiparislerSekmesi *m_oncekiSekmesi = nullptr;
    BakiyelerSekmesi *m_bakiyelerSekmesi = nullptr;
    YenilerSekmesi *m_yeniSekmesi = nullptr;
    KampanyaliSekmesi *m_kampanyaSekmesi = nullptr;
    DuyurularSekmesi *m_duyuruSekmesi = nullptr;
    UpperLineEdit *m_araedit = nullptr;
    QToolButton *m_ara = nullptr;        // SpeedButton2
    QToolButton *m_temizle = nullptr;    // SpeedButton1
    AracFiltresi *m_aracFiltresi = nullptr;
    QPushButton *m_musteriTus = nullptr; // musteritus
    QWidget *m_aramaCubugu = nullptr;    // Panel2
    BusyIndicator *m_gifstokara = nullptr;
    std::unique_ptr<MesgulKilidi> m_cubukKilidi, m_sekmeKilidi;

    QLabel *m_kullanici = nullptr;   // kullanicilbl
    QLabel *m_cariAdi = nullptr;     // cariadilbl
    QLabel *m_satici = nullptr;      // saticilbl
    SplitButton *m_menuDugmesi = nullptr;   // Button3
    // Drawn on the first show (resimleriCiz), not behind the login.
    QLabel *m_logo = nullptr;               // Image1
    GifAnimator *m_banner = nullptr;        // RxGIFAnimator1
    QLabel *m_araIkonu = nullptr;           // Image2
    bool m_resimlerCizildi = false;
    // A search asked by an announcement or advert while the search box was disabled.
    QString m_bekleyenArama;
    QMenu *m_genelMenu = nullptr;    // Genelmenu
    QAction *m_hizliSiparis = nullptr; // HizliSiparis, Ctrl+Q
    QTabWidget *m_sekmeler = nullptr; // sPageControl1
    OdakTutucu *m_odakTutucu = nullptr;
};
