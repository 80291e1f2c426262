// Order submission: the "Gönder" button of the basket tab.
#include "basket/sepetsekmesi.h"

#include "basket/onaysip.h"
#include "basket/secenekgrubu.h"
#include "core/mesajgoster.h"
#include "core/oturum.h"
#include "core/sekmeyukleyici.h"
#include "core/sunucuisi.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"
#include "remote/baglantiu.h"
#include "remote/servermethods1client.h"

#include <QComboBox>
#include <QLocale>
#include <QLabel>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {
void uyar(const QString &metin)
{
    MesajGoster(metin, MsgKind::Warning, MsgButton::Ok, 0, MsgButton::Ok);
}
} // namespace

void SepetSekmesi::Button1Click()
{
    // The checks run in this order and stop at the first failure: selected lines, delivery, cargo
    // type, then cargo firm.
    if (!SeciliVarMi(m_sepet)) {
        uyar(u"Gönderilecek Parça Yok "_s);
        return;
    }
    if (teslimbox->ItemIndex() < 0) {
        uyar(u"Lütfen Teslim Durumu Seçiniz !"_s);
        return;
    }
    if (boxkargo->ItemIndex() < 0) {
        uyar(u"Lütfen Kargo Türünü Seçiniz !"_s);
        return;
    }
    // Index 0 is the blank entry kargoFirmalariniYaz puts first, so below 1 means no firm was
    // chosen.
    if (kargocombo->currentIndex() < 1) {
        uyar(u"Lütfen Kargo  Seçiniz !"_s);
        kargocombo->setFocus();
        return;
    }

    // The firm's identifier: the first cargo row of that name.
    int kargoFirma = 0;
    // kargoFirma stays 0 when the cargo dataset is inactive, lacks ADI or SIRANO, or has no row
    // named like the combo text.
    const ClientDataSet *kargo = m_kargo;
    const int adi = kargo->isActive() ? kargo->fieldIndex(u"ADI"_s) : -1;
    const int sirano = kargo->isActive() ? kargo->fieldIndex(u"SIRANO"_s) : -1;
    if (adi >= 0 && sirano >= 0) {
        for (int r = 0; r < kargo->rowCount(); ++r)
            if (kargo->textValue(r, adi) == kargocombo->currentText()) {
                kargoFirma = static_cast<int>(kargo->doubleValue(r, sirano));
                break;
            }
    }
    // Kimlik turns the chosen positions into server identifiers; both groups were checked above to
    // have a selection.
    const int kargoTuru = boxkargo->Kimlik(boxkargo->ItemIndex());
    const int teslim = teslimbox->Kimlik(teslimbox->ItemIndex());

    // Modal on the stack, parented to the top-level window; the summary and the overdue-balance
    // warning are copied in, and nothing is sent unless Evet is pressed.
    TONAYSIP onay(window());
    SiparisOzeti ozet;
    ozet.kullanici = m_oturum->sbilgi().FADI;
    ozet.cari = m_oturum->sbilgi().FCariAdi;
    ozet.teslim = teslimbox->Metin(teslimbox->ItemIndex());
    ozet.kargoTuru = boxkargo->Metin(boxkargo->ItemIndex());
    ozet.tutar = geneltoplaml->text();
    ozet.kargoFirma = kargocombo->currentText();
    ozet.aciklama = aciklamagir->toPlainText();
    onay.Label2->setText(SiparisOzetiMetni(ozet));
    onay.Label3->setText(lbluyarbakiye->text());
    if (onay.exec() != QDialog::Accepted)
        return;

    SiparisGonder(kargoFirma, kargoTuru, teslim);
}

void SepetSekmesi::SiparisGonder(int kargoFirma, int kargoTuru, int teslim)
{
    const TSonucBilgisi &b = m_oturum->sbilgi();
    const qint32 carino = b.FCARINO;
    const qint32 veren = b.FSirano;
    const QString aciklama = aciklamagir->toPlainText();
    // Every failure path shows its message and ends with IslemBitti, as the success path ends with
    // a reload.
    auto hata = [this](const QString &metin) {
        HataGoster(metin);
        Q_EMIT IslemBitti();
    };
    SunucuIsiAyari ayar;
    // One message for one failure: the connection's text leads, the order's failure follows.
    ayar.baglantiMesaji = false;
    ayar.baglanamadi = [hata] { hata(SekmeYukleyici::hataMesaji() + u"\r\nSipariş Göndermede Hata"_s); };
    ayar.hatali = [this] { Q_EMIT IslemBitti(); };
    struct Sonuc {
        bool gonderildi = false;
        qint32 idno = 0;
        double tarih = 0;
    };
    SunucuIsi(
        *m_oturum, this, this,
        [kopya = std::shared_ptr<TSonucBilgisi>(m_oturum->kopya()), carino, teslim, kargoTuru, aciklama, veren,
         kargoFirma](TServerMethods1Client &c) {
            Sonuc s;
            // The worker uses the session record from kopya(), held by the shared_ptr the lambda
            // captured, rather than the live one; a false result skips the lookup of the order
            // number.
            s.gonderildi = c.SiparisKaydet(OturumKopyasi(*kopya), carino, teslim, kargoTuru, aciklama, veren, kargoFirma);
            if (!s.gonderildi)
                return s;
            // The order just made is the customer's newest; not finding it does not undo the order.
            try {
                const std::unique_ptr<ClientDataSet> onceki = c.OncekiSiparisler(carino);
                const int idno = onceki ? onceki->fieldIndex(u"IDNO"_s) : -1;
                const int tarih = onceki ? onceki->fieldIndex(u"TARIH"_s) : -1;
                for (int r = 0; idno >= 0 && tarih >= 0 && r < onceki->rowCount(); ++r) {
                    const double t = onceki->doubleValue(r, tarih);
                    const qint32 no = qint32(onceki->doubleValue(r, idno));
                    // Newest is the largest TARIH, then the largest IDNO among equal dates: rows
                    // (45000.5, 12), (45000.5, 15), (44999.0, 20) give idno 15.
                    if (t > s.tarih || (t == s.tarih && no > s.idno)) {
                        s.tarih = t;
                        s.idno = no;
                    }
                }
            } catch (const std::exception &) {
                // A failed lookup leaves the order sent but without a number, so the message below
                // only says that it was sent.
                s.idno = 0;
            }
            return s;
        },
        [this, hata](Sonuc s) {
            if (!s.gonderildi) {
                hata(u"Sipariş Göndermede Hata"_s);
                return;
            }
            QString metin = u"Siparişiniz Gönderildi !"_s;
            // idno stays 0 when the lookup failed or found no row, and the number and date line is
            // left out; TARIH is a day count turned into a date-time.
            if (s.idno > 0)
                metin += u"\r\nSipariş No: "_s + QString::number(s.idno) + u"   Tarih: "_s
                         + QLocale().toString(ClientDataSet::daysToDateTime(s.tarih), u"dd.MM.yyyy HH:mm"_s);
            // Listeners get the number, 0 when unknown, before the modal message box opens; the
            // note is cleared and the basket reloaded only after it closes.
            Q_EMIT SiparisGonderildi(s.idno);
            MesajGoster(metin, MsgKind::Information, MsgButton::Ok);
            aciklamagir->clear();
            SepetYukle();
        },
        ayar);
}
