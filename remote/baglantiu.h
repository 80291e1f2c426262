/*
 * Declares three records of unit "baglantiu" from X-macro field lists: each FIELDS macro calls
 * X(name, kind, third argument) per field, and TM_RECORD_BODY turns the list into the class body
 * of a TRecord subclass that passes itself as the template argument. The session record is the one
 * Record parameters of the server methods carry; the other two are the results of
 * SiparisAytintisiDip and TusSonuclariVer in the method catalogue. OturumKopyasi builds a separate
 * session record for calls that take ownership of theirs.
 */
#pragma once

// Session, order-footer and order-status-counter records (unit "baglantiu").

#include "remote/record.h"

#include <memory>

// The session record: signed-in account, customer worked for, salesperson, workstation identity,
// customer type (1 to 4) and the program version the server expects. Sent whole with most calls.
#define TM_TSONUCBILGISI_FIELDS(X)                                                                          \
    X(FBILGISAYARID, Text, {})                                                                              \
    X(FSaticiMail, Text, {})                                                                                \
    X(FSirano, Int32, 0)                                                                                    \
    X(FCariAdi, Text, {})                                                                                   \
    X(FSIFRE, Text, {})                                                                                     \
    X(FSaticiNo, Int32, 0)                                                                                  \
    X(FCARINO, Int32, 0)                                                                                    \
    X(FAKTIF, Int32, 0)                                                                                     \
    X(FKullanicimail, Text, {})                                                                             \
    X(FADI, Text, {})                                                                                       \
    X(FSaticiTelefon, Text, {})                                                                             \
    X(Fcarikod, Text, {})                                                                                   \
    X(FVarmi, Bool, false)                                                                                  \
    X(FSaticiAdi, Text, {})                                                                                 \
    X(FBilgiSayarAdi, Text, {})                                                                             \
    X(FDisip, Text, {})                                                                                     \
    X(FIcip, Text, {})                                                                                      \
    X(FBilgisayarKullanici, Text, {})                                                                       \
    X(FMusteriTipi, Int32, 1)                                                                               \
    X(FVersion, Int32, 1)

// FMusteriTipi and FVersion are the only fields listed with a nonzero third argument (1); every
// other number is listed with 0, texts with {} and FVarmi with false.
class TSonucBilgisi : public TRecord<TSonucBilgisi>
{
    // The second argument names the unit, the same for all three records here; the field macro
    // supplies names, kinds and order.
    TM_RECORD_BODY(TSonucBilgisi, "baglantiu", TM_TSONUCBILGISI_FIELDS)
};

// A private copy of the session record to hand to a server call, which consumes it.
inline std::unique_ptr<TSonucBilgisi> OturumKopyasi(const TSonucBilgisi &kaynak)
{
    // A new heap object owned by the returned pointer, so the call can consume it while kaynak
    // stays with the caller.
    auto kopya = std::make_unique<TSonucBilgisi>();
    // Kopyala fills the new record's fields from kaynak.
    kopya->Kopyala(kaynak);
    return kopya;
}

// Footer of an order (result of SiparisAytintisiDip).
#define TM_TSIPARISDIPAYRINTI_FIELDS(X)                                                                     \
    X(FSizinMesaj, Text, {})                                                                                \
    X(FDurumu, Text, {})                                                                                    \
    X(FVeren, Text, {})                                                                                     \
    X(FKargo, Text, {})                                                                                     \
    X(FBizimMesaj, Text, {})                                                                                \
    X(FTeslimCinsi, Text, {})                                                                               \
    X(FKargoCinsi, Text, {})                                                                                \
    X(FSaticiNotu, Text, {})

// Eight text fields, each listed with {}.
class TSiparisDipAyrinti : public TRecord<TSiparisDipAyrinti>
{
    TM_RECORD_BODY(TSiparisDipAyrinti, "baglantiu", TM_TSIPARISDIPAYRINTI_FIELDS)
};

// Order-status counters (result of TusSonuclariVer).
#define TM_TTUSSONUCLARI_FIELDS(X)                                                                          \
    X(FAlindi, Int32, 0)                                                                                    \
    X(FOnaylandi, Int32, 0)                                                                                 \
    X(FParcaliHazirlandi, Int32, 0)                                                                         \
    X(FSevkEdildi, Int32, 0)                                                                                \
    X(FHazirlandi, Int32, 0)                                                                                \
    X(FGoruldu, Int32, 0)

// Six Int32 counters, one per order status named in the fields, each listed with 0.
class TTusSonuclari : public TRecord<TTusSonuclari>
{
    TM_RECORD_BODY(TTusSonuclari, "baglantiu", TM_TTUSSONUCLARI_FIELDS)
};
