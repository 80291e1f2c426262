#pragma once

#include <QDialog>

class Oturum;
class QLabel;
class QLineEdit;
class QPushButton;

// "Şifre Değiştirme İsteği": the company's and the user's details, prefilled from the session and
// the workstation's customer card (MobilCariBilgisiGetir), checked and sent to the wholesaler as a
// request mail (MailGonserCari). The password itself changes only when the wholesaler acts.
// Both calls run in the background while the form refuses input; it cannot be closed while a send
// runs. Without a customer card (a salesperson's workstation) the card's fields stay empty.
class Tkullanicikayit : public QDialog
{
    Q_OBJECT
public:
    Tkullanicikayit(Oturum *oturum, QWidget *parent = nullptr);

    // Made over `sahip`, shown modally and released.
    static void Ac(Oturum *oturum, QWidget *sahip);

    // The prefill from the card; runs once when the form is made.
    void KartiAl();
    // "Gönder": the checks, then the request.
    void Button2Click();
    bool calisiyor() const { return m_calisiyor; }

    QLabel *lblid;
    QLineEdit *firmaadi, *adres1, *adres2, *ilce, *sehir, *telefon, *fax, *vd, *vn, *yetkili, *kullaniciadi, *sifre,
        *mail, *kargoambar;
    QPushButton *Button2; // "Gönder"
    QPushButton *Button1; // "Kapat"

Q_SIGNALS:
    // A call of the form has ended (prefill or send).
    void Bitti();

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Oturum *m_oturum;
    QString _idsi;
    bool m_calisiyor = false;
};
