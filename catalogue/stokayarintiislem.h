#pragma once

#include "basket/sepetortami.h"
#include "catalogue/stokayarintifiyat.h"

class ClientDataSet;
class PictureBox;
class Tstokayarinti;

// The ways into the basket line dialog and the basket calls behind it. Everything runs on the
// user-interface thread over the main connection, which is opened with BaglantiAc and closed after.

// A double-click or "Sepete Ekle" on row `satir` of a catalogue dataset (stok, YENILER or kampstok):
// a stock already in the basket changes its line; any other is added from the row.
void KatalogdanSepeteEkle(const SepetOrtami &o, ClientDataSet *kaynak, int satir, StokKaynagi tur);

// Prepare the dialog from the current row of the dataset, show it and add the line on OK.
void StokListesindenEkle(const SepetOrtami &o, ClientDataSet *stok, int stokno);
void YenilerdenEkle(const SepetOrtami &o, ClientDataSet *yeniler, int stokno);
void KampanyalilardanEkle(const SepetOrtami &o, ClientDataSet *kampstok, int stokno);

// Prepare the dialog from the current row of `sepet` (the caller positions it), show it and send the
// change on OK; the basket is reloaded after an OK whatever the server answered.
void SepetSatiriDegistir(const SepetOrtami &o, int sirano);

// The server calls. true when the server answered 1 (the basket has then been reloaded).
bool SatirEkle(const SepetOrtami &o, ClientDataSet *kaynak, int miktar);
bool SatirGuncelle(const SepetOrtami &o, int sirano, double birimFiyat, int miktar);

// Shows the stock's picture in `alan`; the placeholder stays when there is none.
void ResimGetir(const SepetOrtami &o, int stokno, PictureBox *alan);
