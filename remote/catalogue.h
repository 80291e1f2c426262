/*
 * Defines the server method catalogue as an X-macro list and the types that describe it. Each row
 * gives a number, a name, a result kind, a record class and (Kind, name) pairs, and the
 * TM_PP_FOR_EACH macros let a consumer walk those pairs in the preprocessor. The Method enum,
 * methodCount and catalogue.cpp's table are all generated from the same list, so adding a row
 * updates them together. Numbers must stay consecutive from 1 because they double as enum values
 * plus one and as table positions.
 */
#pragma once

// The catalogue of the server methods of TServerMethods1: one table that drives the client's
// operations (TServerMethods1Client), the wire codec and the server's dispatch.
//
// TELMORA_SERVER_METHODS(X) calls X(number, Name, ResultKind, ResultClass, params...) once per method in
// declared order. ResultClass names the record class of a Record result and is `void` otherwise. Each
// parameter is a pair (Kind, name); an Out prefix marks an out parameter. Record parameters always
// carry a TSonucBilgisi; Object takes a record of any class.

#include <QString>

#include <span>
#include <string_view>

// clang-format off
#define TELMORA_SERVER_METHODS(X) \
    X(1, DSServerModuleCreate, None, void, (Object, Sender)) \
    X(2, EchoString, Text, void, (Text, Value)) \
    X(3, ReverseString, Text, void, (Text, Value)) \
    X(4, StokAra, Table, void, (Text, kod), (Text, carino), (Int32, satici)) \
    X(5, SepetVer, Table, void, (Int32, carino)) \
    X(6, SepetVer2, DataPacket, void, (Int32, carino)) \
    X(7, OncekiSiparisler, Table, void, (Int32, carino)) \
    X(8, OncekiSiparisler2, Table, void, (Int32, carino)) \
    X(9, CariEkstreVer, Table, void, (Int32, carino)) \
    X(10, CariEkstreVer2, Table, void, (Int32, carino), (Double, TARIH1), (Double, TARIH2)) \
    X(11, CariEkstreVer2Baslik, Table, void, (Int32, carino), (Double, tarih1)) \
    X(12, YenilerVer, Table, void, (Int32, carino)) \
    X(13, QuorinYenilerVer, Table, void, (Int32, carino)) \
    X(14, YenilerVerMobile, Table, void, (Int32, carino)) \
    X(15, KampanyaliVer, Table, void, (Int32, cario), (Int32, satici)) \
    X(16, KampanyaliVer2, DataPacket, void, (Int32, cario), (Int32, satici)) \
    X(17, QuorinKampanyaliVer, Table, void, (Int32, cario), (Int32, satici)) \
    X(18, KampanyaliVermMobil, Table, void, (Int32, cario), (Int32, satici)) \
    X(19, DuyuruVer, Table, void) \
    X(20, DuyuruVer2, Table, void) \
    X(21, BakiyelerVer, Table, void, (Int32, carino)) \
    X(22, BakiyelerVer2, Table, void, (Int32, carino)) \
    X(23, BuyukGetir, Record, TSonucBilgisi, (Text, idsi)) \
    X(24, ResimVer5, Stream, void, (Int32, stokno), (OutInt64, boy)) \
    X(25, SAnalPosPdfVer, Stream, void, (Int32, sirano), (OutInt64, boy)) \
    X(26, ResimVer6, JsonArray, void, (Int32, stokno), (OutInt64, boy)) \
    X(27, StokAraZentil, Table, void, (Text, kod), (Record, bilgi)) \
    X(28, StokAraGetir, DataPacket, void, (Text, kod), (Record, bilgi)) \
    X(29, StokAraVexaro2, DataPacket, void, (Text, kod), (Record, bilgi)) \
    X(30, YenilerVer2, DataPacket, void, (Int32, carino)) \
    X(31, Lumidar, Table, void, (Text, kod), (Record, bilgi)) \
    X(32, StokAraQuorin, Table, void, (Text, kod), (Record, bilgi)) \
    X(33, StokAraVexaro, Table, void, (Text, kod), (Record, bilgi)) \
    X(34, TeslimVer, Table, void) \
    X(35, KargoVer, Table, void) \
    X(36, KargolarVer, Table, void, (Int32, gn)) \
    X(37, SepetEkle, Int32, void, (Record, bilgim), (Int32, carino), (Int32, stokno), (Text, barkod), (Text, stokadi), (Double, miktar), (Double, kdv), (Double, fiyat), (Double, indirim), (Int32, verenid), (Int32, k)) \
    X(38, SepetEkle2, Int32, void, (Record, bilgim), (Int32, carino), (Int32, stokno), (Text, barkod), (Text, stokadi), (Double, miktar), (Double, kdv), (Double, fiyat), (Double, ind1), (Int32, verenid), (Int32, k), (Double, ind2), (Double, ind3), (Double, ind4)) \
    X(39, SepetGuncelle, Int32, void, (Record, bilgim), (Int32, carino), (Int32, stokno), (Text, barkod), (Text, stokadi), (Double, miktar), (Double, kdv), (Double, fiyat), (Double, indirim), (Int32, verenid), (Int32, _sepetsirano)) \
    X(40, SepetGuncelle2, Int32, void, (Record, bilgim), (Int32, carino), (Int32, stokno), (Text, barkod), (Text, stokadi), (Double, miktar), (Double, kdv), (Double, fiyat), (Double, ind1), (Int32, verenid), (Int32, _sepetsirano), (Double, ind2), (Double, ind3), (Double, ind4)) \
    X(41, SepetHepsiniSil, Int32, void, (Record, bilgi)) \
    X(42, CikisGonder, None, void, (Record, bilgi)) \
    X(43, SepetSatirSil, Int32, void, (Record, bilgi), (Int32, satirno), (Text, aciklamam)) \
    X(44, SiparisKaydet, Bool, void, (Record, BB), (Int32, _carino), (Int32, _teslim), (Int32, _kargo), (Text, _aciklama), (Int32, _verenid), (Int32, _kargoyeni)) \
    X(45, Oncekiler, Table, void, (Int32, carino)) \
    X(46, SiparisAyrintisi, Table, void, (Int32, carino), (Int32, idnosu)) \
    X(47, SiparisAyrintisi2, Table, void, (Int32, carino), (Int32, idnosu)) \
    X(48, FaturaGetir, Table, void, (Int32, carino), (Int32, idnosu)) \
    X(49, FaturaAltGetir, Table, void, (Int32, idnosu)) \
    X(50, Tahsilat, Table, void, (Int32, idnosu)) \
    X(51, SanalposSiranoVer, Int32, void, (Int32, idnosu)) \
    X(52, BakiyeDuzenle, Int32, void, (Record, k), (Int32, stokno), (Int32, sepetsirano), (Int32, siparissirano), (Double, Adet), (Double, Bakiye), (Text, barkod)) \
    X(53, BakiyeDegistir, Int32, void, (Record, k), (Int32, stokno), (Int32, sepetsirano), (Int32, siparissirano), (Double, Adet), (Double, Bakiye), (Text, barkod)) \
    X(54, BakiyeFiyatDegistir, Int32, void, (Record, k), (Int32, stokno), (Int32, sepetsirano), (Int32, siparissirano), (Double, Adet), (Double, Bakiye), (Text, barkod), (Double, fiyat), (Double, ind)) \
    X(55, SiparisAytintisiDip, Record, TSiparisDipAyrinti, (Int32, carino), (Int32, siranosu)) \
    X(56, CariAra, Table, void, (Record, bil), (Text, aranan)) \
    X(57, SepetSayisi, Int32, void, (Record, bil)) \
    X(58, TusSonuclariVer, Record, TTusSonuclari, (Record, bil)) \
    X(59, CariSepetVer, Table, void, (Record, bil), (Int32, n)) \
    X(60, DosyaIndir, Stream, void, (OutInt64, size)) \
    X(61, BelgeIndir, Stream, void, (Int32, sirano), (OutInt64, size), (OutText, adi)) \
    X(62, BelgeIndir2, Stream, void, (Int32, sirano), (OutInt64, size), (OutText, adi), (Record, bilgi)) \
    X(63, KayanYaziGetir, Text, void) \
    X(64, BannerResimVer, Stream, void, (OutInt64, size)) \
    X(65, BannerResimVer2, Stream, void, (OutInt64, size)) \
    X(66, BannerResimVer3, Stream, void, (OutInt64, size)) \
    X(67, RaporGetir, Stream, void, (Int32, raporno), (Int32, bolum), (Int32, idno), (Int32, carino), (Text, saticiadi), (Double, tarih1), (Double, tarih2), (OutInt64, size)) \
    X(68, KurlariAl, Int32, void, (OutDouble, usd), (OutDouble, eur)) \
    X(69, BalonGetir, Table, void, (Record, bil)) \
    X(70, TumSiparislerVer, Table, void, (Int32, carino), (Int32, stokno)) \
    X(71, SepetSecimGuncelle, None, void, (Int32, sirano), (Int32, secim)) \
    X(72, MobilStokara, Record, TMobilStoklar, (Text, kod), (Record, bilgi), (Int32, neresi), (Int32, nekadar)) \
    X(73, MobilStokNoAra, Record, TMobilStok, (Int32, stokno), (Record, bilgi)) \
    X(74, SepetMobilVer, Record, TMobilSepetler, (Int32, carino)) \
    X(75, MailGonserCari, Int32, void, (Text, idsi), (Text, baslik), (Text, firmaadi), (Text, adres1), (Text, adres2), (Text, ilce), (Text, sehir), (Text, telefon), (Text, fax), (Text, vd), (Text, vn), (Text, yetkili), (Text, kullaniciadi), (Text, sifre), (Text, mail), (Text, kargoambar)) \
    X(76, MailGonserCariNormal, Int32, void, (Text, idsi), (Text, baslik), (Text, firmaadi), (Text, adres1), (Text, adres2), (Text, ilce), (Text, sehir), (Text, telefon), (Text, fax), (Text, vd), (Text, vn), (Text, yetkili), (Text, kullaniciadi), (Text, sifre), (Text, mail), (Text, kargoambar), (Text, konu)) \
    X(77, MobilCariBilgisiGetir, Record, TMobilCariBilgisi, (Int32, sirano), (Text, _idsi)) \
    X(78, AcilisReklamAdet, Int32, void) \
    X(79, AcilisREklamVer, Record, TAcilisEkran, (Int32, sira)) \
    X(80, AcilisEkranlarVer, Record, TAcilisEkranlar) \
    X(81, AcilisEkranlarVer2, Record, TAcilisEkranlariki) \
    X(82, MobilStokaraGeri, Int32, void, (Text, kod), (Record, bilgi), (Int32, neresi), (Int32, nekadar), (Callback, geri)) \
    X(83, MobilStokaraAdimli, Record, TMobilStoklar, (Text, kod), (Record, bilgi), (Int32, neresi), (Int32, nekadar), (Int32, ilk), (Int32, Adet), (OutBool, kalan), (OutInt32, toplam)) \
    X(84, DepartmanlariGetir, Table, void) \
    X(85, QuorindeAra, Table, void, (Text, s)) \
    X(86, DosyaListesi, Table, void) \
    X(87, DosyaListesi2, Table, void) \
    X(88, AcilisEkranlariVerData, Table, void) \
    X(89, BuyukResimVer, Text, void, (Int32, stokno), (OutInt32, boy)) \
    X(90, HttpResimVer, None, void, (Int32, stokno)) \
    X(91, KucukResimVer, Text, void, (Int32, stokno)) \
    X(92, SifremiUnuttum, Bool, void, (Text, idsi), (OutInt32, mailvarmi)) \
    X(93, BalonGetir2, Int32, void, (Int32, carino), (OutInt32, sepet), (OutInt32, yenistok), (OutInt32, kampnayali), (OutInt32, duyuru), (OutInt32, Bakiye), (OutInt32, dosya)) \
    X(94, MobilSiparisKaydet, Int32, void, (Int32, idnosu)) \
    X(95, RaporAlinanSiparisler, Table, void, (Record, bilgi), (Double, tarih1), (Double, tarih2)) \
    X(96, RaporEnCokSatilanStoklar, Table, void, (Record, bilgi), (Double, tarih1), (Double, tarih2)) \
    X(97, CariDurumVer, Text, void, (Int32, carino)) \
    X(98, AramaGonderAl, None, void, (Record, b), (Text, kod), (Int32, Adet)) \
    X(99, CarileriVer, JsonArray, void) \
    X(100, KarveloVer, Stream, void) \
    X(101, SiparisAlinirmi, Text, void, (Int32, carino)) \
    X(102, CariVadeGunGecmismiBul, Text, void, (Int32, carino)) \
    X(103, DepartmanlariVer, Text, void) \
    X(104, AnaGrupVer, Text, void) \
    X(105, AltGrupVer, Text, void, (Text, anagrup)) \
    X(106, StokAraGetirQZV, DataPacket, void, (Text, kod), (Text, _deparman), (Text, _anagrup), (Text, _altgrup), (Bool, _kampanya), (Bool, _yeni), (Bool, _var), (Bool, _resim), (Record, bilgi)) \
    X(107, BrindelStokAraGetir, DataPacket, void, (Text, kod), (Record, bilgi)) \
    X(108, SiparisiTekrarla, Int32, void, (Record, bilgi), (Int32, idnosu), (OutText, atlananlar)) \
    X(109, HizliSiparisCozumle, Table, void, (Record, bilgi), (Text, satirlar)) \
    X(110, HizliSipariseEkle, Int32, void, (Record, bilgi), (Text, satirlar), (OutText, hata)) \
    X(111, MuadilleriVer, DataPacket, void, (Record, bilgi), (Int32, stokno)) \
    X(112, AracModelleriVer, Table, void, (Record, bilgi)) \
    X(113, StokAraArac, DataPacket, void, (Text, kod), (Text, marka), (Text, model), (Record, bilgi))

// clang-format on

// Preprocessor iteration over the (Kind, name) pairs of a method: TM_PP_FOR_EACH(m, (a, b), (c, d))
// expands to m(a, b) m(c, d); TM_PP_FOR_EACH_COMMA puts commas between the expansions.
#define TM_PP_PARENS ()
// Each level applies the next four times, giving 64 applications of TM_PP_EXPAND1; every
// application rescans the text once more, which is what lets the deferred TM_PP_FE_AGAIN below
// unfold one more pair. That bounds how long a parameter list can be; the longest here,
// MailGonserCariNormal, has 17.
#define TM_PP_EXPAND(...) TM_PP_EXPAND3(TM_PP_EXPAND3(TM_PP_EXPAND3(TM_PP_EXPAND3(__VA_ARGS__))))
#define TM_PP_EXPAND3(...) TM_PP_EXPAND2(TM_PP_EXPAND2(TM_PP_EXPAND2(TM_PP_EXPAND2(__VA_ARGS__))))
#define TM_PP_EXPAND2(...) TM_PP_EXPAND1(TM_PP_EXPAND1(TM_PP_EXPAND1(TM_PP_EXPAND1(__VA_ARGS__))))
#define TM_PP_EXPAND1(...) __VA_ARGS__
// __VA_OPT__ makes an empty list expand to nothing, so a method such as DuyuruVer yields no
// parameter expansions.
#define TM_PP_FOR_EACH(m, ...) __VA_OPT__(TM_PP_EXPAND(TM_PP_FE_HELPER(m, __VA_ARGS__)))
// a1 is a parenthesized pair, so `m a1` becomes m(Kind, name). TM_PP_FE_AGAIN is kept apart from
// its () by TM_PP_PARENS, so it is not called during the current scan; the next rescan turns it
// into TM_PP_FE_HELPER applied to the rest. Naming TM_PP_FE_HELPER directly would not expand,
// since a macro does not expand inside its own replacement.
#define TM_PP_FE_HELPER(m, a1, ...) m a1 __VA_OPT__(TM_PP_FE_AGAIN TM_PP_PARENS(m, __VA_ARGS__))
// Yields only the helper's name, once TM_PP_PARENS has supplied the () one scan later.
#define TM_PP_FE_AGAIN() TM_PP_FE_HELPER
#define TM_PP_FOR_EACH_COMMA(m, ...) __VA_OPT__(TM_PP_EXPAND(TM_PP_FEC_HELPER(m, __VA_ARGS__)))
// Same recursion with a comma before each further expansion, so three pairs give m(a), m(b), m(c)
// with no trailing comma.
#define TM_PP_FEC_HELPER(m, a1, ...) m a1 __VA_OPT__(, TM_PP_FEC_AGAIN TM_PP_PARENS(m, __VA_ARGS__))
#define TM_PP_FEC_AGAIN() TM_PP_FEC_HELPER

namespace remote {

// Kinds of parameters and results.
enum class Kind : unsigned char {
    None,       // no result
    Text,
    Int32,
    // In the list Int64 appears only as an out parameter.
    Int64,
    Double,     // dates travel as doubles too
    Bool,
    Record,     // a record in its JSON form, or null when absent
    Object,     // a record of any class, named by its "type"
    // Only MobilStokaraGeri takes one, as its last parameter.
    Callback,
    Table,      // rebuilds the dataset from the columns and rows sent
    DataPacket, // replaces the dataset's content
    // Most Stream methods also have an out Int64 parameter (boy or size); KarveloVer has none.
    Stream,
    JsonArray,
};

// "text", "int32", ..., as written in docs and error messages.
const char *kindName(Kind k);

// One parameter as written in the list: the stringized name, its kind with any Out prefix removed,
// and whether it is an out parameter.
struct ParamInfo {
    const char *name;
    Kind kind;
    bool out;
};

struct MethodInfo {
    int number;                       // 1-based, declared order
    const char *name;                 // "StokAraGetir"
    // Points into a constant array in catalogue.cpp, in written order, without its sentinel entry.
    std::span<const ParamInfo> params;
    // Comes back at resultOrdinal(): ResimVer5 has stokno at 0 and out boy at 1, so its Stream
    // result is at ordinal 2; a method without parameters returns at 0.
    Kind result;
    const char *recordClass;          // class of a Record result ("TSonucBilgisi"), else nullptr

    // Out parameters come back at their own ordinals; the return value follows the last parameter.
    int resultOrdinal() const { return int(params.size()); }
    QString commandText() const;      // "TServerMethods1.StokAraGetir"
};

// Each enumerator equals its number minus one (DSServerModuleCreate = 0, StokAra = 3), the same as
// its index in serverMethods().
enum class Method : int {
#define TM_CAT_ENUM(number, name, ...) name = number - 1,
    TELMORA_SERVER_METHODS(TM_CAT_ENUM)
#undef TM_CAT_ENUM
};

// Each row adds +1 to 0, so the count follows the list; with rows 1 to 113 it is 113, the size of
// catalogue.cpp's table.
constexpr int methodCount = 0
#define TM_CAT_COUNT(...) +1
    TELMORA_SERVER_METHODS(TM_CAT_COUNT)
#undef TM_CAT_COUNT
    ;

// Every method in declared order (index = number - 1).
std::span<const MethodInfo> serverMethods();
// Indexes the table directly by the enum value, so it has no failure result; a value cast from an
// int outside 0 to methodCount - 1 is not checked.
const MethodInfo &methodInfo(Method m);
// By exact name; nullptr when there is no such method.
const MethodInfo *findMethod(std::string_view name);

} // namespace remote
