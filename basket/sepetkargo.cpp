// Delivery and cargo choices of the basket tab: the delivery and cargo type options, the cargo
// firms of the chosen type and the warning of the chosen firm.
#include "basket/sepetsekmesi.h"

#include "basket/secenekgrubu.h"
#include "core/oturum.h"
#include "core/sunucuisi.h"
#include "platform/dataset/clientdataset.h"
#include "remote/servermethods1client.h"

#include <QComboBox>
#include <QLabel>

#include <memory>

using namespace Qt::StringLiterals;

void SepetSekmesi::TeslimKargoDoldur()
{
    struct Listeler {
        std::shared_ptr<ClientDataSet> teslim, kargolar;
    };
    SunucuIsi(
        *m_oturum, this, nullptr,
        [](TServerMethods1Client &c) {
            Listeler l;
            l.teslim = c.TeslimVer();
            l.kargolar = c.KargoVer();
            return l;
        },
        [this](Listeler l) {
            auto doldur = [](SecenekGrubu *grup, const ClientDataSet *ds) {
                grup->Temizle();
                // Field 0 holds the identifier and field 1 the text; a missing list or one with
                // fewer than two fields leaves the group empty.
                if (!ds || ds->fieldCount() < 2)
                    return;
                for (int r = 0; r < ds->rowCount(); ++r)
                    grup->Ekle(ds->textValue(r, 1), static_cast<int>(ds->doubleValue(r, 0)));
            };
            doldur(teslimbox, l.teslim.get());
            // Defaults delivery to the second option, or the only one: three options select
            // position 1, one selects 0, none gives -1 and clears the selection.
            teslimbox->SetItemIndex(teslimbox->Sayi() > 1 ? 1 : teslimbox->Sayi() - 1);
            doldur(boxkargo, l.kargolar.get());
            // The option buttons were just recreated, so the tab order and tab stops are rebuilt.
            sekmeSirasiniKur();
        });
}

void SepetSekmesi::boxkargoClick()
{
    // The old firm's warning goes at once, before the new list arrives.
    uyarikargo->clear();
    const int i = boxkargo->ItemIndex();
    if (i < 0)
        return;
    KargoFirmaDoldur(boxkargo->Kimlik(i));
}

void SepetSekmesi::KargoFirmaDoldur(int gn)
{
    // Only the newest choice fills the list; "Gönder" waits while the page waits.
    const int nesil = ++m_kargoNesli;
    SunucuIsi(
        *m_oturum, this, this,
        [gn](TServerMethods1Client &c) { return std::shared_ptr<ClientDataSet>(c.KargolarVer(gn)); },
        [this, nesil](std::shared_ptr<ClientDataSet> firmalar) {
            // Choosing type A then B gives nesil 1 and 2; if A's reply comes last, 1 differs from
            // m_kargoNesli and it is dropped.
            if (nesil == m_kargoNesli && firmalar)
                kargoFirmalariniYaz(*firmalar);
        });
}

void SepetSekmesi::kargoFirmalariniYaz(ClientDataSet &firmalar)
{
    // The rows move into m_kargo, which Button1Click and kargocomboChange read by firm name.
    m_kargo->takeContentFrom(firmalar);
    // Signals are blocked while the list is rebuilt, so kargocomboChange runs once, at the end,
    // for the final choice.
    const QSignalBlocker sessiz(kargocombo);
    kargocombo->clear();
    kargocombo->addItem(u" "_s);
    const int adi = m_kargo->fieldIndex(u"ADI"_s);
    if (adi >= 0)
        for (int r = 0; r < m_kargo->rowCount(); ++r)
            kargocombo->addItem(m_kargo->textValue(r, adi));
    kargocombo->setCurrentIndex(0);
    // Two entries mean the blank one plus a single firm, which is then chosen for the user.
    if (kargocombo->count() == 2)
        kargocombo->setCurrentIndex(1);
    kargocomboChange();
}

void SepetSekmesi::kargocomboChange()
{
    const ClientDataSet *kargo = m_kargo;
    const int adi = kargo && kargo->isActive() ? kargo->fieldIndex(u"ADI"_s) : -1;
    const int uyari = kargo && kargo->isActive() ? kargo->fieldIndex(u"UYARI"_s) : -1;
    if (adi >= 0 && uyari >= 0) {
        const QString secilen = kargocombo->currentText();
        // The first row whose ADI equals the chosen text gives the warning; the blank entry or an
        // unmatched name clears it.
        for (int r = 0; r < kargo->rowCount(); ++r)
            if (kargo->textValue(r, adi) == secilen) {
                uyarikargo->setText(kargo->textValue(r, uyari));
                return;
            }
    }
    uyarikargo->clear();
}
