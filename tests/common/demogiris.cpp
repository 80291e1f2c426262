#include "demogiris.h"

#include "remote/baglantiu.h"
#include "remote/connection.h"
#include "remote/servermethods1client.h"

#include <exception>

bool demoGirisi(DSConnection &bag, TSonucBilgisi &bilgi, const QString &istasyon, const QString &adi,
                const QString &sifre, QString *hata)
{
    auto c = bag.clone();
    try {
        c->open();
        TServerMethods1Client istemci(c.get());
        const TSonucBilgisi *hesap = istemci.BuyukGetir(istasyon);
        if (!hesap || !hesap->FVarmi || hesap->FADI != adi || hesap->FSIFRE != sifre) {
            if (hata)
                *hata = QStringLiteral("the server does not know %1 as %2").arg(istasyon, adi);
            return false;
        }
        bilgi.Kopyala(*hesap);
    } catch (const std::exception &e) {
        if (hata)
            *hata = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}
