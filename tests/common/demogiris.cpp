/*
 * Signs a demo account in through a clone of the given connection. On success it copies the
 * sign-in result into bilgi, records the workstation, and stores the session token in the original
 * connection's settings. A refusal and a thrown exception both return false, with the reason in
 * *hata when it is given.
 */
#include "demogiris.h"

#include "remote/baglantiu.h"
#include "remote/connection.h"
#include "remote/giris.h"

#include <exception>

bool demoGirisi(DSConnection &bag, TSonucBilgisi &bilgi, const QString &istasyon, const QString &adi,
                const QString &sifre, QString *hata)
{
    auto c = bag.clone();
    try {
        c->open();
        const remote::GirisCevabi cevap = remote::GirisYap(*c, {istasyon, adi, sifre, 3});
        // On refusal, every flag in the reply is put into the message so a failing test shows why
        // the server said no.
        if (!cevap.basarili()) {
            if (hata)
                *hata = QStringLiteral("the server refuses %1 at %2: version %3, workstation %4, password %5, active %6, wait %7 s")
                            .arg(adi, istasyon)
                            .arg(cevap.surum)
                            .arg(cevap.varmi)
                            .arg(cevap.sifreDogru)
                            .arg(cevap.aktif)
                            .arg(cevap.bekle);
            return false;
        }
        bilgi.Kopyala(*cevap.bilgi);
        bilgi.FBILGISAYARID = istasyon;
        // Only the token is carried back to bag; the clone that signed in is dropped on return.
        bag.settings().token = cevap.token;
    } catch (const std::exception &e) {
        if (hata)
            *hata = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}
