#pragma once

#include "requests/istekformu.h"

class Oturum;
class QLabel;
class QLineEdit;

// "Şifre Değiştirme İsteği": the company's and the user's details, prefilled from the session and
// the workstation's customer card (MobilCariBilgisiGetir), checked and sent to the wholesaler as a
// request mail (MailGonserCari). The password itself changes only when the wholesaler acts.
// Both calls run in the background while the form refuses input; it cannot be closed while a send
// runs. Without a customer card (a salesperson's workstation) the card's fields stay empty.
class Tkullanicikayit : public IstekFormu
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
    bool calisiyor() const { return mesgul(); }

    QLabel *lblid;
    QLineEdit *firmaadi, *adres1, *adres2, *ilce, *sehir, *telefon, *fax, *vd, *vn, *yetkili, *kullaniciadi, *sifre,
        *mail, *kargoambar;

Q_SIGNALS:
    // A call of the form has ended (prefill or send).
    void Bitti();

private:
    Oturum *m_oturum;
    QString _idsi;
};
