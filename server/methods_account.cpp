// Account and history: previous orders and their lines, stock order history, the account statement,
// invoices, collections and receipts, outstanding balances and their changes.

#include "accounts.h"
#include "orderlines.h"
#include "pdfreport.h"
#include "pricing.h"
#include "schema.h"
#include "servercall.h"
#include "sqltable.h"
#include "storage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace telmora::server::methods {

namespace {

// Running sums for one order, keyed by its idno in orderTable.
struct Totals {
    double net = 0, vat = 0;
};

// Previous orders of one customer with their totals, within dates when given; none for a customer number
// below 1.
remote::RawJson orderTable(Database &db, qint32 carino, double from = -1e9, double to = 1e9, bool withSalesperson = false)
{
    // Each running sum is rounded to cents after every line. The order's totals therefore equal a
    // line-by-line rounded sum, not one rounding of the raw total.
    std::map<qint32, Totals> totals;
    for (const OrderLine &l : orderLines(db, carino, 0, 0, false)) {
        const LineAmounts a = lineAmounts(l.miktar, l.birimfiyat, l.ind, l.kdv);
        Totals &t = totals[l.idno];
        t.net = roundCents(t.net + a.netTutar);
        t.vat = roundCents(t.vat + a.vergiTutari);
    }
    // The column list must match the add calls below, in count and order. SATICIADI is optional,
    // so it goes first in both places under the same flag.
    QList<FieldDef> defs;
    if (withSalesperson)
        defs += fieldDefs({{"SATICIADI", FieldType::Text, 50}});
    defs += fieldDefs({
        {"CARINO", FieldType::Int32},      {"IDNO", FieldType::Int32},        {"TARIH", FieldType::DateTime},
        {"KUR", FieldType::Text, 5},       {"KURTL", FieldType::Float},       {"VERENIDNO", FieldType::Int32},
        {"KARGO", FieldType::Text, 50},    {"TESLIM", FieldType::Text, 50},   {"VEREN", FieldType::Text, 50},
        {"CARIKOD", FieldType::Text, 25},  {"CARIADI", FieldType::Text, 100}, {"VERGI", FieldType::Float},
        {"NETTUTAR", FieldType::Float},    {"TUTAR", FieldType::Float},       {"DURUM", FieldType::Text, 100},
        {"KARGOADI", FieldType::Text, 50}, {"VERENINNOTU", FieldType::Memo},  {"ALANNOTU", FieldType::Memo},
    });
    // The selected columns are numbered 0 to 13 as read below. Column 0, the salesperson, is
    // always selected but written only with withSalesperson. The date range is half-open: tarih at
    // `from` is included and tarih at `to` is not. The defaults -1e9 and 1e9 take every order.
    const QByteArray sql = "SELECT COALESCE(sp.adi, ''), o.carino, o.idno, o.tarih, o.verenid, COALESCE(kt.adi, ''), "
                           "COALESCE(t.adi, ''), COALESCE(k.adi, 'MERKEZ'), c.carikod, c.cariadi, "
                           + orderStatusSql("o.durum")
                           + ", COALESCE(kf.adi, ''), o.aciklama, o.bizimmesaj FROM siparis o JOIN cari c ON c.carino = o.carino "
                             "LEFT JOIN satici sp ON sp.saticino = c.saticino LEFT JOIN kullanici k ON k.sirano = o.verenid "
                             "LEFT JOIN teslim t ON t.id = o.teslimid LEFT JOIN kargotur kt ON kt.id = o.kargoid "
                             "LEFT JOIN kargofirma kf ON kf.sirano = o.kargofirma "
                             "WHERE o.carino = ?1 AND o.tarih >= ?2 AND o.tarih < ?3 ORDER BY o.tarih DESC, o.idno DESC";
    Statement st(db, sql.constData());
    // Parameters are bound by number because ?1 to ?3 are named in the SQL.
    st.bind(1, carino).bind(2, from).bind(3, to);
    remote::TableWriter w(defs);
    while (st.step()) {
        const qint32 idno = st.int32(2);
        // An order with no lines gets zero totals. count is checked first because operator[] would
        // insert an entry.
        const Totals t = totals.count(idno) ? totals[idno] : Totals{};
        if (withSalesperson)
            w.addText(st.text(0));
        w.addInt(st.int64(1));
        w.addInt(idno);
        w.addDouble(st.real(3));
        // Currency is always written as TL with rate 1.0; neither is read from the order.
        w.addText(u"TL");
        w.addDouble(1.0);
        w.addInt(st.int64(4));
        w.addText(st.text(5));
        w.addText(st.text(6));
        w.addText(st.text(7));
        w.addText(st.text(8));
        w.addText(st.text(9));
        // VERGI comes before NETTUTAR here, matching the column list. TUTAR is their sum rounded
        // again: net 100.00 and VAT 20.00 give 120.00.
        w.addDouble(t.vat);
        w.addDouble(t.net);
        w.addDouble(roundCents(t.net + t.vat));
        w.addText(st.text(10));
        w.addText(st.text(11));
        w.addText(st.text(12));
        w.addText(st.text(13));
    }
    return remote::RawJson{w.finish()};
}

// The account statement of one customer between day numbers `from` (inclusive) and `to`
// (exclusive).
remote::RawJson statement(Database &db, qint32 carino, double from, double to)
{
    // The running balance BAKIYE is computed in the inner query over all of the customer's
    // movements, before the date filter. The first row shown therefore carries the balance of
    // earlier movements. D is 'B' above 0.004, 'A' below -0.004 and blank otherwise, so a leftover
    // of 0.003 shows as blank.
    return queryTable(db,
                      {{"CARINO", FieldType::Int32}, {"TARIH", FieldType::Date}, {"TURADI", FieldType::Text, 50},
                       {"EVRAK", FieldType::Text, 30}, {"BORC", FieldType::Float}, {"ALACAK", FieldType::Float},
                       {"KUR", FieldType::Text, 5}, {"BAKIYE", FieldType::Float}, {"D", FieldType::Text, 1},
                       {"IDNO", FieldType::Int32}, {"ACIKLAMA", FieldType::Text, 250}, {"VADE", FieldType::Date}},
                      "SELECT carino, tarih, turadi, evrak, borc, alacak, kur, bakiye, "
                      "CASE WHEN bakiye > 0.004 THEN 'B' WHEN bakiye < -0.004 THEN 'A' ELSE ' ' END, idno, aciklama, vade FROM "
                      "(SELECT *, SUM(borc - alacak) OVER (ORDER BY tarih, sirano) AS bakiye FROM carihareket "
                      "WHERE carino = ?1) h WHERE tarih >= ?2 AND tarih < ?3 ORDER BY tarih, sirano",
                      carino, from, to);
}

// The lines of order `idno` of customer `carino`; none unless both name one.
std::vector<OrderLine> oneOrder(Database &db, qint32 carino, qint32 idno)
{
    // An order number of zero or below returns no lines, without calling orderLines.
    if (idno <= 0)
        return {};
    return orderLines(db, carino, idno, 0, false);
}

// Changes an outstanding balance of the session's customer; 1 = done. `set` is the SET list of the
// change over siparissatir, its own parameters from ?3 (bound by `bind`); the stock's received total
// follows the change of the line's balance. On PostgreSQL one statement: the line is locked as it is
// read (FOR UPDATE), so two changes of one line at once each add their own difference.
template <typename B> qint64 changeBalance(ServerContext &ctx, const TSonucBilgisi &s, qint32 line, const char *set, B &&bind)
{
    // The lambda's return value becomes the result. It is 0 when the session customer has no line
    // with that sirano, else 1.
    return ctx.storage.writeOne([&](Database &db) -> qint64 {
        if (db.isPostgreSql()) {
            // cur reads and locks the old balance; up applies `set` and returns the new balance
            // minus the old one; st adds that difference to the stock's alinansiparis, stopping at
            // zero. Example: kalan goes from 10 to 0, so the difference is -10 and alinansiparis
            // 25 becomes 15, while 4 would become 0.
            Statement all(db, std::string("WITH cur AS (SELECT sirano, kalan AS eski, stokno FROM siparissatir "
                                          "WHERE sirano = ?1 AND carino = ?2 FOR UPDATE), "
                                          "up AS (UPDATE siparissatir SET ")
                                  + set + " FROM cur WHERE siparissatir.sirano = cur.sirano "
                                  "RETURNING siparissatir.kalan - cur.eski AS fark, cur.stokno), "
                                  "st AS (UPDATE stok SET alinansiparis = CASE WHEN alinansiparis + up.fark > 0 "
                                  "THEN alinansiparis + up.fark ELSE 0 END FROM up WHERE stok.stokno = up.stokno) "
                                  "SELECT COUNT(*) FROM up");
            // ?1 and ?2 are bound before `bind`, which only adds ?3 onward for the SET list.
            all.bind(1, line).bind(2, s.FCARINO);
            bind(all);
            // COUNT(*) over up is 0 when no row matched line and customer.
            return all.step() && all.int64(0) > 0 ? 1 : 0;
        }
        // The other databases use separate statements. The old balance must be read before the
        // update, or the difference for the stock could not be formed.
        Statement cur(db, "SELECT kalan, stokno FROM siparissatir WHERE sirano = ? AND carino = ?");
        cur.bindAll(line, s.FCARINO);
        // An unknown line, or one of another customer, changes nothing and reports 0.
        if (!cur.step())
            return 0;
        const double before = cur.real(0);
        const qint32 stokno = cur.int32(1);
        {
            // The same line and customer are matched again, with ?1 and ?2 bound as in the read
            // above.
            Statement change(db, std::string("UPDATE siparissatir SET ") + set + " WHERE sirano = ?1 AND carino = ?2");
            change.bind(1, line).bind(2, s.FCARINO);
            bind(change);
            change.run();
        }
        // Reads the balance after the SET list has run, which may have changed kalan by an
        // expression.
        Statement after(db, "SELECT kalan FROM siparissatir WHERE sirano = ?");
        after.bind(1, line);
        after.step();
        // ?1 appears twice, so both uses get the same difference. The CASE keeps the received
        // total from going below zero.
        Statement stock(db, "UPDATE stok SET alinansiparis = CASE WHEN alinansiparis + ?1 > 0 THEN alinansiparis + ?1 ELSE 0 END "
                            "WHERE stokno = ?2");
        stock.bindAll(after.real(0) - before, stokno);
        stock.run();
        return 1;
    });
}

} // namespace

// Each of these three returns the customer's whole order history over the default date range,
// without the salesperson column.
void OncekiSiparisler(ServerContext &ctx, Call<Method::OncekiSiparisler> &call) { call.setResult(orderTable(ctx.storage.db(), call.int32("carino"))); }
void OncekiSiparisler2(ServerContext &ctx, Call<Method::OncekiSiparisler2> &call) { call.setResult(orderTable(ctx.storage.db(), call.int32("carino"))); }
void Oncekiler(ServerContext &ctx, Call<Method::Oncekiler> &call) { call.setResult(orderTable(ctx.storage.db(), call.int32("carino"))); }

// Returns the lines of one order in the Order column layout; idnosu of zero or below gives an
// empty table.
void SiparisAyrintisi(ServerContext &ctx, Call<Method::SiparisAyrintisi> &call)
{
    call.setResult(lineTable(oneOrder(ctx.storage.db(), call.int32("carino"), call.int32("idnosu")), LineColumns::Order));
}

void SiparisAyrintisi2(ServerContext &ctx, Call<Method::SiparisAyrintisi2> &call)
{
    call.setResult(lineTable(oneOrder(ctx.storage.db(), call.int32("carino"), call.int32("idnosu")), LineColumns::Order));
}

// Returns every order line of one customer, passing stokno as the third argument of orderLines.
void TumSiparislerVer(ServerContext &ctx, Call<Method::TumSiparislerVer> &call)
{
    const qint32 carino = call.int32("carino");
    // A carino of zero or below is reported through refuse before the query.
    if (carino <= 0)
        call.refuse("carino", QStringLiteral("must name a customer"));
    call.setResult(lineTable(orderLines(ctx.storage.db(), carino, 0, call.int32("stokno"), false), LineColumns::Order));
}

// Returns the footer details of one order as a record.
void SiparisAytintisiDip(ServerContext &ctx, Call<Method::SiparisAytintisiDip> &call)
{
    const QByteArray sql = "SELECT o.aciklama, " + orderStatusSql("o.durum")
                           + ", COALESCE(k.adi, 'MERKEZ'), COALESCE(kf.adi, ''), o.bizimmesaj, COALESCE(t.adi, ''), "
                             "COALESCE(kt.adi, ''), o.saticinotu FROM siparis o LEFT JOIN kullanici k ON k.sirano = o.verenid "
                             "LEFT JOIN teslim t ON t.id = o.teslimid LEFT JOIN kargotur kt ON kt.id = o.kargoid "
                             "LEFT JOIN kargofirma kf ON kf.sirano = o.kargofirma WHERE o.idno = ?1 AND (?2 = 0 OR o.carino = ?2)";
    // A carino of 0 makes the `?2 = 0` test true, so the order is found whatever its customer.
    Statement st(ctx.storage.db(), sql.constData());
    st.bind(1, call.int32("siranosu")).bind(2, call.int32("carino"));
    // No matching order yields an empty result instead of a record.
    if (!st.step()) {
        call.setResult(std::monostate{});
        return;
    }
    // The fields are filled in the column order of the SELECT: 0 is the customer's note, 4 is our
    // message and 7 is the salesperson's note.
    auto dip = std::make_unique<TSiparisDipAyrinti>();
    dip->FSizinMesaj = st.text(0);
    dip->FDurumu = st.text(1);
    dip->FVeren = st.text(2);
    dip->FKargo = st.text(3);
    dip->FBizimMesaj = st.text(4);
    dip->FTeslimCinsi = st.text(5);
    dip->FKargoCinsi = st.text(6);
    dip->FSaticiNotu = st.text(7);
    call.setResult(remote::RecordPtr(std::move(dip)));
}

// The full statement: -1e9 and 1e9 bound every day number.
void CariEkstreVer(ServerContext &ctx, Call<Method::CariEkstreVer> &call) { call.setResult(statement(ctx.storage.db(), call.int32("carino"), -1e9, 1e9)); }

void CariEkstreVer2(ServerContext &ctx, Call<Method::CariEkstreVer2> &call)
{
    // Both dates are floored to whole days, and 1 is added to the end so that it is included.
    // TARIH1 45000.7 and TARIH2 45010.2 give the range 45000 to 45011, covering all of day 45010.
    const double from = std::floor(call.number("TARIH1", -1e6, 1e6));
    const double to = std::floor(call.number("TARIH2", -1e6, 1e6)) + 1;
    call.setResult(statement(ctx.storage.db(), call.int32("carino"), from, to));
}

// The opening balance row: debit, credit and their difference over movements strictly before the
// floored start day. COALESCE gives zeros when there are none, and ?1 echoes carino as the first
// column.
void CariEkstreVer2Baslik(ServerContext &ctx, Call<Method::CariEkstreVer2Baslik> &call)
{
    const double from = std::floor(call.number("tarih1", -1e6, 1e6));
    call.setResult(queryTable(ctx.storage.db(),
                              {{"CARINO", FieldType::Int32}, {"BORC", FieldType::Float}, {"ALACAK", FieldType::Float},
                               {"BAKIYE", FieldType::Float}},
                              "SELECT ?1, COALESCE(SUM(borc), 0), COALESCE(SUM(alacak), 0), COALESCE(SUM(borc - alacak), 0) "
                              "FROM carihareket WHERE carino = ?1 AND tarih < ?2",
                              call.int32("carino"), from));
}

// Returns the lines of invoice idnosu of customer carino, with amounts computed per line.
void FaturaGetir(ServerContext &ctx, Call<Method::FaturaGetir> &call)
{
    const QList<FieldDef> defs = fieldDefs({
        {"OEMNO", FieldType::Text, 50}, {"STOKADI", FieldType::Text, 150}, {"FINISHKOD", FieldType::Text, 50},
        {"MARKA", FieldType::Text, 50}, {"MODEL", FieldType::Text, 100}, {"ANAGRUP", FieldType::Text, 50},
        {"BIRIM", FieldType::Text, 20}, {"STOKHAR_MIKTAR", FieldType::Float}, {"STOKHAR_TLBIRIMFIYATI", FieldType::Float},
        {"STOKHAR_TLTUTAR", FieldType::Float}, {"STOKHAR_INDIRIM1", FieldType::Float}, {"STOKHAR_INDIRIM2", FieldType::Float},
        {"KDV", FieldType::Float}, {"STOKHAR_TOPLAMINDIRIM", FieldType::Float}, {"STOKHAR_TOPLAMMASRAF", FieldType::Float},
        {"STOKHAR_NETTLBIRIMFIYATI", FieldType::Float}, {"STOKHAR_NETTLTUTAR", FieldType::Float},
        {"OZELKOD", FieldType::Text, 50}, {"BARKOD", FieldType::Text, 50}, {"STOKHAR_HAREKETTARIHI", FieldType::Date},
        {"STOKHAR_HAREKETTIPI2", FieldType::Text, 50}, {"EVRAKNO", FieldType::Text, 30}, {"STOKHAR_TLVERGI", FieldType::Float},
        {"IRSALIYEEVRAKNO", FieldType::Text, 30}, {"STOKHAR_IRSTARIHI", FieldType::Date}, {"SATIRACIKLMASI", FieldType::Text, 100},
        {"STOKHAR_SAAT", FieldType::Text, 8}, {"STOKHAR_VADE", FieldType::Int32}, {"SIPARISEVRAKNO", FieldType::Text, 30},
        {"SIPARISTARIHI", FieldType::Date}, {"IRSALIYETIP2", FieldType::Text, 30}, {"STOKHAR_KURTL", FieldType::Float},
        {"KUR_KURSIMGE", FieldType::Text, 5}, {"SATICIADI", FieldType::Text, 50}, {"URETICIKODU", FieldType::Text, 50},
        {"DPKOD", FieldType::Text, 50}, {"PKOD", FieldType::Text, 20}, {"STOKHAR_CARINO", FieldType::Int32},
        {"IDNO", FieldType::Int32},
    });
    // f.tarih (column 14) serves as the movement date, the dispatch date and the time of day.
    // COALESCE turns a missing order number and order date into 0.
    Statement st(ctx.storage.db(),
                 "SELECT s.oemno, s.adi, s.finishkod, s.marka, s.model, s.anagrup, s.birim, l.miktar, l.birimfiyat, "
                 "l.ind1, l.ind2, l.kdv, s.ozelkod, s.kod, f.tarih, f.tur, f.evrakno, f.irsaliye, f.vade, "
                 "COALESCE(f.siparis, 0), COALESCE(o.tarih, 0), COALESCE(sp.adi, ''), s.ureticikodu, s.dpkod, s.pkod, "
                 "f.carino, f.idno FROM faturasatir l JOIN fatura f ON f.idno = l.idno JOIN stok s ON s.stokno = l.stokno "
                 "LEFT JOIN siparis o ON o.idno = f.siparis LEFT JOIN satici sp ON sp.saticino = f.saticino "
                 "WHERE l.idno = ?1 AND f.carino = ?2 ORDER BY l.sirano");
    st.bind(1, call.int32("idnosu")).bind(2, call.int32("carino"));
    remote::TableWriter w(defs);
    while (st.step()) {
        // Only two discount rates are stored; the third and fourth are passed to lineAmounts as 0.
        const double rates[4] = {st.real(9), st.real(10), 0, 0};
        const LineAmounts a = lineAmounts(st.real(7), st.real(8), rates, st.real(11));
        // Columns 0 to 6 fill the seven text fields from OEMNO through BIRIM in order.
        for (int c = 0; c < 7; ++c)
            w.addText(st.text(c));
        w.addDouble(st.real(7));
        w.addDouble(st.real(8));
        w.addDouble(a.tutar);
        w.addDouble(rates[0]);
        w.addDouble(rates[1]);
        w.addDouble(st.real(11));
        w.addDouble(a.indirimTutar);
        // STOKHAR_TOPLAMMASRAF is always 0.
        w.addDouble(0.0);
        w.addDouble(a.netBirimFiyat);
        w.addDouble(a.netTutar);
        w.addText(st.text(12));
        w.addText(st.text(13));
        // Flooring keeps only the day part of the invoice date; timeOfDay below supplies the time.
        w.addDouble(std::floor(st.real(14)));
        w.addText(st.text(15));
        w.addText(st.text(16));
        w.addDouble(a.vergiTutari);
        w.addText(st.text(17));
        w.addDouble(std::floor(st.real(14)));
        // SATIRACIKLMASI is always empty.
        w.addText(QString());
        w.addText(timeOfDay(st.real(14)));
        w.addInt(st.int64(18));
        // SIPARISEVRAKNO is the order number as text, or empty when the invoice has none (0).
        // SIPARISTARIHI is then 0.
        w.addText(st.int64(19) ? QString::number(st.int64(19)) : QString());
        w.addDouble(std::floor(st.real(20)));
        // The dispatch type, rate 1.0 and currency TL are constants.
        w.addText(QStringLiteral("Satış İrsaliyesi"));
        w.addDouble(1.0);
        w.addText(u"TL");
        w.addText(st.text(21));
        w.addText(st.text(22));
        w.addText(st.text(23));
        w.addText(st.text(24));
        w.addInt(st.int64(25));
        w.addInt(st.int64(26));
    }
    call.setResult(remote::RawJson{w.finish()});
}

void FaturaAltGetir(ServerContext &ctx, Call<Method::FaturaAltGetir> &call)
{
    // Sums every line of invoice idnosu into a one-row totals table.
    Statement st(ctx.storage.db(), "SELECT miktar, birimfiyat, ind1, ind2, kdv FROM faturasatir WHERE idno = ? ORDER BY sirano");
    st.bind(1, call.int32("idnosu"));
    double gross = 0, discount = 0, net = 0, vat = 0, total = 0;
    while (st.step()) {
        const double rates[4] = {st.real(2), st.real(3), 0, 0};
        const LineAmounts a = lineAmounts(st.real(0), st.real(1), rates, st.real(4));
        // Each total is rounded to cents after every line, like the order totals above.
        gross = roundCents(gross + a.tutar);
        discount = roundCents(discount + a.indirimTutar);
        net = roundCents(net + a.netTutar);
        vat = roundCents(vat + a.vergiTutari);
        total = roundCents(total + a.kdvliTutar);
    }
    const QList<FieldDef> defs = fieldDefs({{"TOPLAM", FieldType::Float}, {"TOPLAMINDIRIM", FieldType::Float},
                                            {"MATRAH", FieldType::Float}, {"KDVTUTAR", FieldType::Float},
                                            {"KDVDAHIL", FieldType::Float}});
    remote::TableWriter w(defs);
    for (double v : {gross, discount, net, vat, total})
        w.addDouble(v);
    call.setResult(remote::RawJson{w.finish()});
}

// Returns the collections recorded under idnosu. The time, currency and foreign amount are derived
// rather than read from the table.
void Tahsilat(ServerContext &ctx, Call<Method::Tahsilat> &call)
{
    const QList<FieldDef> defs = fieldDefs(
        {{"Tarih", FieldType::Date}, {"Türü", FieldType::Text, 20}, {"Cins", FieldType::Text, 30},
         {"Vade", FieldType::Date}, {"Tutar", FieldType::Float}, {"Açıklama", FieldType::Text, 100},
         {"EvrakNo", FieldType::Text, 30}, {"Ref", FieldType::Text, 30}, {"Saat", FieldType::Text, 8},
         {"Kur", FieldType::Text, 5}, {"KurTL", FieldType::Float}, {"Döviz Tutar", FieldType::Float}});
    Statement st(ctx.storage.db(),
                 "SELECT tarih, tur, cins, vade, tutar, aciklama, evrakno, ref FROM tahsilat WHERE idno = ?");
    st.bind(1, call.int32("idnosu"));
    remote::TableWriter w(defs);
    while (st.step()) {
        // tarih is a day number whose fraction is the time of day.
        const double tarih = st.real(0);
        w.addDouble(tarih);
        for (int c : {1, 2})
            w.addTextUtf8(st.textUtf8(c));
        w.addDouble(st.real(3));
        w.addDouble(st.real(4));
        for (int c : {5, 6, 7})
            w.addTextUtf8(st.textUtf8(c));
        // The time of day, hours and minutes cut (not rounded) from the day fraction.
        const double frac = std::isfinite(tarih) ? tarih - std::floor(tarih) : 0.0;
        // The clamp keeps the value within 00:00 and 23:59, even if frac * 1440 reaches 1440
        // through floating error. Example: tarih 45000.75 gives 1080 minutes, written as 18:00. A
        // non-finite tarih gives 00:00.
        const int minutes = std::clamp(int(frac * 1440), 0, 1439);
        // Eight bytes hold "HH:MM" and its terminator; the clamp keeps both parts at two digits.
        char saat[8];
        std::snprintf(saat, sizeof saat, "%02d:%02d", minutes / 60, minutes % 60);
        w.addTextUtf8(saat);
        // Currency is always TL at rate 1, so the foreign-currency amount equals Tutar.
        w.addTextUtf8("TL");
        w.addDouble(1.0);
        w.addDouble(st.real(4));
    }
    call.setResult(remote::RawJson{w.finish()});
}

// Returns the sanalpos sirano of collection idnosu, taking only the first match, or 0 when there
// is none.
void SanalposSiranoVer(ServerContext &ctx, Call<Method::SanalposSiranoVer> &call)
{
    Statement st(ctx.storage.db(), "SELECT sirano FROM sanalpos WHERE tahsilat = ?");
    st.bind(1, call.int32("idnosu"));
    call.setResult(st.step() ? st.int64(0) : qint64(0));
}

void SAnalPosPdfVer(ServerContext &ctx, Call<Method::SAnalPosPdfVer> &call)
{
    const QByteArray pdf = receiptPdf(ctx.storage.db(), call.int32("sirano"));
    // The out parameter boy carries the byte size of the PDF returned as the result.
    call.setOut("boy", qint64(pdf.size()));
    call.setResult(pdf);
}

// Passes true as the last argument of orderLines, unlike the order listings, for the customer's
// outstanding balances.
void BakiyelerVer(ServerContext &ctx, Call<Method::BakiyelerVer> &call)
{
    call.setResult(lineTable(orderLines(ctx.storage.db(), call.int32("carino"), 0, 0, true), LineColumns::Order));
}

void BakiyelerVer2(ServerContext &ctx, Call<Method::BakiyelerVer2> &call)
{
    call.setResult(lineTable(orderLines(ctx.storage.db(), call.int32("carino"), 0, 0, true), LineColumns::Order));
}

// Clears the remaining balance of one line of the session customer. The SET list has no ?3, so the
// binder adds nothing; kalan 8 going to 0 lowers the stock's received total by 8.
void BakiyeDuzenle(ServerContext &ctx, Call<Method::BakiyeDuzenle> &call)
{
    const TSonucBilgisi &s = call.session("k");
    const qint32 line = call.int32("siparissirano");
    call.setResult(changeBalance(ctx, s, line, "kalan = 0", [](Statement &) {}));
}

// Sets the remaining balance and makes the quantity delivered plus that balance. With teslimedilen
// 4 and Bakiye 6, miktar becomes 10 and kalan 6.
void BakiyeDegistir(ServerContext &ctx, Call<Method::BakiyeDegistir> &call)
{
    const TSonucBilgisi &s = call.session("k");
    const qint32 line = call.int32("siparissirano");
    call.number("Adet", 0, 1e6);
    const double balance = call.number("Bakiye", 0, 1e6);
    // The balance is bound as ?3, which both assignments in the SET list use.
    call.setResult(changeBalance(ctx, s, line, "kalan = ?3, miktar = teslimedilen + ?3",
                                 [&](Statement &st) { st.bind(3, balance); }));
}

// Only the senior salesperson (customer type 2) changes prices.
void BakiyeFiyatDegistir(ServerContext &ctx, Call<Method::BakiyeFiyatDegistir> &call)
{
    const TSonucBilgisi &s = call.session("k");
    const qint32 line = call.int32("siparissirano");
    const double price = call.number("fiyat", 0, 1e9);
    const double rate = call.number("ind", 0, 100);
    // Other customer types get 0 without any write, the same result as an unknown line.
    if (s.FMusteriTipi != 2) {
        call.setResult(qint64(0));
        return;
    }
    // The price is rounded to cents and becomes the only discount in ind1; the other three
    // discounts are set to 0. kalan is not in this SET list, so the stock's received total changes
    // by 0.
    call.setResult(changeBalance(ctx, s, line, "birimfiyat = ?3, ind1 = ?4, ind2 = 0, ind3 = 0, ind4 = 0",
                                 [&](Statement &st) { st.bind(3, roundCents(price)).bind(4, rate); }));
}

void CariVadeGunGecmismiBul(ServerContext &ctx, Call<Method::CariVadeGunGecmismiBul> &call)
{
    // Today's day number is floored to a whole day before it is passed to overdueWarning.
    call.setResult(overdueWarning(ctx.storage.db(), call.int32("carino"), std::floor(dayNumberNow())));
}

void CariDurumVer(ServerContext &ctx, Call<Method::CariDurumVer> &call)
{
    const double b = customerBalance(ctx.storage.db(), call.int32("carino"));
    // The balance is shown as an absolute amount with (B) when positive and (A) when negative.
    // -1250.5 gives trMoney(1250.5) followed by " TL (A)". Only an exact zero gets no letter,
    // unlike the 0.004 margin in the statement.
    call.setResult(trMoney(std::fabs(b)) + (b > 0 ? QStringLiteral(" TL (B)") : b < 0 ? QStringLiteral(" TL (A)") : QStringLiteral(" TL")));
}

// Empty when orders are taken from the customer, otherwise the reason.
void SiparisAlinirmi(ServerContext &ctx, Call<Method::SiparisAlinirmi> &call)
{
    Database &db = ctx.storage.db();
    const qint32 carino = call.int32("carino");
    // An unknown customer gets a fixed message before the overdue check is made.
    Statement known(db, "SELECT 1 FROM cari WHERE carino = ?");
    known.bind(1, carino);
    if (!known.step()) {
        call.setResult(QStringLiteral("Cari bulunamadı."));
        return;
    }
    // For a known customer, the result is whatever overdueWarning returns for today.
    call.setResult(overdueWarning(db, carino, std::floor(dayNumberNow())));
}

} // namespace telmora::server::methods
