// Salesperson desk and reports: customer search and status lists, counters, received orders,
// best-selling stocks, PDF reports; the customer card and tab counters.

#include "accounts.h"
#include "authorization.h"
#include "orderlines.h"
#include "pdfreport.h"
#include "pricing.h"
#include "schema.h"
#include "searchtext.h"
#include "servercall.h"
#include "sqltable.h"
#include "storage.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <map>

namespace telmora::server::methods {

namespace {

// The customer list of the desk. `filter` is SQL over cari (alias c) with one optional parameter ?1.
// Only customers within `scope`, the customers the caller may act for.
remote::RawJson customerTable(Database &db, const Scope &scope, const char *filter, qint64 filterArg,
                              const QString &search = {})
{
    // The writer calls below must add values in exactly this order of 37 fields. DURUM is computed
    // in code, so the SQL supplies 36 columns.
    const QList<FieldDef> defs = fieldDefs({
        {"CARINO", FieldType::Int32},       {"CARIKOD", FieldType::Text, 25},   {"CARIADI", FieldType::Text, 100},
        {"SATICISI", FieldType::Text, 50},  {"TLBAKIYE", FieldType::Float},     {"DURUM", FieldType::Text, 20},
        {"OZELKOD", FieldType::Text, 50},   {"KOD1", FieldType::Text, 50},      {"KOD2", FieldType::Text, 50},
        {"KOD3", FieldType::Text, 50},      {"KOD4", FieldType::Text, 50},      {"KOD5", FieldType::Text, 50},
        {"TEL1", FieldType::Text, 30},      {"TEL2", FieldType::Text, 30},      {"ILCE", FieldType::Text, 50},
        {"IL", FieldType::Text, 50},        {"GSM", FieldType::Text, 30},       {"SEPET", FieldType::Int32},
        {"YETKILI", FieldType::Text, 50},   {"INDIRIM", FieldType::Float},      {"VADE", FieldType::Int32},
        {"VADEKONTROLGUN", FieldType::Int32}, {"VADEKONTROLAY", FieldType::Int32}, {"VERGIDAIRESI", FieldType::Text, 50},
        {"VERGINO", FieldType::Text, 20},   {"ADRES1", FieldType::Text, 100},   {"ADRES2", FieldType::Text, 100},
        {"ANAGRUP", FieldType::Text, 50},   {"ALTGRUP", FieldType::Text, 50},   {"FAX1", FieldType::Text, 30},
        {"FAX2", FieldType::Text, 30},      {"EMAIL", FieldType::Text, 100},    {"ALINDI", FieldType::Int32},
        {"ONAYLANDI", FieldType::Int32},    {"GORULDU", FieldType::Int32},      {"HAZIRLANDI", FieldType::Int32},
        {"PARCALIHAZIRLANDI", FieldType::Int32},
    });
    // The caller's filter is wrapped in parentheses and ANDed with the scope clause. ?1 belongs to
    // the filter, and the scope's parameters start at 2.
    const std::string sql =
        std::string("SELECT c.carino, c.carikod, c.cariadi, COALESCE(sp.adi, ''), "
                    "(SELECT COALESCE(SUM(borc - alacak), 0) FROM carihareket h WHERE h.carino = c.carino), "
                    "c.ozelkod, c.kod1, c.kod2, c.kod3, c.kod4, c.kod5, c.tel1, c.tel2, c.ilce, c.il, c.gsm, "
                    "(SELECT COUNT(*) FROM sepet b WHERE b.carino = c.carino), c.yetkili, c.indirim, c.vade, "
                    "c.vadekontrolgun, c.vadekontrolay, c.vergidairesi, c.vergino, c.adres1, c.adres2, c.anagrup, c.altgrup, "
                    "c.fax1, c.fax2, c.email, "
                    "(SELECT COUNT(*) FROM siparis o WHERE o.carino = c.carino AND o.durum = 1), "
                    "(SELECT COUNT(*) FROM siparis o WHERE o.carino = c.carino AND o.durum = 2), "
                    "(SELECT COUNT(*) FROM siparis o WHERE o.carino = c.carino AND o.durum = 3), "
                    "(SELECT COUNT(*) FROM siparis o WHERE o.carino = c.carino AND o.durum = 5), "
                    "(SELECT COUNT(*) FROM siparis o WHERE o.carino = c.carino AND o.durum = 4) "
                    "FROM cari c LEFT JOIN satici sp ON sp.saticino = c.saticino WHERE (")
        + filter + ") AND " + scope.sql("c.carino", "c.saticino", 2) + " ORDER BY c.cariadi";
    Statement st(db, sql.c_str());
    st.bind(1, filterArg);
    scope.bind(st, 2);
    // The free-text search runs in code after the SQL. An empty search keeps every row the query
    // returns.
    const QStringList words = searchWords(search);
    remote::TableWriter w(defs);
    while (st.step()) {
        if (!words.isEmpty()) {
            // Code, name, city, district and the salesperson's name.
            const QString hay = foldSearchText(st.text(1) + u' ' + st.text(2) + u' ' + st.text(14) + u' ' + st.text(13)
                                               + u' ' + st.text(3));
            // Every word must appear somewhere in the folded text, in any order. For example, "ank
            // ahmet" keeps only rows that contain both words.
            if (!std::all_of(words.begin(), words.end(), [&](const QString &wd) { return hay.contains(wd); }))
                continue;
        }
        int c = 0;
        w.addInt(st.int64(c++));
        w.addText(st.text(c++));
        w.addText(st.text(c++));
        w.addText(st.text(c++));
        // The status follows the balance after rounding to cents, so 0.004 becomes 0 and gets an
        // empty status. A positive balance is marked as debtor and a negative one as creditor.
        const double balance = roundCents(st.real(c++));
        w.addDouble(balance);
        w.addText(balance > 0 ? QStringLiteral("Borçlu") : balance < 0 ? QStringLiteral("Alacaklı") : QString());
        // These eleven text columns are SQL columns 5 to 15, from ozelkod through gsm.
        for (int i = 0; i < 11; ++i)
            w.addText(st.text(c++));
        w.addInt(st.int64(c++));
        w.addText(st.text(c++));
        w.addDouble(st.real(c++));
        for (int i = 0; i < 3; ++i)
            w.addInt(st.int64(c++));
        for (int i = 0; i < 9; ++i)
            w.addText(st.text(c++));
        for (int i = 0; i < 5; ++i)
            w.addInt(st.int64(c++));
    }
    return remote::RawJson{w.finish()};
}

// A date argument as its day number.
template <Method M> double dayArg(const Call<M> &call, std::type_identity_t<ParamName<M, ParamUse::Double>> name)
{
    // The number must lie between -1e6 and 1e6 and is floored to a whole day, so 45000.75 becomes
    // 45000.
    return std::floor(call.number(name, -1e6, 1e6));
}

} // namespace

void CariAra(ServerContext &ctx, Call<Method::CariAra> &call)
{
    call.session("bil");
    // "?1 = ?1" is always true, so only the caller's scope and the search words limit the list.
    call.setResult(customerTable(ctx.storage.db(), Scope::of(*ctx.account), "?1 = ?1", 0, call.text("aranan")));
}

void CariSepetVer(ServerContext &ctx, Call<Method::CariSepetVer> &call)
{
    call.session("bil");
    const Scope scope = Scope::of(*ctx.account);
    const qint32 n = call.int32("n");
    // List 1 is customers with basket lines. Lists 2 to 7 are customers with an order in status
    // n−1, so n 2 gives status 1 and n 7 gives status 6.
    if (n == 1)
        call.setResult(customerTable(ctx.storage.db(), scope, "EXISTS (SELECT 1 FROM sepet b WHERE b.carino = c.carino) AND ?1 = ?1", 0));
    else if (n >= 2 && n <= 7)
        call.setResult(customerTable(ctx.storage.db(), scope,
                                     "EXISTS (SELECT 1 FROM siparis o WHERE o.carino = c.carino AND o.durum = ?1)", n - 1));
    else
        call.refuse("n", QStringLiteral("must be a list number from 1 to 7"));
}

void SepetSayisi(ServerContext &ctx, Call<Method::SepetSayisi> &call)
{
    call.session("bil");
    // Customers with basket lines, among those the caller may act for.
    const Scope scope = Scope::of(*ctx.account);
    // COUNT(DISTINCT) counts a customer with several basket lines only once.
    const std::string sql = "SELECT COUNT(DISTINCT c.carino) FROM sepet b JOIN cari c ON c.carino = b.carino WHERE "
                            + scope.sql("c.carino", "c.saticino", 1);
    Statement st(ctx.storage.db(), sql.c_str());
    scope.bind(st, 1);
    st.step();
    call.setResult(st.int64(0));
}

void TusSonuclariVer(ServerContext &ctx, Call<Method::TusSonuclariVer> &call)
{
    const TSonucBilgisi &s = call.session("bil");
    // A salesperson (type 1) counts the orders of their own customers, a senior salesperson (type 2)
    // all of them, a customer account only its own.
    Statement st(ctx.storage.db(),
                 "SELECT o.durum, COUNT(*) FROM siparis o JOIN cari c ON c.carino = o.carino "
                 "WHERE (?1 = 2) OR (?1 = 1 AND c.saticino = ?2) OR (?1 >= 3 AND c.carino = ?3) GROUP BY o.durum");
    // The type is clamped to 1–4, so 0 is treated as a salesperson and anything above 4 as a
    // customer (4). Types 3 and 4 both match by FCARINO.
    st.bind(1, qint64(std::clamp(s.FMusteriTipi, 1, 4))).bind(2, qint64(s.FSaticiNo)).bind(3, qint64(s.FCARINO));
    auto t = std::make_unique<TTusSonuclari>();
    while (st.step()) {
        const qint32 n = qint32(st.int64(1));
        // Status 4 fills the partly-prepared count and 5 the prepared count. Any other status is
        // ignored, and statuses with no orders keep the record's default value.
        switch (st.int32(0)) {
        case 1: t->FAlindi = n; break;
        case 2: t->FOnaylandi = n; break;
        case 3: t->FGoruldu = n; break;
        case 4: t->FParcaliHazirlandi = n; break;
        case 5: t->FHazirlandi = n; break;
        case 6: t->FSevkEdildi = n; break;
        }
    }
    call.setResult(remote::RecordPtr(std::move(t)));
}

namespace {
// The counter values for the balloon display. outstanding is a money amount, while the others are
// row counts.
struct Counters {
    qint64 basket = 0, fresh = 0, campaign = 0, announcements = 0;
    double outstanding = 0;
};

Counters counters(Database &db, qint32 carino, int customerType)
{
    Counters c;
    // One statement with five subqueries, where ?1 is the customer number and is used twice.
    // Announcements counted are those with acilis = 0.
    Statement st(db, "SELECT (SELECT COUNT(*) FROM sepet WHERE carino = ?1), (SELECT COUNT(*) FROM stok WHERE yeni <> 0), "
                     "(SELECT COUNT(*) FROM stok WHERE kampanya <> 0 AND kampfiyat > 0), "
                     "(SELECT COUNT(*) FROM duyuru WHERE acilis = 0), (SELECT kampanya FROM cari WHERE carino = ?1)");
    st.bind(1, carino);
    st.step();
    c.basket = st.int64(0);
    c.fresh = st.int64(1);
    // The campaign count is zeroed for type 4, or when the customer's kampanya is 0. An unknown
    // customer (NULL) keeps the full count.
    c.campaign = (customerType == 4 || (!st.isNull(4) && st.int64(4) == 0)) ? 0 : st.int64(2);
    c.announcements = st.int64(3);
    // Outstanding balance: what is still to be delivered, at the line's net price with VAT (none
    // without a customer).
    for (const OrderLine &l : orderLines(db, carino, 0, 0, true)) {
        const double unitNet = netOf(l.birimfiyat, l.ind);
        // Each line adds remaining quantity × net unit price × (100 + VAT)/100, rounded per line
        // and then in the running total. For example, 3 left at a net 9.00 with 18% VAT adds
        // 31.86.
        c.outstanding = roundCents(c.outstanding + roundCents(l.bakiye * unitNet * (100 + l.kdv) / 100));
    }
    return c;
}
} // namespace

void BalonGetir(ServerContext &ctx, Call<Method::BalonGetir> &call)
{
    const TSonucBilgisi &s = call.session("bil");
    // The customer and the type both come from the session, so type 4 sessions see no campaign
    // count.
    const Counters c = counters(ctx.storage.db(), s.FCARINO, s.FMusteriTipi);
    const QList<FieldDef> defs = fieldDefs({{"SEPET", FieldType::Int32}, {"YENI", FieldType::Int32}, {"KAMPANYA", FieldType::Int32},
                                            {"DUYURU", FieldType::Int32}, {"BAKIYE", FieldType::Float}});
    remote::TableWriter w(defs);
    w.addInt(c.basket);
    w.addInt(c.fresh);
    w.addInt(c.campaign);
    w.addInt(c.announcements);
    w.addDouble(c.outstanding);
    call.setResult(remote::RawJson{w.finish()});
}

void BalonGetir2(ServerContext &ctx, Call<Method::BalonGetir2> &call)
{
    Database &db = ctx.storage.db();
    // The customer comes from the argument with a fixed type 3, so the campaign count is zeroed
    // only by the customer's kampanya flag.
    const Counters c = counters(db, call.int32("carino"), 3);
    call.setOut("sepet", c.basket);
    call.setOut("yenistok", c.fresh);
    call.setOut("kampnayali", c.campaign);
    call.setOut("duyuru", c.announcements);
    // The amount is capped at 2147483647 and rounded half away from zero to a whole number, so
    // 1234.5 becomes 1235.
    call.setOut("Bakiye", qint64(std::llround(std::min(c.outstanding, 2147483647.0))));
    call.setOut("dosya", queryInt(db, "SELECT COUNT(*) FROM dosya"));
    // The result is always 1, and the counts are in the output parameters.
    call.setResult(qint64(1));
}

void RaporAlinanSiparisler(ServerContext &ctx, Call<Method::RaporAlinanSiparisler> &call)
{
    call.session("bilgi");
    const QList<FieldDef> defs = fieldDefs({
        {"SATICIADI", FieldType::Text, 50}, {"IDNO", FieldType::Float},      {"CARINO", FieldType::Int32},
        {"TARIH", FieldType::Date},         {"KUR", FieldType::Text, 5},     {"KURTL", FieldType::Float},
        {"VERENIDNO", FieldType::Int32},    {"KARGO", FieldType::Text, 50},  {"TESLIM", FieldType::Text, 50},
        {"VEREN", FieldType::Text, 50},     {"CARIKOD", FieldType::Text, 25}, {"CARIADI", FieldType::Text, 100},
        {"DURUM", FieldType::Text, 100},    {"KARGOADI", FieldType::Text, 50}, {"VERGI", FieldType::Float},
        {"NETTUTAR", FieldType::Float},     {"TUTAR", FieldType::Float},
    });
    Database &db = ctx.storage.db();
    const double from = dayArg(call, "tarih1");
    // The end is exclusive and one day past tarih2's day. For example, 45000 to 45002 covers tarih
    // values from 45000 up to but not including 45003, which includes times within the last day.
    const double to = dayArg(call, "tarih2") + 1;
    // Totals per order from its lines.
    std::map<qint32, std::pair<double, double>> totals;
    {
        Statement l(db, "SELECT l.idno, l.miktar, l.birimfiyat, l.ind1, l.ind2, l.ind3, l.ind4, l.kdv FROM siparissatir l "
                        "JOIN siparis o ON o.idno = l.idno WHERE o.tarih >= ? AND o.tarih < ?");
        l.bind(1, from).bind(2, to);
        while (l.step()) {
            const double rates[4] = {l.real(3), l.real(4), l.real(5), l.real(6)};
            const LineAmounts a = lineAmounts(l.real(1), l.real(2), rates, l.real(7));
            auto &t = totals[l.int32(0)];
            t.first = roundCents(t.first + a.netTutar);
            t.second = roundCents(t.second + a.vergiTutari);
        }
    }
    const Scope scope = Scope::of(*ctx.account);
    // COALESCE(k.adi, 'MERKEZ') names the giver when verenid matches no user. The scope's
    // parameters start at 3, after the two dates.
    const QByteArray sql = "SELECT COALESCE(sp.adi, ''), o.idno, o.carino, o.tarih, o.verenid, COALESCE(kt.adi, ''), "
                           "COALESCE(t.adi, ''), COALESCE(k.adi, 'MERKEZ'), c.carikod, c.cariadi, "
                           + orderStatusSql("o.durum")
                           + ", COALESCE(kf.adi, '') FROM siparis o JOIN cari c ON c.carino = o.carino "
                             "LEFT JOIN satici sp ON sp.saticino = c.saticino LEFT JOIN kullanici k ON k.sirano = o.verenid "
                             "LEFT JOIN teslim t ON t.id = o.teslimid LEFT JOIN kargotur kt ON kt.id = o.kargoid "
                             "LEFT JOIN kargofirma kf ON kf.sirano = o.kargofirma WHERE o.tarih >= ?1 AND o.tarih < ?2 AND "
                           + QByteArray::fromStdString(scope.sql("c.carino", "c.saticino", 3)) + " ORDER BY sp.adi, o.tarih";
    Statement st(db, sql.constData());
    st.bind(1, from).bind(2, to);
    scope.bind(st, 3);
    remote::TableWriter w(defs);
    while (st.step()) {
        // operator[] inserts a zero total for an order with no lines, so such orders show 0
        // amounts.
        const auto t = totals[st.int32(1)];
        w.addText(st.text(0));
        w.addDouble(double(st.int64(1)));
        w.addInt(st.int64(2));
        // TARIH is floored to its day, and the currency is always TL at rate 1.
        w.addDouble(std::floor(st.real(3)));
        w.addText(u"TL");
        w.addDouble(1.0);
        w.addInt(st.int64(4));
        // SQL columns 5 to 11 fill KARGO, TESLIM, VEREN, CARIKOD, CARIADI, DURUM and KARGOADI in
        // that order.
        for (int c = 5; c <= 11; ++c)
            w.addText(st.text(c));
        w.addDouble(t.second);
        w.addDouble(t.first);
        // TUTAR is net plus VAT, rounded to cents.
        w.addDouble(roundCents(t.first + t.second));
    }
    call.setResult(remote::RawJson{w.finish()});
}

void RaporEnCokSatilanStoklar(ServerContext &ctx, Call<Method::RaporEnCokSatilanStoklar> &call)
{
    call.session("bilgi");
    struct Sold {
        QString barkod, kod, adi, departman;
        double miktar = 0, net = 0, vat = 0;
    };
    std::map<qint32, Sold> sold;
    const Scope scope = Scope::of(*ctx.account);
    // Lines are filtered by the line's own date and customer, with scope parameters starting at 3.
    const std::string sql = "SELECT l.stokno, s.barkodno, s.kod, s.adi, s.departman, l.miktar, l.birimfiyat, l.ind1, l.ind2, "
                            "l.ind3, l.ind4, l.kdv FROM siparissatir l JOIN stok s ON s.stokno = l.stokno "
                            "JOIN cari c ON c.carino = l.carino WHERE l.tarih >= ?1 AND l.tarih < ?2 AND "
                            + scope.sql("c.carino", "c.saticino", 3);
    Statement l(ctx.storage.db(), sql.c_str());
    l.bind(1, dayArg(call, "tarih1")).bind(2, dayArg(call, "tarih2") + 1);
    scope.bind(l, 3);
    while (l.step()) {
        // Rows are grouped by stock number. The descriptive fields are rewritten on each line,
        // while quantity, net and VAT add up.
        Sold &s = sold[l.int32(0)];
        // The barcode is read as an integer and turned back into text.
        s.barkod = QString::number(l.int64(1));
        s.kod = l.text(2);
        s.adi = l.text(3);
        s.departman = l.text(4);
        const double rates[4] = {l.real(7), l.real(8), l.real(9), l.real(10)};
        const LineAmounts a = lineAmounts(l.real(5), l.real(6), rates, l.real(11));
        s.miktar += l.real(5);
        s.net = roundCents(s.net + a.netTutar);
        s.vat = roundCents(s.vat + a.vergiTutari);
    }
    std::vector<const Sold *> order;
    for (const auto &[no, s] : sold)
        order.push_back(&s);
    // Sorts by quantity, largest first. Because the map iterates in ascending stock number, ties
    // keep that order.
    std::stable_sort(order.begin(), order.end(), [](const Sold *a, const Sold *b) { return a->miktar > b->miktar; });
    const QList<FieldDef> defs = fieldDefs({{"BARKOD", FieldType::Text, 50}, {"KOD", FieldType::Text, 50},
                                            {"ADI", FieldType::Text, 100}, {"DEPARTMAN", FieldType::Text, 50},
                                            {"MIKTAR", FieldType::Float}, {"NETTUTAR", FieldType::Float},
                                            {"TLVERGI", FieldType::Float}, {"TUTAR", FieldType::Float}});
    remote::TableWriter w(defs);
    for (const Sold *s : order) {
        w.addText(s->barkod);
        w.addText(s->kod);
        w.addText(s->adi);
        w.addText(s->departman);
        w.addDouble(s->miktar);
        w.addDouble(s->net);
        w.addDouble(s->vat);
        w.addDouble(roundCents(s->net + s->vat));
    }
    call.setResult(remote::RawJson{w.finish()});
}

void RaporGetir(ServerContext &ctx, Call<Method::RaporGetir> &call)
{
    const qint32 raporno = call.int32("raporno");
    call.int32("bolum");
    call.int32("idno");
    Database &db = ctx.storage.db();
    const Scope scope = Scope::of(*ctx.account);
    // The PDF builder gets a callback, so each customer it wants to include is checked against the
    // caller's scope.
    const QByteArray pdf = reportPdf(db, raporno, call.int32("carino"), call.text("saticiadi"), dayArg(call, "tarih1"),
                                     dayArg(call, "tarih2"), [&](qint32 carino) { return scope.mayActFor(db, carino); });
    // "size" is the byte count of the PDF.
    call.setOut("size", qint64(pdf.size()));
    call.setResult(pdf);
}

void MobilCariBilgisiGetir(ServerContext &ctx, Call<Method::MobilCariBilgisiGetir> &call)
{
    Database &db = ctx.storage.db();
    const qint32 sirano = call.int32("sirano");
    const QString id = call.text("_idsi");
    // The customer of the account registered for the workstation, or customer `sirano` when given.
    Statement st(db, "SELECT c.carino, c.il, c.fax1, COALESCE(sp.mail, ''), COALESCE(sp.adi, ''), c.cariadi, c.email, "
                     "c.vergidairesi, c.yetkili, c.altgrup, c.tel2, '', c.gsm, c.tel1, c.adres2, c.adres1, "
                     "c.ulke, c.anagrup, c.vergino, COALESCE(k.mail, ''), c.ozelkod, COALESCE(k.adi, ''), "
                     "COALESCE(sp.telefon, ''), c.carikod, c.fax2, c.ilce FROM cari c "
                     "LEFT JOIN istasyon i ON i.bilgisayarid = ?2 "
                     "LEFT JOIN kullanici k ON k.sirano = i.kullanici "
                     "LEFT JOIN satici sp ON sp.saticino = c.saticino "
                     "WHERE c.carino = CASE WHEN ?1 > 0 THEN ?1 ELSE k.carino END");
    st.bind(1, sirano).bind(2, id);
    // When there is no such customer, or the workstation or its user is unknown so k.carino is
    // NULL, the result is null.
    if (!st.step()) {
        call.setResult(std::monostate{});
        return;
    }
    auto card = std::make_unique<TMobilCariBilgisi>();
    const qint32 carino = st.int32(0);
    card->FBILGISAYARID = id;
    card->FCARINO = carino;
    card->FSEHIR = st.text(1);
    card->FFAX1 = st.text(2);
    card->FSATICIMAIL = st.text(3);
    card->FSATICIADI = st.text(4);
    card->FCARIADI = st.text(5);
    card->FEMAIL = st.text(6);
    card->FVERGIDAIRESI = st.text(7);
    card->FYETKILI = st.text(8);
    card->FAltGrup = st.text(9);
    card->FTEL2 = st.text(10);
    card->FSIFRE = st.text(11);   // passwords are not given out (only their hashes are kept)
    card->FGSM = st.text(12);
    card->FTEL1 = st.text(13);
    card->FADRES2 = st.text(14);
    card->FADRES1 = st.text(15);
    card->FULKE = st.text(16);
    card->FAnaGrup = st.text(17);
    card->FVERGINO = st.text(18);
    card->FMAIL = st.text(19);
    card->FOzelKod = st.text(20);
    card->FKULLANICIADI = st.text(21);
    card->FSATICITELEFON = st.text(22);
    card->FCARIKOD = st.text(23);
    card->FFAX2 = st.text(24);
    card->FILCE = st.text(25);
    Statement sums(db, "SELECT COALESCE(SUM(borc), 0), COALESCE(SUM(alacak), 0) FROM carihareket WHERE carino = ?");
    sums.bind(1, carino);
    sums.step();
    card->FTLBORC = roundCents(sums.real(0));
    card->FTLALACAK = roundCents(sums.real(1));
    // Debit and credit are each rounded for display. The balance is taken from the unrounded sums
    // and then rounded.
    card->FTLBAKIYE = roundCents(sums.real(0) - sums.real(1));
    call.setResult(remote::RecordPtr(std::move(card)));
}

void CarileriVer(ServerContext &ctx, Call<Method::CarileriVer> &call)
{
    const Scope scope = Scope::of(*ctx.account);
    // Lists the caller's scope of customers sorted by customer code, with the scope's parameters
    // starting at 1.
    const std::string sql = "SELECT c.carino, c.carikod, c.cariadi FROM cari c WHERE " + scope.sql("c.carino", "c.saticino", 1)
                            + " ORDER BY c.carikod";
    Statement st(ctx.storage.db(), sql.c_str());
    scope.bind(st, 1);
    QJsonArray list;
    // Each customer becomes a small JSON object with its number, code and name.
    while (st.step())
        list.append(QJsonObject{{QStringLiteral("CARINO"), st.int32(0)},
                                {QStringLiteral("CARIKOD"), st.text(1)},
                                {QStringLiteral("CARIADI"), st.text(2)}});
    call.setResult(list);
}

} // namespace telmora::server::methods
