#pragma once

#include "requests/istekformu.h"

class Oturum;
class QLineEdit;
class QPlainTextEdit;

// "Mail Gönder": a subject and a message to the wholesaler. The send runs in the background: the
// workstation's customer card (MobilCariBilgisiGetir) supplies the company's and the account's
// details, then MailGonserCariNormal takes the subject as typed and the message's lines in comma
// text. Never the stored password: that field goes empty. No card, a server answer of 0 or less,
// or any error is a failed send. The form stays open with its texts, and it cannot be closed
// while a send runs.
class Tmailform : public IstekFormu
{
    Q_OBJECT
public:
    Tmailform(Oturum *oturum, QWidget *parent = nullptr);

    // Made over `sahip`, shown modally and released.
    static void Ac(Oturum *oturum, QWidget *sahip);

    void Button2Click();
    bool gonderiliyor() const { return mesgul(); }

    QLineEdit *baslik;
    QPlainTextEdit *konu;

Q_SIGNALS:
    // A send has ended and its message has been shown.
    void Gonderildi(bool basarili);

private:
    void bitir(bool basarili);

    Oturum *m_oturum;
    QString _idsi;
};
