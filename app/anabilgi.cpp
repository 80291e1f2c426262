/*
 * Runs the main window's startup steps in order on a background task, then shows the opening
 * advert. Each step opens its own server connection through BaslangicBaglami::baglan, fetches its
 * data and writes the result into the window by a blocking call onto the application thread
 * through arayuzde, which does nothing once the window is gone. The context shares one Private
 * through a shared_ptr, and the form is held by a QPointer. After the steps, the continuation runs
 * baslangicSonu and then the caller's callback.
 */
#include "app/anabilgi.h"

#include "core/await.h"
#include "core/baglantiac.h"
#include "app/tform1.h"
#include "catalogue/acilisreklam.h"
#include "catalogue/vitrin.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/gifanimator.h"
#include "platform/widgets/marqueelabel.h"
#include "platform/widgets/picturemarquee.h"
#include "remote/servermethods1client.h"
#include "remote/streamread.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QTabWidget>

using namespace Qt::StringLiterals;

struct BaslangicBaglami::Private {
    QPointer<TForm1> form;   // read only on the user-interface thread
    DSConnectionSettings ayarlar;
};

BaslangicBaglami::BaslangicBaglami(TForm1 *form, const DSConnectionSettings &ayarlar)
    : d(std::make_shared<Private>())
{
    d->form = form;
    d->ayarlar = ayarlar;
}

std::unique_ptr<TSonucBilgisi> BaslangicBaglami::bilgi(int *cariNesli) const
{
    std::unique_ptr<TSonucBilgisi> k;
    // The session copy and the customer generation are read in one blocking call, so both belong
    // to the same customer. If the window is gone, both are left untouched and a null copy is
    // returned.
    arayuzde([&](TForm1 *f) {
        k = f->oturum()->kopya();
        *cariNesli = f->oturum()->cariNesli();
    });
    return k;
}

bool BaslangicBaglami::ayniCari(TForm1 *form, int cariNesli)
{
    // A changed generation means another customer was selected after the data was requested.
    return form->oturum()->cariNesli() == cariNesli;
}

std::unique_ptr<DSConnection> BaslangicBaglami::baglan() const
{
    auto c = std::make_unique<DSConnection>(d->ayarlar);
    // Returns null when the connection could not be opened; each step treats that as nothing to
    // do.
    if (!BaglantiAc(*c, true))
        return nullptr;
    return c;
}

void BaslangicBaglami::arayuzde(const std::function<void(TForm1 *)> &f) const
{
    auto p = d;
    // The blocking queued call makes the worker wait until f has run on qApp's thread, which is
    // why f and the callers' locals may be captured by reference. It must not be made from that
    // thread itself, where a blocking queued call deadlocks.
    QMetaObject::invokeMethod(
        qApp,
        [p, &f] {
            if (p->form)
                f(p->form);
        },
        Qt::BlockingQueuedConnection);
}

namespace {

template <class T> T *bilesen(TForm1 *f, const QString &ad)
{
    return f->findChild<T *>(ad);
}

void sekmeBasligiYaz(TForm1 *f, const QString &sayfaAdi, const QString &baslik)
{
    auto *sekmeler = bilesen<QTabWidget>(f, u"sPageControl1"_s);
    auto *sayfa = bilesen<QWidget>(f, sayfaAdi);
    // If the tab widget or the page is missing, or the page is not in the tab widget, the caption
    // is left alone.
    const int i = sekmeler && sayfa ? sekmeler->indexOf(sayfa) : -1;
    if (i >= 0)
        sekmeler->setTabText(i, baslik);
}

// A banner stream: its bytes when they match the announced size (empty otherwise). Errors of the
// call are ignored: the banner steps change nothing then.
struct Banner {
    qint64 boy = -1; // -1: no answer
    QByteArray bytes;
};

template <class Cagri> Banner bannerAl(const BaslangicBaglami &b, Cagri cagri)
{
    Banner sonuc;
    std::unique_ptr<DSConnection> c = b.baglan();
    if (!c)
        return sonuc;
    BaglantiKapatici kapat(c.get());
    try {
        TServerMethods1Client istemci(c.get());
        qint64 boy = 0;
        // The call fills boy with the announced size; an exception anywhere sets boy back to -1,
        // so callers skip the banner.
        const QByteArray akis = cagri(istemci, boy);
        sonuc.boy = boy;
        sonuc.bytes = streamIcerikOku(akis, boy);
    } catch (...) {
        sonuc.boy = -1;
    }
    return sonuc;
}

void KayanYaziAl(BaslangicBaglami &b)
{
    std::unique_ptr<DSConnection> c = b.baglan();
    if (!c)
        return;
    QString metin;
    {
        BaglantiKapatici kapat(c.get());
        TServerMethods1Client istemci(c.get());
        metin = istemci.KayanYaziGetir();
    }
    b.arayuzde([&metin](TForm1 *f) {
        if (auto *m = bilesen<MarqueeLabel>(f, u"kayanyazi"_s))
            KayanYaziYaz(m, metin);
    });
}

void BannerREsimAl(BaslangicBaglami &b)
{
    const Banner bn = bannerAl(b, [](TServerMethods1Client &c, qint64 &boy) { return c.BannerResimVer(boy); });
    // A size of zero or no answer skips the main banner, whereas the top and bottom banners below
    // pass a size of 0 on and skip only -1.
    if (bn.boy <= 0)
        return;
    b.arayuzde([&bn](TForm1 *f) {
        if (auto *g = bilesen<GifAnimator>(f, u"RxGIFAnimator1"_s))
            BannerYaz(g, bn.bytes);
    });
}

void BannerREsimAlUst(BaslangicBaglami &b)
{
    const Banner bn = bannerAl(b, [](TServerMethods1Client &c, qint64 &boy) { return c.BannerResimVer2(boy); });
    if (bn.boy < 0)
        return;
    b.arayuzde([&bn](TForm1 *f) {
        if (auto *g = bilesen<GifAnimator>(f, u"RxGIFAnimator2"_s))
            UstBannerYaz(g, bn.boy, bn.bytes);
    });
}

void BannerREsimAlAlt(BaslangicBaglami &b)
{
    const Banner bn = bannerAl(b, [](TServerMethods1Client &c, qint64 &boy) { return c.BannerResimVer3(boy); });
    if (bn.boy < 0)
        return;
    b.arayuzde([&bn](TForm1 *f) {
        auto *m = bilesen<PictureMarquee>(f, u"RealTimeMarquee1"_s);
        auto *resim = bilesen<QLabel>(f, u"Image3"_s);
        auto *panel = bilesen<QWidget>(f, u"Panel5"_s);
        if (m && resim && panel)
            AltBannerYaz(m, resim, panel, bn.boy, bn.bytes);
    });
}

void AcilisReklamAdetAl(BaslangicBaglami &b)
{
    // The count is reset first, so a failed fetch leaves baslangicSonu with nothing to show.
    b.arayuzde([](TForm1 *f) { f->_acilisadet = 0; });
    std::unique_ptr<DSConnection> c = b.baglan();
    if (!c)
        return;
    BaglantiKapatici kapat(c.get());
    qint32 adet = 0;
    try {
        TServerMethods1Client istemci(c.get());
        adet = istemci.AcilisReklamAdet();
    } catch (...) {
        return;
    }
    b.arayuzde([adet](TForm1 *f) {
        f->_acilisadet = adet;
        // For example, 4 adverts give the caption "4=Duyurular".
        sekmeBasligiYaz(f, u"sTabSheetduyuru"_s, QString::number(adet) + u"=Duyurular"_s);
    });
}

void BalonYaz(BaslangicBaglami &b)
{
    // The counters of the customer worked for now, written only while it still is.
    int nesil = 0;
    const std::unique_ptr<TSonucBilgisi> bilgi = b.bilgi(&nesil);
    if (!bilgi)
        return;
    std::unique_ptr<DSConnection> c = b.baglan();
    if (!c)
        return;
    std::unique_ptr<ClientDataSet> sayaclar;
    {
        BaglantiKapatici kapat(c.get());
        TServerMethods1Client istemci(c.get());
        sayaclar = istemci.BalonGetir(OturumKopyasi(*bilgi));
    }
    const QStringList basliklar = sayaclar ? BalonBasliklari(*sayaclar) : QStringList();
    // Exactly five captions are required, one per page below; any other number writes nothing.
    if (basliklar.size() != 5)
        return;
    b.arayuzde([&basliklar, nesil](TForm1 *f) {
        if (!BaslangicBaglami::ayniCari(f, nesil))
            return;
        const QString sayfalar[] = {u"ssepet"_s, u"syeniler"_s, u"skampanyali"_s, u"sTabSheetduyuru"_s,
                                    u"sTabbakiyeler"_s};
        // A basket already loaded counts its own rows in its caption; the count taken here may be
        // older than a line added meanwhile.
        for (int i = f->sepet()->isActive() ? 1 : 0; i < 5; ++i)
            sekmeBasligiYaz(f, sayfalar[i], basliklar[i]);
    });
}

} // namespace

QList<BaslangicAdimi> baslangicAdimlari()
{
    // Steps run in this order, each finishing before the next starts; AnaBilgiAl runs entirely on
    // the application thread.
    return {
        {u"AnaBilgiAl"_s, [](BaslangicBaglami &b) { b.arayuzde([](TForm1 *f) { f->AnaBilgiAl(); }); }},
        {u"KayanYaziAl"_s, KayanYaziAl},
        {u"BannerREsimAl"_s, BannerREsimAl},
        {u"BannerREsimAlUst"_s, BannerREsimAlUst},
        {u"BannerREsimAlAlt"_s, BannerREsimAlAlt},
        {u"AcilisReklamAdetAl"_s, AcilisReklamAdetAl},
        {u"BalonYaz"_s, BalonYaz},
    };
}

void baslangicSonu(TForm1 *form)
{
    // AcilisReklamGoster: once per run, only when the server reported adverts.
    if (form->_acilisgoruldu || form->_acilisadet <= 0)
        return;
    // The adverts are marked as seen before the dialog opens, so another call made while it is
    // open shows nothing.
    form->_acilisgoruldu = true;
    QString arama;
    bool tamam = false;
    {
        Tacilisreklam reklam(form->oturum(), form);
        reklam.Ac();
        tamam = reklam.exec() == QDialog::Accepted;
        arama = reklam.arama();
    }
    // The window is gone before the action starts.
    if (tamam)
        form->DuyuruEylemi(arama);
}

void BaslangicGoreviniBaslat(TForm1 *form, QList<BaslangicAdimi> adimlar, std::function<void()> bitti)
{
    // Connection settings are read here, on the calling thread, before the task starts.
    auto baglam = std::make_shared<BaslangicBaglami>(form, form->bagc().settings());
    Async([baglam, adimlar = std::move(adimlar)] {
        for (const BaslangicAdimi &adim : adimlar)
            adim.calis(*baglam);
    })->Await([form = QPointer<TForm1>(form), bitti = std::move(bitti)] {
        if (form)
            baslangicSonu(form);
        // The callback runs even when the window has been destroyed.
        if (bitti)
            bitti();
    });
}
