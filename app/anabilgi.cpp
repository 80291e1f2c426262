#include "app/anabilgi.h"

#include "core/await.h"
#include "core/baglantiac.h"
#include "app/tform1.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

struct BaslangicBaglami::Private {
    QPointer<TForm1> form;   // read only on the user-interface thread
    DSConnectionSettings ayarlar;
};

BaslangicBaglami::BaslangicBaglami(TForm1 *form, const DSConnectionSettings &ayarlar, const TSonucBilgisi &bilgi)
    : d(std::make_shared<Private>())
{
    d->form = form;
    d->ayarlar = ayarlar;
    m_bilgi.Kopyala(bilgi);
}

std::unique_ptr<DSConnection> BaslangicBaglami::baglan() const
{
    auto c = std::make_unique<DSConnection>(d->ayarlar);
    if (!BaglantiAc(*c, true))
        return nullptr;
    return c;
}

void BaslangicBaglami::arayuzde(const std::function<void(TForm1 *)> &f) const
{
    auto p = d;
    QMetaObject::invokeMethod(
        qApp,
        [p, &f] {
            if (p->form)
                f(p->form);
        },
        Qt::BlockingQueuedConnection);
}

QList<BaslangicAdimi> baslangicAdimlari()
{
    return {
        {QStringLiteral("AnaBilgiAl"), [](BaslangicBaglami &b) { b.arayuzde([](TForm1 *f) { f->AnaBilgiAl(); }); }},
        // KayanYaziAl, BannerREsimAl, BannerREsimAlUst, BannerREsimAlAlt, AcilisReklamAdetAl, BalonYaz
    };
}

void baslangicSonu(TForm1 *)
{
    // AcilisReklamGoster
}

void BaslangicGoreviniBaslat(TForm1 *form, QList<BaslangicAdimi> adimlar, std::function<void()> bitti)
{
    auto baglam = std::make_shared<BaslangicBaglami>(form, form->bagc().settings(), form->sbilgi());
    Async([baglam, adimlar = std::move(adimlar)] {
        for (const BaslangicAdimi &adim : adimlar)
            adim.calis(*baglam);
    })->Await([form = QPointer<TForm1>(form), bitti = std::move(bitti)] {
        if (form)
            baslangicSonu(form);
        if (bitti)
            bitti();
    });
}
