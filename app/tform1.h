#pragma once

#include "remote/baglantiu.h"
#include "remote/connection.h"

#include <QMainWindow>

class BusyIndicator;
class ClientDataSet;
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
// strip; it owns the session record `sbilgi`, the connection `bagc` and the tabs' datasets for
// the whole run. Every component carries its name as objectName.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    // Builds the frame and runs the start-up steps that need no user: the session record with
    // the workstation identity, `bagc` at the configured host and port 9090, the web-site menu
    // caption.
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The rest of the start-up: the modal login, the checks that end the process, the
    // adaptation to the customer type and the start-up task. False when the process was ended
    // (only seen where the ending function is replaced).
    bool Baslat();

    // Applied once after the login; looks the named components up, so it applies to whatever
    // exists of them.
    void MusteriTipineUyarla(int musteriTipi);
    // Header fill from the session record (user-interface thread).
    void AnaBilgiAl();

    TSonucBilgisi &sbilgi() { return m_sbilgi; }
    DSConnection &bagc() { return m_bagc; }
    ClientDataSet *veriSeti(const QString &ad) const;   // stok, sepet, kargo, ONCEKILER, ...

    int _acilisadet = 0;
    bool _acilisgoruldu = false;

    static constexpr int sunucuPortu = 9090;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *basligiKur();
    QWidget *aramaCubugunuKur();
    QWidget *sekmeleriKur();
    QWidget *altSeridiKur();
    void menuyuKur();

    TSonucBilgisi m_sbilgi;
    DSConnection m_bagc;

    QLabel *m_kullanici = nullptr;   // kullanicilbl
    QLabel *m_cariAdi = nullptr;     // cariadilbl
    QLabel *m_satici = nullptr;      // saticilbl
    SplitButton *m_menuDugmesi = nullptr;   // Button3
    QMenu *m_genelMenu = nullptr;    // Genelmenu
    QTabWidget *m_sekmeler = nullptr; // sPageControl1
};
