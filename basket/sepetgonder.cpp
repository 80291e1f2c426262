// Order submission: the "Gönder" button of the basket tab.
#include "basket/sepetsekmesi.h"

#include "app/baglantiac.h"
#include "app/mesajgoster.h"
#include "basket/onaysip.h"
#include "basket/secenekgrubu.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"
#include "remote/baglantiu.h"
#include "remote/connection.h"
#include "remote/servermethods1client.h"

#include <QComboBox>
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
    if (!SeciliVarMi(m_ortam.sepet)) {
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
    if (kargocombo->currentIndex() < 1) {
        uyar(u"Lütfen Kargo  Seçiniz !"_s);
        kargocombo->setFocus();
        return;
    }

    // The firm's identifier: the first cargo row of that name.
    int kargoFirma = 0;
    const ClientDataSet *kargo = m_ortam.kargo;
    const int adi = kargo->isActive() ? kargo->fieldIndex(u"ADI"_s) : -1;
    const int sirano = kargo->isActive() ? kargo->fieldIndex(u"SIRANO"_s) : -1;
    if (adi >= 0 && sirano >= 0) {
        for (int r = 0; r < kargo->rowCount(); ++r)
            if (kargo->textValue(r, adi) == kargocombo->currentText()) {
                kargoFirma = static_cast<int>(kargo->doubleValue(r, sirano));
                break;
            }
    }
    const int kargoTuru = boxkargo->Kimlik(boxkargo->ItemIndex());
    const int teslim = teslimbox->Kimlik(teslimbox->ItemIndex());

    TONAYSIP onay(window());
    SiparisOzeti ozet;
    ozet.kullanici = m_ortam.sbilgi->FADI;
    ozet.cari = m_ortam.sbilgi->FCariAdi;
    ozet.teslim = teslimbox->Metin(teslimbox->ItemIndex());
    ozet.kargoTuru = boxkargo->Metin(boxkargo->ItemIndex());
    ozet.tutar = geneltoplaml->text();
    ozet.kargoFirma = kargocombo->currentText();
    ozet.aciklama = aciklamagir->toPlainText();
    onay.Label2->setText(SiparisOzetiMetni(ozet));
    onay.Label3->setText(lbluyarbakiye->text());
    if (onay.exec() != QDialog::Accepted)
        return;

    if (SiparisGonder(kargoFirma, kargoTuru, teslim)) {
        MesajGoster(u"Siparişiniz Gönderildi !"_s, MsgKind::Information, MsgButton::Ok);
        SepetYukle();
        aciklamagir->clear();
    } else {
        HataGoster(u"Sipariş Göndermede Hata"_s);
    }
}

bool SepetSekmesi::SiparisGonder(int kargoFirma, int kargoTuru, int teslim)
{
    auto kopya = oturumKopyasi();
    if (!BaglantiAc(*m_ortam.bagc, true))
        return false;
    struct Kapat {
        DSConnection *c;
        ~Kapat() { c->close(); }
    } kapat{m_ortam.bagc};
    TServerMethods1Client istemci(m_ortam.bagc);
    return istemci.SiparisKaydet(std::move(kopya), m_ortam.sbilgi->FCARINO, teslim, kargoTuru,
                                 aciklamagir->toPlainText(), m_ortam.sbilgi->FSirano, kargoFirma);
}
