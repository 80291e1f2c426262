/*
 * Opens server connections with retries. The wait between attempts lives in a mutex-guarded
 * static, so worker threads can read it while a test swaps it.
 */
#include "core/baglantiac.h"

#include "core/mesajgoster.h"
#include "remote/connection.h"
#include "remote/errors.h"

#include <QMutex>
#include <QThread>

namespace {

QMutex beklemeMutex;
BaglantiBekleme &bekleme()
{
    static BaglantiBekleme b;
    return b;
}

void bekle(int ms)
{
    BaglantiBekleme b;
    {
        QMutexLocker lock(&beklemeMutex);
        // The function is copied out under the lock and called outside it, so a long wait blocks
        // neither setBaglantiBekleme nor other threads' waits.
        b = bekleme();
    }
    if (b)
        b(ms);
    else
        QThread::msleep(ulong(ms));
}

} // namespace

BaglantiBekleme setBaglantiBekleme(BaglantiBekleme yeni)
{
    QMutexLocker lock(&beklemeMutex);
    BaglantiBekleme eski = std::move(bekleme());
    bekleme() = std::move(yeni);
    return eski;
}

bool BaglantiAc(DSConnection &c, bool mesajGoster)
{
    // Closing first means a connection left open by an earlier call is opened afresh.
    c.close();
    for (int deneme = 0; deneme < baglantiDenemeSayisi; ++deneme) {
        try {
            c.open();
            return true;
        } catch (const ConnectionError &) {
            c.close();
            bekle(baglantiDenemeAraligiMs);
        }
    }
    if (mesajGoster)
        HataGoster(QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
    return false;
}

BaglantiKapatici::~BaglantiKapatici()
{
    if (m_c)
        m_c->close();
}
