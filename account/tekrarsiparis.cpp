/*
 * Runs the reorder of one order's lines into the basket as a confirmed server job and turns its
 * result into one user message.
 */
#include "account/tekrarsiparis.h"

#include "core/mesajgoster.h"
#include "core/oturum.h"
#include "core/sunucuisi.h"
#include "remote/servermethods1client.h"

using namespace Qt::StringLiterals;

QString TekrarSiparisMesaji(qint32 eklenen, const QString &atlananlar)
{
    // For example, 3 added with nothing skipped gives "3 satır sepete eklendi !", while 0 added
    // with a skip list gives "Sepete hiçbir satır eklenmedi." followed by the list.
    if (atlananlar.isEmpty())
        return eklenen > 0 ? QString::number(eklenen) + u" satır sepete eklendi !"_s
                           : u"Siparişte sepete eklenecek satır bulunamadı !"_s;
    const QString bas = eklenen > 0 ? QString::number(eklenen) + u" satır sepete eklendi."_s
                                    : u"Sepete hiçbir satır eklenmedi."_s;
    return bas + u"\r\nStokta olmayan ya da satıştan kalkan şu stoklar eklenmedi:\r\n"_s + atlananlar;
}

void TekrarSiparisVer(Oturum &oturum, QObject *sahip, QWidget *bekleyen, qint32 idno,
                      std::function<void()> sepetDegisti)
{
    // A non-positive idno returns without asking the user anything.
    if (idno <= 0)
        return;
    if (MesajGoster(QString::number(idno) + u" nolu siparişin satırları güncel fiyatlarıyla sepete eklensin mi ?"_s,
                    MsgKind::Confirmation, MsgButton::Yes | MsgButton::No, 0, MsgButton::Yes)
        != MsgButton::Yes)
        return;
    struct Sonuc {
        qint32 eklenen = 0;
        QString atlananlar;
    };
    SunucuIsi(
        oturum, sahip, bekleyen,
        [kopya = std::shared_ptr<TSonucBilgisi>(oturum.kopya()), idno](TServerMethods1Client &c) {
            Sonuc s;
            s.eklenen = c.SiparisiTekrarla(OturumKopyasi(*kopya), idno, s.atlananlar);
            return s;
        },
        [sepetDegisti = std::move(sepetDegisti)](Sonuc s) {
            if (s.eklenen > 0 && sepetDegisti)
                sepetDegisti();
            // The message is Information only when something was added and nothing was left out;
            // zero lines added is a warning even with no skip list.
            const bool tam = s.eklenen > 0 && s.atlananlar.isEmpty();
            MesajGoster(TekrarSiparisMesaji(s.eklenen, s.atlananlar), tam ? MsgKind::Information : MsgKind::Warning,
                        MsgButton::Ok);
        });
}
