#pragma once

#include <QString>

class ClientDataSet;

// The document window a statement row opens, by its kind text `TURADI`.
enum class EvrakCinsi {
    Yok = 0,       // nothing opens
    Tahsilat = 1,  // collection or payment: Tayrinti_tahsilat
    Fatura = 2,    // invoice: Tayrinti_fatura
};

// Exactly "Tediye" or "Tahsilat" (case-sensitive): a collection; otherwise any text containing
// "Fatura": an invoice; anything else: nothing.
EvrakCinsi EvrakTuru(const QString &turAdi);

// The running balance of a statement, in row order: each row's balance is the previous one plus
// BORC minus ALACAK, rounded to cents, written into BAKIYE; D gets "B" when it is above zero,
// "A" below, a single space at zero. A zero balance is always +0 (never shown as "-0,00").
// A dataset without BORC, ALACAK, BAKIYE or D is left as it is. Touches no display format, so it
// runs before SayiFormatla; the dataset must not be bound to a view on another thread.
void BakiyeHesapla(ClientDataSet &ekstre);

// One step of it, for any caller: the balance after a row, and the mark of a balance.
double BakiyeIlerlet(double bakiye, double borc, double alacak);
QString BakiyeIsareti(double bakiye);
