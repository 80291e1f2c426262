#include "desk/masakancalari.h"

#include "app/application.h"
#include "app/tform1.h"
#include "basket/sepetsekmesi.h"
#include "desk/seccari.h"
#include "platform/dataset/clientdataset.h"

#include <QLineEdit>
#include <QTabWidget>

using namespace Qt::StringLiterals;

bool GiristenSonraCariSec(QWidget *login, DSConnection *bagim, TSonucBilgisi *bilgim)
{
    return Tseccari::Ac(bagim, bilgim, login);
}

void BaskaCariSec(TForm1 *form)
{
    Tseccari::Ac(&form->bagc(), &form->sbilgi(), form);
    form->AnaBilgiAl();
    try {
        // Only once the main window has joined the basket tab to its connection and dataset.
        auto *sepet = form->findChild<SepetSekmesi *>();
        if (sepet && sepet->sepetOrtami().bagc)
            sepet->SepetYukle();
    } catch (...) {
        VarsayilanHataGoster(std::current_exception());
    }
    if (ClientDataSet *stok = form->veriSeti(u"stok"_s); stok && stok->isActive())
        stok->emptyDataSet();
    auto *sekmeler = form->findChild<QTabWidget *>(u"sPageControl1"_s);
    auto *stokSayfasi = form->findChild<QWidget *>(u"sstoklistesi"_s);
    if (sekmeler && stokSayfasi && sekmeler->indexOf(stokSayfasi) >= 0) {
        sekmeler->setTabText(sekmeler->indexOf(stokSayfasi), u"0=Stok Listesi"_s);
        if (sekmeler->currentWidget() != stokSayfasi)
            sekmeler->setCurrentWidget(stokSayfasi);
    }
    if (auto *araedit = form->findChild<QLineEdit *>(u"araedit"_s)) {
        araedit->selectAll();
        araedit->setFocus();
    }
}
