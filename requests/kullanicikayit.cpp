/*
 * Builds a modal form that collects company and user details with this computer's ID and sends
 * them to the server as a request. Ac builds the form, starts KartiAl to fetch the card stored for
 * the ID, then runs the dialog; the fetched fields fill the address edits when the call returns.
 * Button2Click checks the required edits, copies all fourteen texts and sends them in one server
 * call. Both calls set the form busy first, clear it on success, connection failure or error, and
 * emit Bitti at the end.
 */
#include "requests/kullanicikayit.h"

#include "core/istasyon.h"
#include "core/mesajgoster.h"
#include "core/oturum.h"
#include "core/sunucuisi.h"
#include "remote/mobilstokunit.h"
#include "remote/servermethods1client.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Carries the card from the server callable to the UI callable; var stays false when the server
// has no card for the ID.
struct Kart {
    bool var = false;
    QString adres1, adres2, ilce, sehir, tel, fax, vd, vn;
};

// Each edit's object name is the name of the member that holds it.
QLineEdit *kutu(const QString &ad, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(ad);
    return e;
}

// Two edits on one row under one label.
QWidget *cift(QLineEdit *sol, QLineEdit *sag, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(sol);
    l->addWidget(sag);
    return w;
}

} // namespace

Tkullanicikayit::Tkullanicikayit(Oturum *oturum, QWidget *parent) : IstekFormu(parent), m_oturum(oturum)
{
    setObjectName(u"kullanicikayit"_s);
    setWindowTitle(u"Şifre Değiştirme İsteği"_s);
    // Read once here and reused by both server calls.
    _idsi = BilgisayarIdVer();

    lblid = new QLabel(u"Bilgisayar ID: "_s + _idsi, this);
    lblid->setObjectName(u"lblid"_s);
    // Selectable, so the user can copy the ID.
    lblid->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *firma = new QGroupBox(u"Firma Bilgileri"_s, this);
    firma->setObjectName(u"GroupBox1"_s);
    firmaadi = kutu(u"firmaadi"_s, firma);
    adres1 = kutu(u"adres1"_s, firma);
    adres2 = kutu(u"adres2"_s, firma);
    ilce = kutu(u"ilce"_s, firma);
    sehir = kutu(u"sehir"_s, firma);
    telefon = kutu(u"telefon"_s, firma);
    fax = kutu(u"fax"_s, firma);
    vd = kutu(u"vd"_s, firma);
    vn = kutu(u"vn"_s, firma);
    yetkili = kutu(u"yetkili"_s, firma);
    auto *fl = new QFormLayout(firma);
    fl->addRow(u"Firma Adı:"_s, firmaadi);
    fl->addRow(u"Adres:"_s, adres1);
    fl->addRow(u"Adres2:"_s, adres2);
    fl->addRow(u"İlçe/Şehir:"_s, cift(ilce, sehir, firma));
    fl->addRow(u"Telefon/Fax:"_s, cift(telefon, fax, firma));
    fl->addRow(u"Vergi Dairesi / No:"_s, cift(vd, vn, firma));
    fl->addRow(u"Yetkili:"_s, yetkili);

    auto *kullanici = new QGroupBox(u"Kullanıcı Bilgileri"_s, this);
    kullanici->setObjectName(u"GroupBox2"_s);
    kullaniciadi = kutu(u"kullaniciadi"_s, kullanici);
    sifre = kutu(u"sifre"_s, kullanici);
    mail = kutu(u"mail"_s, kullanici);
    kargoambar = kutu(u"kargoambar"_s, kullanici);
    auto *kl = new QFormLayout(kullanici);
    kl->addRow(u"Kullanıcı Adı:"_s, kullaniciadi);
    kl->addRow(u"Şifre:"_s, sifre);
    kl->addRow(u"Mail:"_s, mail);
    kl->addRow(u"Kargo Ambar:"_s, kargoambar);

    auto *duzen = new QVBoxLayout(this);
    duzen->addWidget(lblid);
    duzen->addWidget(firma);
    duzen->addWidget(kullanici);
    duzen->addLayout(dugmeSatiri());
    setMinimumWidth(520);

    // The tab order is the order of the fields.
    QWidget *sira[] = {firmaadi, adres1, adres2, ilce, sehir, telefon, fax, vd, vn, yetkili, kullaniciadi, sifre,
                       mail, kargoambar, Button2, Button1};
    // Links each widget to the next: sixteen widgets make fifteen links, ending on Kapat.
    for (size_t i = 1; i < std::size(sira); ++i)
        setTabOrder(sira[i - 1], sira[i]);

    // Only the user and company names come from the session; the other edits are filled by KartiAl
    // or typed.
    const TSonucBilgisi &b = oturum->sbilgi();
    kullaniciadi->setText(b.FADI);
    firmaadi->setText(b.FCariAdi);

    connect(Button2, &QPushButton::clicked, this, &Tkullanicikayit::Button2Click);
}

void Tkullanicikayit::Ac(Oturum *oturum, QWidget *sahip)
{
    // A local form, destroyed when exec returns.
    Tkullanicikayit form(oturum, sahip);
    // Started before exec, so the form opens busy and cannot be closed until the card arrives or
    // the call fails.
    form.KartiAl();
    form.exec();
}

void Tkullanicikayit::KartiAl()
{
    // A second fetch while one runs is ignored.
    if (mesgul())
        return;
    setMesgul(true);
    SunucuIsiAyari ayar;
    // On connection failure the form becomes usable again with empty edits; if busy were never
    // cleared it could not be closed.
    ayar.baglanamadi = [this] {
        setMesgul(false);
        Q_EMIT Bitti();
    };
    // An error from the call is handled exactly like a failed connection.
    ayar.hatali = ayar.baglanamadi;
    SunucuIsi(
        *m_oturum, this, this,
        [idsi = _idsi](TServerMethods1Client &c) {
            Kart k;
            if (const TMobilCariBilgisi *kart = c.MobilCariBilgisiGetir(0, idsi)) {
                k.var = true;
                k.adres1 = kart->FADRES1;
                k.adres2 = kart->FADRES2;
                k.ilce = kart->FILCE;
                k.sehir = kart->FSEHIR;
                k.tel = kart->FTEL1;
                k.fax = kart->FFAX1;
                k.vd = kart->FVERGIDAIRESI;
                k.vn = kart->FVERGINO;
            }
            return k;
        },
        [this](Kart k) {
            // Without a card the edits stay empty.
            if (k.var) {
                adres1->setText(k.adres1);
                adres2->setText(k.adres2);
                ilce->setText(k.ilce);
                sehir->setText(k.sehir);
                telefon->setText(k.tel);
                fax->setText(k.fax);
                vd->setText(k.vd);
                vn->setText(k.vn);
            }
            // Busy is cleared only after the edits are filled.
            setMesgul(false);
            Q_EMIT Bitti();
        },
        ayar);
}

void Tkullanicikayit::Button2Click()
{
    if (mesgul())
        return;
    // Required fields in form order: the first empty one is selected, focused and reported, and
    // nothing is sent. Only spaces count as empty, so "  " in ilce brings the İlçe warning;
    // adres2, fax, vd, vn and kargoambar may stay empty.
    const std::pair<QLineEdit *, const char *> zorunlu[] = {
        {firmaadi, "Firma Adı boş olamaz !"},     {adres1, "Adres boş olamaz !"},
        {ilce, "İlçe Adı boş olamaz !"},          {sehir, "Şehir Adı boş olamaz !"},
        {telefon, "Telefon  boş olamaz !"},       {yetkili, "Yetkili  boş olamaz !"},
        {kullaniciadi, "Kullanıcı  boş olamaz !"}, {sifre, "Şifre  boş olamaz !"},
        {mail, "Mail  boş olamaz !"},
    };
    for (const auto &[kutu, uyari] : zorunlu) {
        if (kutu->text().trimmed().isEmpty()) {
            kutu->selectAll();
            kutu->setFocus();
            // Warnings are kept as UTF-8 char arrays and converted only when shown.
            MesajGoster(QString::fromUtf8(uyari), MsgKind::Warning, MsgButton::Ok);
            return;
        }
    }
    // Sent exactly as typed.
    const QStringList metinler{firmaadi->text(), adres1->text(), adres2->text(), ilce->text(),
                               sehir->text(),    telefon->text(), fax->text(),   vd->text(),
                               vn->text(),       yetkili->text(), kullaniciadi->text(), sifre->text(),
                               mail->text(),     kargoambar->text()};
    // Set busy only after every check passed, so a failed check leaves the form usable.
    setMesgul(true);
    SunucuIsiAyari ayar;
    ayar.baglanamadi = [this] {
        setMesgul(false);
        Q_EMIT Bitti();
    };
    ayar.hatali = ayar.baglanamadi;
    SunucuIsi(
        *m_oturum, this, this,
        [idsi = _idsi, m = metinler](TServerMethods1Client &c) {
            return c.MailGonserCari(idsi, u"Şifre Değiştirme İsteği"_s, m[0], m[1], m[2], m[3], m[4], m[5], m[6],
                                    m[7], m[8], m[9], m[10], m[11], m[12], m[13]);
        },
        // The server refuses with an error; its number result says nothing more.
        [this](qint32) {
            // Success clears busy and confirms, but leaves the form open for the user to close.
            setMesgul(false);
            MesajGoster(u"İsteğiniz Gönderildi!"_s, MsgKind::Information, MsgButton::Ok);
            Q_EMIT Bitti();
        },
        ayar);
}
