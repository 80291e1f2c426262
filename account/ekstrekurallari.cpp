/*
 * Classifies statement rows by their kind text, and computes the running balance and its side mark
 * over a statement dataset in row order.
 */
#include "account/ekstrekurallari.h"

#include "remote/yuvarla.h"
#include "platform/dataset/clientdataset.h"

using namespace Qt::StringLiterals;

EvrakCinsi EvrakTuru(const QString &turAdi)
{
    if (turAdi == u"Tediye"_s || turAdi == u"Tahsilat"_s)
        return EvrakCinsi::Tahsilat;
    // A substring test, so for example both "Satış Faturası" and "İade Faturası" open the invoice
    // window.
    if (turAdi.contains(u"Fatura"_s, Qt::CaseSensitive))
        return EvrakCinsi::Fatura;
    return EvrakCinsi::Yok;
}

double BakiyeIlerlet(double bakiye, double borc, double alacak)
{
    // Rounded at every row, so float leftovers never decide the side: 0.1 + 0.2 - 0.3 is 0.
    // Adding +0.0 turns a rounded -0.0 into +0.0.
    return Yuvarla(bakiye + (borc - alacak), QLocale::c()) + 0.0;
}

QString BakiyeIsareti(double bakiye)
{
    if (bakiye > 0)
        return u"B"_s;
    if (bakiye < 0)
        return u"A"_s;
    return u" "_s;
}

void BakiyeHesapla(ClientDataSet &ekstre)
{
    if (!ekstre.isActive())
        return;
    const int borc = ekstre.fieldIndex(u"BORC"_s);
    const int alacak = ekstre.fieldIndex(u"ALACAK"_s);
    const int bakiyeAlani = ekstre.fieldIndex(u"BAKIYE"_s);
    const int d = ekstre.fieldIndex(u"D"_s);
    if (borc < 0 || alacak < 0 || bakiyeAlani < 0 || d < 0)
        return;
    // Display updates are suspended while every row is rewritten. first() moves the cursor back to
    // row 0 before the updates resume.
    ekstre.disableControls();
    double bakiye = 0;
    for (int r = 0; r < ekstre.rowCount(); ++r) {
        // Example: a row with BORC 100 and ALACAK 0, then one with BORC 0 and ALACAK 100, gives
        // 100 with "B" and then 0 with " ".
        bakiye = BakiyeIlerlet(bakiye, ekstre.doubleValue(r, borc), ekstre.doubleValue(r, alacak));
        ekstre.setValue(r, bakiyeAlani, bakiye);
        ekstre.setValue(r, d, BakiyeIsareti(bakiye));
    }
    ekstre.first();
    ekstre.enableControls();
}
