#pragma once

#include "core/kurulumayarlari.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class BusyIndicator;
class DSConnection;
class Oturum;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TSonucBilgisi;
struct GirisGorevi;

// The login window. Looks up the public address, then signs in: the server checks the program
// version, the workstation, the typed name and password and the active flag, and answers each in
// the order the window acts on them, with the account and a session token when all are right. Returns
// Accepted after a successful sign-in; every other way out ends the process (update window,
// request form, "Vazgeç", a customer choice not made).
class Tgirisform : public QDialog
{
    Q_OBJECT
public:
    // Opens the customer desk for a salesperson (customer type 1 or 2) after the sign-in; true
    // when a customer was chosen. The desk (Tseccari) unless replaced; an empty opener skips the
    // choice.
    using MasaAcici = std::function<bool(Tgirisform *login, Oturum *oturum)>;
    static void setMasaAcici(MasaAcici acici);
    // Starts drawing the window's logo and reading the font database on a second thread, so
    // that the first window comes up sooner; the next login window takes the drawing. Call once
    // the application object exists.
    static void OnceHazirla();

    // The main window's session; the login writes the account into its record and points its
    // connection at the configured host.
    explicit Tgirisform(Oturum *oturum, QWidget *parent = nullptr);
    ~Tgirisform() override;

    QString idsi() const { return m_idsi; }

    void AyarOku();
    void AyarKaydet();
    void Button1Click();   // the sign-in

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Devamet(const QString &ip);
    void girisSonucu(const GirisGorevi &gorev);
    void bosAlanUyarisi(QLineEdit *alan, const QString &metin);
    void tekrarDene(QLineEdit *secilecek);
    void animasyon(bool calisiyor);

    QString m_idsi;
    const KurulumAyarlari m_kurulum = KurulumAyarlari::ver(); // read once per login window
    Oturum *m_oturum;
    DSConnection *m_bagim;
    TSonucBilgisi *m_bilgim;
    std::shared_ptr<std::atomic_bool> m_iptal;   // stops a pending IP lookup when the window goes

    QWidget *m_resim = nullptr;         // Image1
    QCheckBox *m_hatirla = nullptr;     // benihatirla
    QLineEdit *m_adi = nullptr;
    QLineEdit *m_sifre = nullptr;
    QPushButton *m_giris = nullptr;     // Button1
    QPushButton *m_vazgec = nullptr;    // Button2
    BusyIndicator *m_animasyon = nullptr; // RxGIFAnimator1
    QLabel *m_adres = nullptr;          // RxLabel1
};
