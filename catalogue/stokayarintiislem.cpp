/*
 * Drives the basket line dialog, starting from either a catalogue row or a basket line. It reads
 * the row into plain values, fetches the stock picture in the background and shows the modal
 * Tstokayarinti dialog. On OK it sends SepetEkle2 or SepetGuncelle2. Each flow sets m_calisiyor at
 * its start, and bitir clears it and emits Bitti, so a second start is ignored until the first one
 * ends. A catalogue start moves the source dataset to the stock, loads the basket first if it is
 * inactive, and hands over to SepetSatiriDegistir when the stock already has a basket line.
 */
#include "catalogue/stokayarintiislem.h"

#include "catalogue/stokayarinti.h"
#include "core/mesajgoster.h"
#include "core/oturum.h"
#include "core/sunucuisi.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"
#include "platform/jpegdecoder.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/picturebox.h"
#include "platform/widgets/wholenumberspinbox.h"
#include "remote/errors.h"
#include "remote/servermethods1client.h"

#include <QBuffer>
#include <QImage>
#include <QThread>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Reads the dataset's current record (recNo), not a row given by index. A missing field or no
// current record gives a null QVariant.
QVariant deger(const ClientDataSet *ds, const QString &alan)
{
    const int f = ds->fieldIndex(alan);
    if (f < 0 || ds->recNo() < 0)
        return {};
    return ds->value(ds->recNo(), f);
}

// A null value converts to 0, so a missing field reads as zero.
double sayi(const ClientDataSet *ds, const QString &alan)
{
    return deger(ds, alan).toDouble();
}

// Unlike deger, this returns the field's display text, so the field's display format applies.
QString yazi(const ClientDataSet *ds, const QString &alan)
{
    const int f = ds->fieldIndex(alan);
    if (f < 0 || ds->recNo() < 0)
        return {};
    return ds->displayText(ds->recNo(), f);
}

// Whole numbers the way the dataset fields give them: rounded, not truncated.
qint32 tamSayi(double d)
{
    // Rounds to the nearest whole number with halves away from zero: 2.5 gives 3, 2.4 gives 2,
    // -2.5 gives -3.
    return static_cast<qint32>(std::lround(d));
}

} // namespace

// A catalogue row as SepetEkle2 needs it, taken before anything waits, so that whatever happens to
// the dataset meanwhile, the line added is the one the dialog showed.
struct SepetSatiriIslemi::KatalogSatiri {
    qint32 stokno = 0;
    QString barkod, adi;
    double kdv = 0, fiyat = 0, ind1 = 0, ind2 = 0, ind3 = 0, ind4 = 0, k = 0;

    // Every member comes from the current record of ds. A missing field becomes 0 or an empty
    // string, so K absent on the row is sent as 0.
    explicit KatalogSatiri(const ClientDataSet *ds)
        : stokno(tamSayi(sayi(ds, u"STOK_STOKNO"_s))), barkod(deger(ds, u"BARKOD"_s).toString()),
          adi(deger(ds, u"ADI"_s).toString()), kdv(sayi(ds, u"KDV"_s)), fiyat(sayi(ds, u"FIYAT"_s)),
          ind1(sayi(ds, u"IND1"_s)), ind2(sayi(ds, u"IND2"_s)), ind3(sayi(ds, u"IND3"_s)), ind4(sayi(ds, u"IND4"_s)),
          k(sayi(ds, u"K"_s))
    {
    }
};

// A basket line as SepetGuncelle2 needs it.
struct SepetSatiriIslemi::SepetSatiri {
    QString barkod, stokadi;
    double kdv = 0, ind1 = 0, ind2 = 0, ind3 = 0, ind4 = 0;

    // Read from the basket's current record. The caller must have positioned it on the line being
    // changed.
    explicit SepetSatiri(const ClientDataSet *sepet)
        : barkod(deger(sepet, u"BARKOD"_s).toString()), stokadi(deger(sepet, u"STOKADI"_s).toString()),
          kdv(sayi(sepet, u"KDV"_s)), ind1(sayi(sepet, u"INDIRIMORANI1"_s)), ind2(sayi(sepet, u"INDIRIMORANI2"_s)),
          ind3(sayi(sepet, u"INDIRIMORANI3"_s)), ind4(sayi(sepet, u"INDIRIMORANI4"_s))
    {
    }
};

// What the dialog shows, read from the source row before anything waits.
struct SepetSatiriIslemi::Hazirlik {
    QString barkod, adi, finishkod, marka, model;
    AyrintiFiyatlari fiyatlar;

    // Captions come before prices. The picture is set only when one was decoded, so otherwise the
    // dialog keeps its design placeholder.
    void uygula(Tstokayarinti &d, const QImage &resim) const
    {
        d.BaslikYaz(barkod, adi, finishkod, marka, model);
        d.FiyatlariYaz(fiyatlar);
        if (!resim.isNull())
            d.Image1->setPicture(resim);
    }
};

// A size of 0 means the stock has no picture: the result is null and hata is left untouched.
QImage StokResmiCoz(const QByteArray &akis, qint64 boy, QString *hata)
{
    if (boy == 0)
        return {};
    // QBuffer needs a non-const byte array, so the stream is copied.
    QByteArray kopya = akis;
    QBuffer kaynak(&kopya);
    kaynak.open(QIODevice::ReadOnly);
    QByteArray toplanan;
    for (;;) {
        const QByteArray blok = kaynak.read(1024);
        toplanan += blok;
        // A stream whose length is a multiple of 1024 ends on an empty block. For example, 2048
        // bytes are read as 1024, 1024 and then 0.
        if (blok.size() < 1024)
            break;
    }
    // A length other than the announced one gives a null image without a message, so the dialog
    // opens without a picture and nothing is reported.
    if (toplanan.size() != boy)
        return {};
    QString neden;
    QImage resim = decodeJpeg(toplanan, &neden);
    if (resim.isNull() && hata)
        *hata = u"JpegError: "_s + neden;
    return resim;
}

// The page is the parent, so this object lives as long as the page. m_sepet and m_sayfa are
// QPointers, which become null if their targets are destroyed.
SepetSatiriIslemi::SepetSatiriIslemi(Oturum *oturum, ClientDataSet *sepet, QWidget *sayfa)
    : QObject(sayfa), m_oturum(oturum), m_sepet(sepet), m_sayfa(sayfa)
{
}

void SepetSatiriIslemi::bitir()
{
    // The flag is cleared before Bitti is emitted, so a slot connected to Bitti can start the next
    // flow.
    m_calisiyor = false;
    Q_EMIT Bitti();
}

// The fetch and decode run in the background. Every outcome ends in a call to ac: with the image,
// or with a null image after a failed connection or a caught error.
void SepetSatiriIslemi::resimleAc(qint32 stokno, std::function<void(const QImage &)> ac)
{
    struct Resim {
        QImage resim;
        QString hata;
    };
    SunucuIsiAyari ayar;
    // The dialog opens with its placeholder when the picture cannot be fetched.
    ayar.baglanamadi = [ac] { ac({}); };
    SunucuIsi(
        *m_oturum, this, m_sayfa,
        [stokno](TServerMethods1Client &c) {
            Resim r;
            // Remote errors are caught here and turned into prefixed text, so the answer lambda
            // still runs and opens the dialog after showing the message.
            try {
                qint64 boy = 0;
                const QByteArray akis = c.ResimVer5(stokno, boy);
                r.resim = StokResmiCoz(akis, boy, &r.hata);
            } catch (const ServerError &e) {
                r.hata = u"ServerError: "_s + e.message();
            } catch (const ConnectionError &e) {
                r.hata = u"ConnectionError: "_s + e.message();
            } catch (const RemoteError &e) {
                r.hata = u"WireError: "_s + e.message();
            }
            // Decoded here, handed over as a value.
            return r;
        },
        [ac](Resim r) {
            if (!r.hata.isEmpty())
                HataGoster(r.hata);
            ac(r.resim);
        },
        ayar);
}

void SepetSatiriIslemi::KatalogdanSepeteEkle(ClientDataSet *kaynak, int satir, StokKaynagi tur)
{
    // The row index must lie inside the catalogue dataset, and nothing may already be running.
    if (m_calisiyor || !m_sepet || !kaynak || satir < 0 || satir >= kaynak->rowCount())
        return;
    const int alan = kaynak->fieldIndex(u"STOK_STOKNO"_s);
    if (alan < 0)
        return;
    const qint32 stokno = tamSayi(kaynak->doubleValue(satir, alan));
    // Later readers (deger, yazi, KatalogSatiri) use the current record, so the double-clicked row
    // is made current here.
    kaynak->locate(u"STOK_STOKNO"_s, stokno);
    m_calisiyor = true;

    if (m_sepet->isActive()) {
        katalogdanDevam(kaynak, stokno, tur);
        return;
    }
    // The basket was never loaded: load it first, to find the stock's line in it.
    QPointer<ClientDataSet> kaynakVar(kaynak);
    auto devam = [this, kaynakVar, stokno, tur] {
        if (kaynakVar && kaynakVar->locate(u"STOK_STOKNO"_s, stokno))
            katalogdanDevam(kaynakVar, stokno, tur);
        else
            bitir();
    };
    SunucuIsiAyari ayar;
    // A failed connection still opens the add dialog. With the basket unloaded, katalogdanDevam
    // cannot find a line, so it adds a new one.
    ayar.baglanamadi = devam;
    ayar.hatali = [this] { bitir(); };
    const qint32 carino = m_oturum->sbilgi().FCARINO;
    QThread *arayuz = thread();
    SunucuIsi(
        *m_oturum, this, m_sayfa,
        [carino, arayuz](TServerMethods1Client &c) {
            std::unique_ptr<ClientDataSet> ds = c.SepetVer2(carino);
            if (ds) {
                SayiFormatla(ds.get());
                // The dataset was built on the worker thread. It is moved to the thread of this
                // object so the answer lambda can use it there.
                ds->moveToThread(arayuz);
            }
            return std::shared_ptr<ClientDataSet>(std::move(ds));
        },
        [this, devam](std::shared_ptr<ClientDataSet> ds) {
            if (ds && m_sepet) {
                // The loaded content goes into the main window's basket dataset itself, and
                // SepetYuklendi reports that it was loaded here.
                m_sepet->takeContentFrom(*ds);
                SayiFormatla(m_sepet);
                Q_EMIT SepetYuklendi();
            }
            devam();
        },
        ayar);
}

void SepetSatiriIslemi::katalogdanDevam(ClientDataSet *kaynak, qint32 stokno, StokKaynagi tur)
{
    if (m_sepet && m_sepet->isActive() && m_sepet->fieldIndex(u"STOKNO"_s) >= 0
        && m_sepet->locate(u"STOKNO"_s, stokno)) {
        // The flag is cleared first because SepetSatiriDegistir refuses to start while it is set.
        // It then sets the flag again for its own flow.
        m_calisiyor = false;
        // The locate made the stock's basket line current, so its SIRANO identifies the line to
        // change.
        SepetSatiriDegistir(tamSayi(sayi(m_sepet, u"SIRANO"_s)));
        return;
    }
    katalogdanEkle(kaynak, tur);
}

void SepetSatiriIslemi::katalogdanEkle(ClientDataSet *ds, StokKaynagi tur)
{
    Hazirlik h;
    h.barkod = yazi(ds, u"BARKOD"_s);
    h.adi = yazi(ds, u"ADI"_s);
    h.finishkod = yazi(ds, u"FINISHKOD"_s);
    h.marka = yazi(ds, u"MARKA"_s);
    h.model = yazi(ds, u"MODEL"_s);
    StokSatiri s;
    s.FIYAT = sayi(ds, u"FIYAT"_s);
    s.NETFIYAT = sayi(ds, u"NETFIYAT"_s);
    s.KDVDAHIL = sayi(ds, u"KDVDAHIL"_s);
    s.KDV = sayi(ds, u"KDV"_s);
    s.INDIRIMYAZI = yazi(ds, u"INDIRIMYAZI"_s);
    s.K = deger(ds, u"K"_s);
    // The customer type from the session decides the prices and captions the dialog shows for this
    // source.
    h.fiyatlar = AyrintiFiyatlariHesapla(tur, s, m_oturum->sbilgi().FMusteriTipi);
    const KatalogSatiri satir(ds);

    // h and satir are captured by value, so the line added is built from the values read before
    // the picture fetch waited.
    resimleAc(satir.stokno, [this, h, satir](const QImage &resim) {
        int miktar = 0;
        {
            Tstokayarinti d(m_sayfa ? m_sayfa->window() : nullptr);
            h.uygula(d, resim);
            // The dialog closes with OK only on a whole number in range: the number shown.
            if (d.exec() != QDialog::Accepted) {
                bitir();
                return;
            }
            miktar = d.adet->value();
        }
        const TSonucBilgisi &b = m_oturum->sbilgi();
        const qint32 carino = b.FCARINO;
        const qint32 veren = b.FSirano;
        SunucuIsiAyari ayar;
        ayar.baglanamadi = [this] { bitir(); };
        ayar.hatali = [this] { bitir(); };
        SunucuIsi(
            *m_oturum, this, m_sayfa,
            [kopya = std::shared_ptr<TSonucBilgisi>(m_oturum->kopya()), satir, carino, veren,
             miktar](TServerMethods1Client &c) {
                return c.SepetEkle2(OturumKopyasi(*kopya), carino, satir.stokno, satir.barkod, satir.adi, miktar,
                                    tamSayi(satir.kdv), satir.fiyat, satir.ind1, veren, tamSayi(satir.k), satir.ind2,
                                    satir.ind3, satir.ind4);
            },
            [this](qint32 sonuc) {
                // Only an answer of 1 reports a basket change. Any other answer, a failed
                // connection or an error just ends the flow.
                if (sonuc == 1)
                    Q_EMIT SepetDegisti();
                bitir();
            },
            ayar);
    });
}

void SepetSatiriIslemi::SepetSatiriDegistir(int sirano)
{
    // Requires a loaded basket with a current record. The caller positions that record and passes
    // the line's sirano.
    if (m_calisiyor || !m_sepet || !m_sepet->isActive() || m_sepet->recNo() < 0)
        return;
    m_calisiyor = true;
    const ClientDataSet *sepet = m_sepet;
    Hazirlik h;
    h.barkod = yazi(sepet, u"BARKOD"_s);
    h.adi = yazi(sepet, u"STOKADI"_s);
    h.finishkod = yazi(sepet, u"FINISHKOD"_s);
    h.marka = yazi(sepet, u"MARKA"_s);
    h.model = yazi(sepet, u"MODEL"_s);
    StokSatiri s;
    s.BIRIMFIYAT = sayi(sepet, u"BIRIMFIYAT"_s);
    s.NETBIRIMFIYAT = sayi(sepet, u"NETBIRIMFIYAT"_s);
    s.MIKTAR = sayi(sepet, u"MIKTAR"_s);
    s.KDV = sayi(sepet, u"KDV"_s);
    s.INDIRIMYAZI = yazi(sepet, u"INDIRIMYAZI"_s);
    for (int i = 0; i < 4; ++i)
        s.INDIRIMORANI[i] = sayi(sepet, u"INDIRIMORANI"_s + QString::number(i + 1));
    h.fiyatlar = AyrintiFiyatlariHesapla(StokKaynagi::SepetSatiri, s, m_oturum->sbilgi().FMusteriTipi);
    const SepetSatiri satir(sepet);

    resimleAc(tamSayi(sayi(sepet, u"STOKNO"_s)), [this, h, satir, sirano](const QImage &resim) {
        int miktar = 0;
        double birimFiyat = 0;
        {
            Tstokayarinti d(m_sayfa ? m_sayfa->window() : nullptr);
            h.uygula(d, resim);
            if (d.exec() != QDialog::Accepted) {
                bitir();
                return;
            }
            miktar = d.adet->value();
            // Unlike an add, a change also takes the unit price from the dialog, which may have
            // been edited there.
            birimFiyat = d.birimfiyat->value();
        }
        const TSonucBilgisi &b = m_oturum->sbilgi();
        const qint32 carino = b.FCARINO;
        const qint32 veren = b.FSirano;
        // A change reloads the basket whatever the server said, and also when the connection
        // failed, so a refused change shows the server's state; an error raised by the call does not.
        auto yenile = [this] {
            Q_EMIT SepetDegisti();
            bitir();
        };
        SunucuIsiAyari ayar;
        ayar.baglanamadi = yenile;
        ayar.hatali = [this] { bitir(); };
        SunucuIsi(
            *m_oturum, this, m_sayfa,
            [kopya = std::shared_ptr<TSonucBilgisi>(m_oturum->kopya()), satir, carino, veren, sirano, miktar,
             birimFiyat](TServerMethods1Client &c) {
                return c.SepetGuncelle2(OturumKopyasi(*kopya), carino, 0, satir.barkod, satir.stokadi, miktar,
                                        tamSayi(satir.kdv), birimFiyat, satir.ind1, veren, sirano, satir.ind2,
                                        satir.ind3, satir.ind4);
            },
            [yenile](qint32) { yenile(); },
            ayar);
    });
}
