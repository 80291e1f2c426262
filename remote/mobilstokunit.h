/*
 * Declares the stock, basket-line, customer-card and opening-screen records and the lists that
 * carry them. Each record is a TRecord whose members come from an X-macro list that gives each
 * member a name, a kind (Int32, Double, Text or Date) and a starting value. TOwningRecordList
 * gives the three FItems lists one shape: a vector of elements held by value, the member name
 * FItems, and Count, indexing, Add and iteration. Each list class adds only its wire type string.
 * TAcilisEkranlariki derives from TRecordArray directly and exposes just its vector.
 */
#pragma once

// Stock, basket-line, customer-card and opening-screen records and their lists (unit "mobilstokunit").
// The client only receives these. Dates are doubles counting days since 30 December 1899.
//
// The three owning lists (TMobilStoklar, TMobilSepetler, TAcilisEkranlar) hold their elements by
// value in FItems and travel as
//   {"type":"mobilstokunit.TMobilStoklar","id":1,"fields":{"FItems":[{"type":"mobilstokunit.TMobilStok","id":2,...},...]}}
// TAcilisEkranlariki travels the same way with its one member "FEkranlar"; it too owns its elements.

#include "remote/record.h"

#include <vector>

// A stock item.
#define TM_TMOBILSTOK_FIELDS(X)                                                                               \
    X(FStokNo, Int32, 0)                                                                                      \
    X(FResimVar, Int32, 0)                                                                                    \
    X(FResim, Text, {})                                                                                       \
    X(FYeni, Int32, 0)                                                                                        \
    X(FDepartman, Text, {})                                                                                   \
    X(FVerilenSiparis, Double, 0)                                                                             \
    X(FAltGrup, Text, {})                                                                                     \
    X(FDurum, Int32, 0)                                                                                       \
    X(FRenk, Text, {})                                                                                        \
    X(FBirim, Text, QStringLiteral("ADET"))                                                                   \
    X(FKDV, Double, 20)                                                                                       \
    X(FAlinanSiparis, Double, 0)                                                                              \
    X(FIsk2, Double, 0)                                                                                       \
    X(FAnaGrup, Text, {})                                                                                     \
    X(FKod, Text, {})                                                                                         \
    X(FIsk3, Double, 0)                                                                                       \
    X(FListeFiyati, Double, 0)                                                                                \
    X(FBeden, Text, {})                                                                                       \
    X(FNetFiyat, Double, 0)                                                                                   \
    X(FIsk1, Double, 0)                                                                                       \
    X(FKDVliFiyat, Double, 0)                                                                                 \
    X(FIsk4, Double, 0)                                                                                       \
    X(FOzelKod, Text, {})                                                                                     \
    X(FKampnayali, Int32, 0)                                                                                  \
    X(FBarkod, Text, {})                                                                                      \
    X(FIndirimOran, Double, 0)                                                                                \
    X(FKalan, Double, 0)                                                                                      \
    X(FUreticiKod, Text, {})                                                                                  \
    X(FKampanyaliFiyat, Double, 0)                                                                            \
    X(FOemNo, Text, {})                                                                                       \
    X(FBarkodNo, Int32, 0)                                                                                    \
    X(FPKod, Text, {})                                                                                        \
    X(FDpKod, Text, {})                                                                                       \
    X(FAdi, Text, {})                                                                                         \
    X(FFiyat, Double, 0)

// From the third column of its list, a new stock record has FBirim "ADET" and FKDV 20, and every
// other member is zero or empty.
class TMobilStok : public TRecord<TMobilStok>
{
    // The unit argument matches the part before the dot in the wire type names, as in
    // mobilstokunit.TMobilStok.
    TM_RECORD_BODY(TMobilStok, "mobilstokunit", TM_TMOBILSTOK_FIELDS)
};

// A basket line.
#define TM_TMOBILSEPET_FIELDS(X)                                                                              \
    X(FKARGOID, Int32, 0)                                                                                     \
    X(FStokNo, Int32, 0)                                                                                      \
    X(FTARIH, Date, 0)                                                                                        \
    X(FSIRANO, Int32, 0)                                                                                      \
    X(FCARIADI, Text, {})                                                                                     \
    X(FVERILISTARIHI, Date, 0)                                                                                \
    X(FDurum, Int32, 0)                                                                                       \
    X(FMIKTAR, Double, 0)                                                                                     \
    X(FVERENIDNO, Int32, 0)                                                                                   \
    X(FNETTUTAR, Double, 0)                                                                                   \
    X(FKDVLITUTAR, Double, 0)                                                                                 \
    X(FKDV, Double, 0)                                                                                        \
    X(FAKTAR, Int32, 0)                                                                                       \
    X(FSAAT, Text, {})                                                                                        \
    X(FVERGITUTARI, Double, 0)                                                                                \
    X(FPKod, Text, {})                                                                                        \
    X(FMODEL, Text, {})                                                                                       \
    X(FINDIRIMTUTAR, Double, 0)                                                                               \
    X(FSTOK_STOKNO, Int32, 0)                                                                                 \
    X(FBIRIMFIYAT, Double, 0)                                                                                 \
    X(FSEC, Int32, 0)                                                                                         \
    X(FOEM2, Text, {})                                                                                        \
    X(FOEM3, Text, {})                                                                                        \
    X(FAnaGrup, Text, {})                                                                                     \
    X(FMARKA, Text, {})                                                                                       \
    X(FVEREN, Text, {})                                                                                       \
    X(FSTOKADI, Text, {})                                                                                     \
    X(FOEM1, Text, {})                                                                                        \
    X(FCARINO, Int32, 0)                                                                                      \
    X(FVERENSIRANO, Int32, 0)                                                                                 \
    X(FACIKLAMA, Int32, 0)                                                                                    \
    X(FINDIRIMORANI2, Double, 0)                                                                              \
    X(FOEM4, Text, {})                                                                                        \
    X(FKUR, Text, {})                                                                                         \
    X(FINDIRIMORANI3, Double, 0)                                                                              \
    X(FSIPARISNO, Int32, 0)                                                                                   \
    X(FIDNO, Double, 0)                                                                                       \
    X(FOzelKod, Text, {})                                                                                     \
    X(FDpKod, Text, {})                                                                                       \
    X(FKURTL, Double, 0)                                                                                      \
    X(FINDIRIMORANI1, Double, 0)                                                                              \
    X(FDIGERADI, Text, {})                                                                                    \
    X(FBarkod, Text, {})                                                                                      \
    X(FTUTAR, Double, 0)                                                                                      \
    X(FURETICIKODU, Text, {})                                                                                 \
    X(FKalan, Double, 0)                                                                                      \
    X(FFINISHKOD, Text, {})                                                                                   \
    X(FCARIKOD, Text, {})                                                                                     \
    X(FNETBIRIMFIYAT, Double, 0)                                                                              \
    X(FOemNo, Text, {})                                                                                       \
    X(FTESLIMID, Int32, 0)                                                                                    \
    X(FResimVar, Int32, 0)                                                                                    \
    X(FResim, Text, {})

// FTARIH and FVERILISTARIHI are Date members, so they follow the unit's day count: 2.0 is 1
// January 1900 and 2.5 is noon that day. FSAAT sits beside them as Text.
class TMobilSepet : public TRecord<TMobilSepet>
{
    // The basket line uses the same unit string as the other records here.
    TM_RECORD_BODY(TMobilSepet, "mobilstokunit", TM_TMOBILSEPET_FIELDS)
};

// A customer account card.
#define TM_TMOBILCARIBILGISI_FIELDS(X)                                                                        \
    X(FBILGISAYARID, Text, {})                                                                                \
    X(FSEHIR, Text, {})                                                                                       \
    X(FFAX1, Text, {})                                                                                        \
    X(FSATICIMAIL, Text, {})                                                                                  \
    X(FSATICIADI, Text, {})                                                                                   \
    X(FCARIADI, Text, {})                                                                                     \
    X(FEMAIL, Text, {})                                                                                       \
    X(FVERGIDAIRESI, Text, {})                                                                                \
    X(FYETKILI, Text, {})                                                                                     \
    X(FAltGrup, Text, {})                                                                                     \
    X(FTEL2, Text, {})                                                                                        \
    X(FSIFRE, Text, {})                                                                                       \
    X(FGSM, Text, {})                                                                                         \
    X(FTEL1, Text, {})                                                                                        \
    X(FADRES2, Text, {})                                                                                      \
    X(FTLBORC, Double, 0)                                                                                     \
    X(FTLALACAK, Double, 0)                                                                                   \
    X(FADRES1, Text, {})                                                                                      \
    X(FULKE, Text, {})                                                                                        \
    X(FAnaGrup, Text, {})                                                                                     \
    X(FCARINO, Int32, 0)                                                                                      \
    X(FTLBAKIYE, Double, 0)                                                                                   \
    X(FVERGINO, Text, {})                                                                                     \
    X(FMAIL, Text, {})                                                                                        \
    X(FOzelKod, Text, {})                                                                                     \
    X(FKULLANICIADI, Text, {})                                                                                \
    X(FSATICITELEFON, Text, {})                                                                               \
    X(FCARIKOD, Text, {})                                                                                     \
    X(FFAX2, Text, {})                                                                                        \
    X(FILCE, Text, {})

// FTLBORC, FTLALACAK and FTLBAKIYE are the only Double members and FCARINO the only Int32. Every
// other member, phone and tax numbers included, is Text with an empty default.
class TMobilCariBilgisi : public TRecord<TMobilCariBilgisi>
{
    // Built the same way as TMobilStok, from its own field list.
    TM_RECORD_BODY(TMobilCariBilgisi, "mobilstokunit", TM_TMOBILCARIBILGISI_FIELDS)
};

// An opening screen: FResim is the picture as hexadecimal digit pairs, FArama the search text or tab
// keyword that choosing the screen acts on.
#define TM_TACILISEKRAN_FIELDS(X)                                                                             \
    X(FSiraNo, Int32, 0)                                                                                      \
    X(FResim, Text, {})                                                                                       \
    X(FBaslik, Text, {})                                                                                      \
    X(FArama, Text, {})

// FResim takes two characters per picture byte, so a 30000-byte image arrives as 60000 hex digits.
// FSiraNo is the only numeric member.
class TAcilisEkran : public TRecord<TAcilisEkran>
{
    // Its elements fill both TAcilisEkranlar and TAcilisEkranlariki.
    TM_RECORD_BODY(TAcilisEkran, "mobilstokunit", TM_TACILISEKRAN_FIELDS)
};

// An ordered list that owns its elements.
template <class Derived, class Elem> class TOwningRecordList : public TRecordArray<Derived, Elem>
{
public:
    // The elements are stored by value in insertion order. An Add that makes the vector grow
    // invalidates references from operator[] and any iterators taken before it.
    std::vector<Elem> FItems;

    // This is the JSON member name the element array travels under. TAcilisEkranlariki answers the
    // same hook with "FEkranlar".
    static const char *arrayMemberName() { return "FItems"; }
    // The whole vector is exposed for work the small interface below does not offer, such as
    // clearing, reserving or removing.
    std::vector<Elem> &items() { return FItems; }
    const std::vector<Elem> &items() const { return FItems; }

    // The size is converted to qsizetype so it matches the index type of operator[] and Qt's own
    // sizes.
    qsizetype Count() const { return qsizetype(FItems.size()); }
    // Indexing goes through at(), so an index at or past Count throws std::out_of_range. A
    // negative index throws too, because it turns into a huge size_t: -1 becomes the largest
    // size_t.
    Elem &operator[](qsizetype i) { return FItems.at(std::size_t(i)); }
    const Elem &operator[](qsizetype i) const { return FItems.at(std::size_t(i)); }
    // The element is taken by value and moved in, so passing an rvalue copies nothing and passing
    // an lvalue copies once.
    void Add(Elem item) { FItems.push_back(std::move(item)); }
    // begin and end let a list be walked with range-for, in the order elements were added.
    auto begin() { return FItems.begin(); }
    auto end() { return FItems.end(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
};

// Passes itself as Derived and adds only its type string. All storage and access come from
// TOwningRecordList.
class TMobilStoklar : public TOwningRecordList<TMobilStoklar, TMobilStok>
{
public:
    // This is the full wire type with the unit prefix, as in the list example at the top of the
    // header.
    static QString staticTypeName() { return QStringLiteral("mobilstokunit.TMobilStoklar"); }
};

// Basket lines get the same owning-list shape as the stock list.
class TMobilSepetler : public TOwningRecordList<TMobilSepetler, TMobilSepet>
{
public:
    // Differs from the stock list only in this type string.
    static QString staticTypeName() { return QStringLiteral("mobilstokunit.TMobilSepetler"); }
};

// Opening screens as an FItems list. TAcilisEkranlariki below carries the same elements under
// FEkranlar.
class TAcilisEkranlar : public TOwningRecordList<TAcilisEkranlar, TAcilisEkran>
{
public:
    // Distinct from "mobilstokunit.TAcilisEkranlariki", so the two forms of the opening-screen
    // list cannot be mistaken for each other by type name.
    static QString staticTypeName() { return QStringLiteral("mobilstokunit.TAcilisEkranlar"); }
};

// The opening screens as one record with an array member.
class TAcilisEkranlariki : public TRecordArray<TAcilisEkranlariki, TAcilisEkran>
{
public:
    // Unlike the FItems lists, there is no Count, operator[], Add or begin/end here. Callers work
    // on this vector directly or through items().
    std::vector<TAcilisEkran> FEkranlar;

    static QString staticTypeName() { return QStringLiteral("mobilstokunit.TAcilisEkranlariki"); }
    // Matches the field name, so the element array sits at "fields" -> "FEkranlar" in the record's
    // JSON.
    static const char *arrayMemberName() { return "FEkranlar"; }
    std::vector<TAcilisEkran> &items() { return FEkranlar; }
    const std::vector<TAcilisEkran> &items() const { return FEkranlar; }
};
