/*
 * Holds MesgulKilidi, which counts nested locks of one widget in a dynamic property and restores
 * the cursor and focus, and calistir, which carries one server call from the user-interface thread
 * to a pool worker and back. The shared Durum holds the cloned connection, the call and how it
 * ended; the continuation reads it to choose between the connection message, the error dialog and
 * devam.
 */
#include "core/sunucuisi.h"

#include "core/await.h"
#include "core/baglantiac.h"
#include "core/mesajgoster.h"
#include "core/oturum.h"
#include "core/sekmeyukleyici.h"
#include "remote/connection.h"
#include "remote/servermethods1client.h"

#include <QApplication>
#include <QCursor>

namespace {
const char *kilitSayisi = "_telmoraMesgul";
}

MesgulKilidi::MesgulKilidi(QWidget *w) : m_w(w)
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (!w)
        return;
    // The count lives on the widget, so only the first lock disables it and remembers focus; two
    // nested locks give counts 1 and 2, and only the release that brings it back to 0 enables it.
    const int n = w->property(kilitSayisi).toInt();
    w->setProperty(kilitSayisi, n + 1);
    if (n == 0) {
        QWidget *odak = QApplication::focusWidget();
        if (odak && (odak == w || w->isAncestorOf(odak)))
            m_odak = odak;
        w->setEnabled(false);
    }
}

MesgulKilidi::~MesgulKilidi()
{
    QApplication::restoreOverrideCursor();
    if (!m_w)
        return;
    const int n = m_w->property(kilitSayisi).toInt() - 1;
    // A null QVariant removes the property once the count reaches zero.
    m_w->setProperty(kilitSayisi, n > 0 ? n : QVariant());
    if (n > 0)
        return;
    m_w->setEnabled(true);
    // Focus returns only if the remembered widget still exists and the window is active, so a
    // finished call never takes focus from another window.
    if (m_odak && m_odak->isEnabled() && m_odak->isVisible() && m_w->isActiveWindow())
        m_odak->setFocus();
}

namespace sunucuisi_detay {

namespace {
struct Durum {
    std::unique_ptr<DSConnection> baglanti;
    std::function<void(TServerMethods1Client &)> is;
    bool baglanamadi = false;
    std::exception_ptr hata;
};
} // namespace

void calistir(Oturum &oturum, QObject *sahip, QWidget *bekleyen, std::function<void(TServerMethods1Client &)> is,
              std::function<void()> devam, SunucuIsiAyari ayar)
{
    auto d = std::make_shared<Durum>();
    d->baglanti = oturum.baglanti();
    d->is = std::move(is);
    // Shared so the lock travels into the continuation, where it is released first, before any
    // message box.
    auto kilit = std::make_shared<MesgulKilidi>(bekleyen);
    QPointer<Oturum> o(&oturum);
    oturum.isBasladi();
    const bool tekDeneme = ayar.tekDeneme;
    Async([d, tekDeneme] {
        try {
            if (tekDeneme) {
                d->baglanti->open();
            } else if (!BaglantiAc(*d->baglanti, false)) {
                d->baglanamadi = true;
                return;
            }
            BaglantiKapatici kapat(d->baglanti.get());
            TServerMethods1Client istemci(d->baglanti.get());
            d->is(istemci);
        } catch (...) {
            d->hata = std::current_exception();
        }
        // What the call captured dies on the worker, not in the continuation.
        d->is = nullptr;
    })->Await([d, o, kilit, sahip = QPointer<QObject>(sahip), sahipVardi = sahip != nullptr,
               devam = std::move(devam), ayar = std::move(ayar)]() mutable {
        kilit.reset();
        if (o)
            o->isBitti();
        // sahipVardi tells "no owner given" from "owner destroyed": only the latter skips the
        // callbacks, while the busy lock and isBitti above always finish.
        if (sahipVardi && !sahip)
            return;
        if (d->baglanamadi) {
            if (ayar.baglantiMesaji)
                HataGoster(SekmeYukleyici::hataMesaji());
            if (ayar.baglanamadi)
                ayar.baglanamadi();
        } else if (d->hata) {
            VarsayilanHataGoster(d->hata);
            if (ayar.hatali)
                ayar.hatali();
        } else if (devam) {
            devam();
        }
    });
}

} // namespace sunucuisi_detay
