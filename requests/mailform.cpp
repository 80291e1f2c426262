/*
 * Builds the "Mail Gönder" dialog and sends its subject and message through a background server
 * job. The constructor lays out the subject line, the message editor and the base form's button
 * row, and wires Button2 to Button2Click. Button2Click checks both fields, marks the form busy and
 * hands SunucuIsi a worker that fetches the workstation's customer card and then sends the mail.
 * Every outcome, including a failed connection, ends in bitir.
 */
#include "requests/mailform.h"

#include "core/commatext.h"
#include "core/istasyon.h"
#include "core/mesajgoster.h"
#include "core/oturum.h"
#include "core/sunucuisi.h"
#include "remote/mobilstokunit.h"
#include "remote/servermethods1client.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QString hataMetni()
{
    return u"Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !"_s;
}
} // namespace

Tmailform::Tmailform(Oturum *oturum, QWidget *parent) : IstekFormu(parent), m_oturum(oturum)
{
    setObjectName(u"mailform"_s);
    setWindowTitle(u"Mail Gönder"_s);
    _idsi = BilgisayarIdVer();

    baslik = new QLineEdit(this);
    baslik->setObjectName(u"baslik"_s);
    konu = new QPlainTextEdit(this);
    konu->setObjectName(u"konu"_s);
    konu->setLineWrapMode(QPlainTextEdit::NoWrap);
    konu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    konu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves focus out of the message editor instead of inserting a tab character, so the
    // buttons stay reachable from the keyboard.
    konu->setTabChangesFocus(true);
    auto *konuEtiketi = new QLabel(u"Konu:"_s, this);
    konuEtiketi->setBuddy(baslik);
    auto *mailEtiketi = new QLabel(u"Mail:"_s, this);
    mailEtiketi->setBuddy(konu);

    auto *duzen = new QVBoxLayout(this);
    duzen->addWidget(konuEtiketi);
    duzen->addWidget(baslik);
    duzen->addWidget(mailEtiketi);
    duzen->addWidget(konu, 1);
    duzen->addLayout(dugmeSatiri());
    resize(560, 420);
    baslik->setFocus();

    connect(Button2, &QPushButton::clicked, this, &Tmailform::Button2Click);
}

void Tmailform::Ac(Oturum *oturum, QWidget *sahip)
{
    Tmailform form(oturum, sahip);
    form.exec();
}

void Tmailform::Button2Click()
{
    // A click while a send runs is ignored, so only one request is ever in flight.
    if (mesgul())
        return;
    if (baslik->text().trimmed().isEmpty()) {
        baslik->selectAll();
        baslik->setFocus();
        MesajGoster(u"Lütfen Başlık Giriniz !"_s, MsgKind::Warning, MsgButton::Ok);
        return;
    }
    if (konu->toPlainText().trimmed().isEmpty()) {
        konu->selectAll();
        konu->setFocus();
        MesajGoster(u"Lütfen Konu Giriniz !"_s, MsgKind::Warning, MsgButton::Ok);
        return;
    }
    const QString b = baslik->text();
    const QString govde = CommaText(konu->toPlainText().split(u'\n'));
    // Busy is set before the job starts and cleared only in bitir, which every path of the job
    // reaches.
    setMesgul(true);

    SunucuIsiAyari ayar;
    // After the connection message.
    ayar.baglanamadi = [this] { bitir(false); };
    // A server error ends the same way as a failed connection: as a failed send.
    ayar.hatali = ayar.baglanamadi;
    SunucuIsi(
        *m_oturum, this, this,
        [idsi = _idsi, b, govde](TServerMethods1Client &c) {
            try {
                const TMobilCariBilgisi *kart = c.MobilCariBilgisiGetir(0, idsi);
                if (!kart)
                    return false;
                // The card belongs to the first client; the send is another operation.
                TMobilCariBilgisi k;
                k.Kopyala(*kart);
                TServerMethods1Client gonder(c.connection());
                // The server refuses with an error; its number result says nothing more.
                gonder.MailGonserCariNormal(idsi, b, k.FCARIADI, k.FADRES1, k.FADRES2, k.FILCE, k.FSEHIR, k.FTEL1,
                                            k.FFAX1, k.FVERGIDAIRESI, k.FVERGINO, k.FYETKILI, k.FKULLANICIADI,
                                            QString(), k.FMAIL, QString(), govde);
                return true;
            } catch (const std::exception &) {
                return false;
            }
        },
        [this](bool basarili) { bitir(basarili); }, ayar);
}

void Tmailform::bitir(bool basarili)
{
    if (basarili)
        MesajGoster(u"Mail Gönderildi !"_s, MsgKind::Information, MsgButton::Ok);
    else
        MesajGoster(hataMetni(), MsgKind::Error, MsgButton::Ok);
    // Busy is cleared only after the modal message closes, so the form stays locked while the
    // result is on screen; listeners hear of the outcome last.
    setMesgul(false);
    Q_EMIT Gonderildi(basarili);
}
