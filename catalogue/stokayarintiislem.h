#pragma once

#include "catalogue/stokayarintifiyat.h"

#include <QObject>
#include <QPointer>

#include <functional>

class ClientDataSet;
class Oturum;
class PictureBox;
class QImage;
class QWidget;
class Tstokayarinti;

// The ways into the basket line dialog and the basket calls behind it, for one page (a catalogue
// tab or the basket tab). Every server call runs in the background (SunucuIsi) while the page
// refuses input; the dialog itself is modal. One flow at a time: a start while one runs is
// ignored.
//
// The basket dataset `sepet` belongs to the main window; this object reads it to find a stock's
// line and loads it only when it has never been loaded. It never reloads it after a change: it
// says so with SepetDegisti, and the main window connects that to the basket's reload.
class SepetSatiriIslemi : public QObject
{
    Q_OBJECT
public:
    SepetSatiriIslemi(Oturum *oturum, ClientDataSet *sepet, QWidget *sayfa);

    bool calisiyor() const { return m_calisiyor; }

    // A double-click or "Sepete Ekle" on row `satir` of a catalogue dataset (stok, YENILER or
    // kampstok): a stock already in the basket changes its line; any other is added from the row.
    void KatalogdanSepeteEkle(ClientDataSet *kaynak, int satir, StokKaynagi tur);
    // "Satır Değiştir": the dialog prepared from the current row of `sepet` (the caller positions
    // it); on OK the change is sent, and the basket is reloaded whatever the server answered.
    void SepetSatiriDegistir(int sirano);

Q_SIGNALS:
    // The basket on the server has changed (or must be read again): reload it.
    void SepetDegisti();
    // `sepet` was loaded here because it never had been.
    void SepetYuklendi();
    // The flow has ended: dialog closed, its call answered.
    void Bitti();

private:
    struct KatalogSatiri;
    struct SepetSatiri;
    struct Hazirlik;

    void katalogdanDevam(ClientDataSet *kaynak, qint32 stokno, StokKaynagi tur);
    void katalogdanEkle(ClientDataSet *kaynak, StokKaynagi tur);
    void resimleAc(qint32 stokno, std::function<void(const QImage &)> ac);
    void bitir();

    Oturum *m_oturum;
    QPointer<ClientDataSet> m_sepet;
    QPointer<QWidget> m_sayfa;
    bool m_calisiyor = false;
};

// The stock picture from the ResimVer5 stream: read in blocks of 1024 bytes until a short read,
// trusted only when exactly `boy` bytes came. A null image when there is none; *hata holds the
// message to show when the bytes are not a picture.
QImage StokResmiCoz(const QByteArray &akis, qint64 boy, QString *hata);
