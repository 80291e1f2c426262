#pragma once

// Who may call what: one row per catalogue method, the one table the dispatcher consults
// (docs/security.md prints it). A row says whether the method answers without a session token and
// which of its arguments name something that belongs to a customer; each such argument must lie
// within the customers the token's account may act for:
//
//   customer type 3, 4   its own customer only
//   customer type 1      the customers of its salesperson
//   customer type 2      every customer
//
// A number below 1 names nothing and passes (the methods answer nothing for it). The session record
// is checked by its FCARINO, and its claims FMusteriTipi, FSirano and FSaticiNo are replaced by the
// token's account before the method sees them. Rows marked `list` answer lists of many customers;
// their methods keep to the caller's customers themselves (Scope below).
//
// The rows follow the catalogue's order; a compile-time check refuses a table that misses a method,
// names a parameter the method does not have, or one of a kind that cannot name the thing.

#include "methodparams.h"
#include "sessions.h"

#include "remote/catalogue.h"
#include "remote/wire.h"

#include <QString>

#include <array>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace telmora::server {

class Database;
class Statement;

// What a guarded argument names.
enum class Names : unsigned char {
    None,
    Customer,    // cari.carino (an int32, or a text holding one)
    Session,     // the session record TSonucBilgisi: its FCARINO
    Workstation, // istasyon.bilgisayarid: the account registered there
    Invoice,     // fatura.idno
    Collection,  // tahsilat.idno
    Receipt,     // sanalpos.sirano
    BasketLine,  // sepet.sirano
    Order,       // siparis.idno
    OrderLine,   // siparissatir.sirano
};

const char *namesText(Names n);   // "customer", "session record", ...

struct Guard {
    std::string_view param;
    Names names = Names::None;
};

struct AccessRule {
    remote::Method method;
    bool open = false;               // answered without a token
    std::array<Guard, 3> guards{};   // unused slots have an empty name
    bool list = false;               // a list over customers, kept to the caller's by the method
};

namespace rules {
using M = remote::Method;
using N = Names;
constexpr AccessRule none(M m) { return {m}; }
constexpr AccessRule list(M m) { return {m, false, {}, true}; }
constexpr AccessRule by(M m, Guard a, Guard b = {}, Guard c = {}) { return {m, false, {a, b, c}}; }
constexpr AccessRule listBy(M m, Guard a) { return {m, false, {a, {}, {}}, true}; }
constexpr Guard customer(std::string_view p) { return {p, N::Customer}; }
constexpr Guard session(std::string_view p) { return {p, N::Session}; }
constexpr Guard workstation(std::string_view p) { return {p, N::Workstation}; }
constexpr Guard invoice(std::string_view p) { return {p, N::Invoice}; }
constexpr Guard collection(std::string_view p) { return {p, N::Collection}; }
constexpr Guard receipt(std::string_view p) { return {p, N::Receipt}; }
constexpr Guard basketLine(std::string_view p) { return {p, N::BasketLine}; }
constexpr Guard order(std::string_view p) { return {p, N::Order}; }
constexpr Guard orderLine(std::string_view p) { return {p, N::OrderLine}; }
} // namespace rules

// clang-format off
inline constexpr AccessRule kAccessRules[] = {
    rules::none(rules::M::DSServerModuleCreate),
    rules::none(rules::M::EchoString),
    rules::none(rules::M::ReverseString),
    rules::by(rules::M::StokAra, rules::customer("carino")),
    rules::by(rules::M::SepetVer, rules::customer("carino")),
    rules::by(rules::M::SepetVer2, rules::customer("carino")),
    rules::by(rules::M::OncekiSiparisler, rules::customer("carino")),
    rules::by(rules::M::OncekiSiparisler2, rules::customer("carino")),
    rules::by(rules::M::CariEkstreVer, rules::customer("carino")),
    rules::by(rules::M::CariEkstreVer2, rules::customer("carino")),
    rules::by(rules::M::CariEkstreVer2Baslik, rules::customer("carino")),
    rules::by(rules::M::YenilerVer, rules::customer("carino")),
    rules::by(rules::M::QuorinYenilerVer, rules::customer("carino")),
    rules::by(rules::M::YenilerVerMobile, rules::customer("carino")),
    rules::by(rules::M::KampanyaliVer, rules::customer("cario")),
    rules::by(rules::M::KampanyaliVer2, rules::customer("cario")),
    rules::by(rules::M::QuorinKampanyaliVer, rules::customer("cario")),
    rules::by(rules::M::KampanyaliVermMobil, rules::customer("cario")),
    rules::none(rules::M::DuyuruVer),
    rules::none(rules::M::DuyuruVer2),
    rules::by(rules::M::BakiyelerVer, rules::customer("carino")),
    rules::by(rules::M::BakiyelerVer2, rules::customer("carino")),
    rules::by(rules::M::BuyukGetir, rules::workstation("idsi")),
    rules::none(rules::M::ResimVer5),
    rules::by(rules::M::SAnalPosPdfVer, rules::receipt("sirano")),
    rules::none(rules::M::ResimVer6),
    rules::by(rules::M::StokAraZentil, rules::session("bilgi")),
    rules::by(rules::M::StokAraGetir, rules::session("bilgi")),
    rules::by(rules::M::StokAraVexaro2, rules::session("bilgi")),
    rules::by(rules::M::YenilerVer2, rules::customer("carino")),
    rules::by(rules::M::Lumidar, rules::session("bilgi")),
    rules::by(rules::M::StokAraQuorin, rules::session("bilgi")),
    rules::by(rules::M::StokAraVexaro, rules::session("bilgi")),
    rules::none(rules::M::TeslimVer),
    rules::none(rules::M::KargoVer),
    rules::none(rules::M::KargolarVer),
    rules::by(rules::M::SepetEkle, rules::session("bilgim"), rules::customer("carino")),
    rules::by(rules::M::SepetEkle2, rules::session("bilgim"), rules::customer("carino")),
    rules::by(rules::M::SepetGuncelle, rules::session("bilgim"), rules::customer("carino"), rules::basketLine("_sepetsirano")),
    rules::by(rules::M::SepetGuncelle2, rules::session("bilgim"), rules::customer("carino"), rules::basketLine("_sepetsirano")),
    rules::by(rules::M::SepetHepsiniSil, rules::session("bilgi")),
    rules::by(rules::M::CikisGonder, rules::session("bilgi")),
    rules::by(rules::M::SepetSatirSil, rules::session("bilgi"), rules::basketLine("satirno")),
    rules::by(rules::M::SiparisKaydet, rules::session("BB"), rules::customer("_carino")),
    rules::by(rules::M::Oncekiler, rules::customer("carino")),
    rules::by(rules::M::SiparisAyrintisi, rules::customer("carino"), rules::order("idnosu")),
    rules::by(rules::M::SiparisAyrintisi2, rules::customer("carino"), rules::order("idnosu")),
    rules::by(rules::M::FaturaGetir, rules::customer("carino"), rules::invoice("idnosu")),
    rules::by(rules::M::FaturaAltGetir, rules::invoice("idnosu")),
    rules::by(rules::M::Tahsilat, rules::collection("idnosu")),
    rules::by(rules::M::SanalposSiranoVer, rules::collection("idnosu")),
    rules::by(rules::M::BakiyeDuzenle, rules::session("k"), rules::orderLine("siparissirano")),
    rules::by(rules::M::BakiyeDegistir, rules::session("k"), rules::orderLine("siparissirano")),
    rules::by(rules::M::BakiyeFiyatDegistir, rules::session("k"), rules::orderLine("siparissirano")),
    rules::by(rules::M::SiparisAytintisiDip, rules::customer("carino"), rules::order("siranosu")),
    rules::listBy(rules::M::CariAra, rules::session("bil")),
    rules::listBy(rules::M::SepetSayisi, rules::session("bil")),
    rules::listBy(rules::M::TusSonuclariVer, rules::session("bil")),
    rules::listBy(rules::M::CariSepetVer, rules::session("bil")),
    rules::none(rules::M::DosyaIndir),
    rules::none(rules::M::BelgeIndir),
    rules::by(rules::M::BelgeIndir2, rules::session("bilgi")),
    rules::none(rules::M::KayanYaziGetir),
    rules::none(rules::M::BannerResimVer),
    rules::none(rules::M::BannerResimVer2),
    rules::none(rules::M::BannerResimVer3),
    rules::listBy(rules::M::RaporGetir, rules::customer("carino")),
    rules::none(rules::M::KurlariAl),
    rules::by(rules::M::BalonGetir, rules::session("bil")),
    rules::by(rules::M::TumSiparislerVer, rules::customer("carino")),
    rules::by(rules::M::SepetSecimGuncelle, rules::basketLine("sirano")),
    rules::by(rules::M::MobilStokara, rules::session("bilgi")),
    rules::by(rules::M::MobilStokNoAra, rules::session("bilgi")),
    rules::by(rules::M::SepetMobilVer, rules::customer("carino")),
    rules::by(rules::M::MailGonserCari, rules::workstation("idsi")),
    rules::by(rules::M::MailGonserCariNormal, rules::workstation("idsi")),
    rules::by(rules::M::MobilCariBilgisiGetir, rules::customer("sirano"), rules::workstation("_idsi")),
    rules::none(rules::M::AcilisReklamAdet),
    rules::none(rules::M::AcilisREklamVer),
    rules::none(rules::M::AcilisEkranlarVer),
    rules::none(rules::M::AcilisEkranlarVer2),
    rules::by(rules::M::MobilStokaraGeri, rules::session("bilgi")),
    rules::by(rules::M::MobilStokaraAdimli, rules::session("bilgi")),
    rules::none(rules::M::DepartmanlariGetir),
    rules::none(rules::M::QuorindeAra),
    rules::none(rules::M::DosyaListesi),
    rules::none(rules::M::DosyaListesi2),
    rules::none(rules::M::AcilisEkranlariVerData),
    rules::none(rules::M::BuyukResimVer),
    rules::none(rules::M::HttpResimVer),
    rules::none(rules::M::KucukResimVer),
    rules::by(rules::M::SifremiUnuttum, rules::workstation("idsi")),
    rules::by(rules::M::BalonGetir2, rules::customer("carino")),
    rules::by(rules::M::MobilSiparisKaydet, rules::customer("idnosu")),
    rules::listBy(rules::M::RaporAlinanSiparisler, rules::session("bilgi")),
    rules::listBy(rules::M::RaporEnCokSatilanStoklar, rules::session("bilgi")),
    rules::by(rules::M::CariDurumVer, rules::customer("carino")),
    rules::by(rules::M::AramaGonderAl, rules::session("b")),
    rules::list(rules::M::CarileriVer),
    rules::none(rules::M::KarveloVer),
    rules::by(rules::M::SiparisAlinirmi, rules::customer("carino")),
    rules::by(rules::M::CariVadeGunGecmismiBul, rules::customer("carino")),
    rules::none(rules::M::DepartmanlariVer),
    rules::none(rules::M::AnaGrupVer),
    rules::none(rules::M::AltGrupVer),
    rules::by(rules::M::StokAraGetirQZV, rules::session("bilgi")),
    rules::by(rules::M::BrindelStokAraGetir, rules::session("bilgi")),
    rules::by(rules::M::SiparisiTekrarla, rules::session("bilgi"), rules::order("idnosu")),
    rules::by(rules::M::HizliSiparisCozumle, rules::session("bilgi")),
    rules::by(rules::M::HizliSipariseEkle, rules::session("bilgi")),
    rules::by(rules::M::MuadilleriVer, rules::session("bilgi")),
    rules::by(rules::M::AracModelleriVer, rules::session("bilgi")),
    rules::by(rules::M::StokAraArac, rules::session("bilgi")),
};
// clang-format on

// The first row that does not fit the catalogue, or -1: rows in catalogue order, one per method,
// every guard a declared in-parameter of a kind that can name its thing, no guard on an open row.
consteval int firstRuleNotMatchingCatalogue()
{
    if (std::size(kAccessRules) != std::size_t(remote::methodCount))
        return int(std::size(kAccessRules));
    for (std::size_t i = 0; i < std::size(kAccessRules); ++i) {
        const AccessRule &r = kAccessRules[i];
        if (std::size_t(r.method) != i)
            return int(i);
        for (const Guard &g : r.guards) {
            if (g.param.empty()) {
                if (g.names != Names::None)
                    return int(i);
                continue;
            }
            if (r.open || g.names == Names::None)
                return int(i);
            // By value, not by pointer: gcc's UBSan instrumentation makes pointer tests non-constant.
            bool declared = false;
            ParamDecl found;
            for (const ParamDecl &p : kDeclaredParams[i])
                if (p.name == g.param)
                    declared = true, found = p;
            if (!declared || found.out)
                return int(i);
            using remote::Kind;
            const bool fits = g.names == Names::Session       ? found.kind == Kind::Record
                              : g.names == Names::Workstation ? found.kind == Kind::Text
                              : g.names == Names::Customer    ? (found.kind == Kind::Int32 || found.kind == Kind::Text)
                                                              : found.kind == Kind::Int32;
            if (!fits)
                return int(i);
        }
    }
    return -1;
}
static_assert(firstRuleNotMatchingCatalogue() == -1, "kAccessRules does not match the catalogue at this row");

constexpr const AccessRule &accessRule(remote::Method m)
{
    return kAccessRules[std::size_t(m)];
}

// The customers an account may act for, for a method to keep its lists to them.
struct Scope {
    int customerType = 0;
    qint32 carino = 0;
    qint32 saticino = 0;

    static Scope of(const Account &a) { return {a.customerType, a.carino, a.saticino}; }
    bool all() const { return customerType == 2; }
    bool mayActFor(Database &db, qint32 customer) const;
    // An SQL condition over a customer's number and salesperson columns, binding parameters
    // `first`..`first + 2` (bind them with bind()).
    std::string sql(const char *carinoCol, const char *saticinoCol, int first) const;
    void bind(Statement &st, int first) const;
};

// A call outside the caller's customers; the text says which argument and what it named.
class Forbidden : public std::runtime_error
{
public:
    explicit Forbidden(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// The table as Markdown rows, as docs/security.md prints it (a test keeps the two the same).
QString accessTableMarkdown();

// Checks every guarded argument of the decoded call against the account and replaces the session
// record's claims by the account's. Throws Forbidden.
void authorize(Database &db, const Account &account, remote::Method m, std::vector<remote::Value> &args);

} // namespace telmora::server
