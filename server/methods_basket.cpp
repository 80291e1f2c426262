// Basket and ordering: lines added, changed, selected and deleted; the order built from the
// selected lines; delivery and cargo choices.

#include "orderlines.h"
#include "sessions.h"
#include "pricing.h"
#include "schema.h"
#include "servercall.h"
#include "sqltable.h"
#include "stocksearch.h"
#include "searchtext.h"
#include "storage.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace telmora::server::methods {

namespace {

constexpr double maxQuantity = 1000000;

bool customerExists(Database &db, qint32 carino)
{
    Statement st(db, "SELECT 1 FROM cari WHERE carino = ?");
    st.bind(1, carino);
    return st.step();
}

// A line for the basket: a stock at the customer's prices and the quantity to add.
struct NewLine {
    const StockRow *row;
    double miktar;
};

QByteArray jsonNumber(double v)
{
    return QByteArray::number(v, 'g', 17);
}

// Inside a write: puts the lines into the customer's basket in one statement, whatever their
// number. A stock already in the basket (or twice among the lines) has its line raised; a new line
// is selected, at the stock's prices for this customer. The unique index on (carino, stokno) makes
// this one atomic upsert, so two adds of one stock at once never make two lines.
void putLines(Database &db, qint32 carino, const std::vector<NewLine> &lines, qint32 verenid)
{
    if (lines.empty())
        return;
    // The same stock twice in one upsert would change its row twice (PostgreSQL refuses that).
    std::vector<NewLine> merged;
    std::unordered_map<qint32, std::size_t> at;
    for (const NewLine &l : lines) {
        const auto [it, fresh] = at.emplace(l.row->stokno, merged.size());
        if (fresh)
            merged.push_back(l);
        else
            merged[it->second].miktar += l.miktar;
    }
    // The rows travel as one JSON array of [stokno, miktar, birimfiyat, ind1..ind4, kdv, k].
    QByteArray json = "[";
    for (const NewLine &l : merged) {
        const StockRow &r = *l.row;
        if (json.size() > 1)
            json += ',';
        json += '[' + QByteArray::number(r.stokno) + ',' + jsonNumber(l.miktar) + ',' + jsonNumber(r.price.fiyat);
        for (double rate : r.price.rates)
            json += ',' + jsonNumber(rate);
        json += ',' + jsonNumber(r.kdv) + ',' + QByteArray::number(r.price.k) + ']';
    }
    json += ']';
    static const char *const pgSql =
        "INSERT INTO sepet (carino, stokno, miktar, birimfiyat, ind1, ind2, ind3, ind4, kdv, k, sec, verenid, tarih) "
        "SELECT ?1, (e->>0)::bigint, (e->>1)::float8, (e->>2)::float8, (e->>3)::float8, (e->>4)::float8, (e->>5)::float8, "
        "(e->>6)::float8, (e->>7)::float8, (e->>8)::bigint, 1, ?3, ?4 "
        "FROM jsonb_array_elements(CAST(?2 AS jsonb)) WITH ORDINALITY AS j(e, n) ORDER BY n "
        "ON CONFLICT (carino, stokno) DO UPDATE SET miktar = sepet.miktar + excluded.miktar";
    // "WHERE true": SQLite reads ON CONFLICT after a bare FROM as a join's constraint.
    static const char *const sqliteSql =
        "INSERT INTO sepet (carino, stokno, miktar, birimfiyat, ind1, ind2, ind3, ind4, kdv, k, sec, verenid, tarih) "
        "SELECT ?1, value ->> 0, value ->> 1, value ->> 2, value ->> 3, value ->> 4, value ->> 5, value ->> 6, value ->> 7, "
        "value ->> 8, 1, ?3, ?4 FROM json_each(?2) WHERE true ORDER BY key "
        "ON CONFLICT (carino, stokno) DO UPDATE SET miktar = sepet.miktar + excluded.miktar";
    Statement ins(db, db.isPostgreSql() ? pgSql : sqliteSql);
    ins.bind(1, carino);
    ins.bindText(2, json);
    ins.bind(3, verenid);
    ins.bind(4, dayNumberNow());
    ins.run();
}

// Adds a line, or raises the quantity of the customer's line for the same stock, so a stock is never
// in one basket twice; `verenid` is the token's account. Prices are the server's own for this
// customer; what the client sends as price and rates is not trusted. 1 = done, 0 = unknown customer
// or stock. One read (customer and stock together) and one upsert.
qint64 addLine(ServerContext &ctx, const TSonucBilgisi &s, qint32 carino, qint32 stokno, double miktar, qint32 verenid)
{
    return ctx.storage.writeOne([&](Database &db) -> qint64 {
        const std::optional<CustomerStock> cs = loadCustomerStock(db, carino, s.FMusteriTipi, {stokno});
        if (!cs || cs->rows.empty())
            return 0;
        putLines(db, carino, {{&cs->rows.front(), miktar}}, verenid);
        return 1;
    });
}

// Changes the quantity of the customer's line; 1 = done, 0 = no such line of this customer.
qint64 changeLine(ServerContext &ctx, qint32 carino, qint32 line, double miktar)
{
    return ctx.storage.writeOne([&](Database &db) -> qint64 {
        Statement st(db, "UPDATE sepet SET miktar = ? WHERE sirano = ? AND carino = ?");
        st.bindAll(miktar, line, carino);
        st.run();
        return db.changes() > 0 ? 1 : 0;
    });
}

// PostgreSQL: the whole order in one statement. The selected lines are deleted and the order is
// built from exactly the rows deleted (a line changed meanwhile is taken as it is now; one added
// after the statement began stays in the basket), the stocks' received totals rise by the same
// rows, all or nothing; no lock of the customer is needed. The new order number, or no row.
const char kSaveOrderPg[] =
    "WITH ok AS (SELECT 1 WHERE EXISTS (SELECT 1 FROM cari WHERE carino = ?1) AND EXISTS (SELECT 1 FROM teslim WHERE id = ?2) "
    "AND EXISTS (SELECT 1 FROM kargofirma WHERE sirano = ?3 AND kargotur = ?4)), "
    "taken AS (DELETE FROM sepet WHERE carino = ?1 AND sec = 1 AND EXISTS (SELECT 1 FROM ok) RETURNING *), "
    "o AS (INSERT INTO siparis (carino, tarih, verenid, teslimid, kargoid, kargofirma, aciklama, durum) "
    "SELECT ?1, ?5, ?6, ?2, ?4, ?3, ?7, 1 WHERE EXISTS (SELECT 1 FROM taken) RETURNING idno), "
    "l AS (INSERT INTO siparissatir (idno, carino, stokno, miktar, teslimedilen, kalan, birimfiyat, ilkfiyat, "
    "ind1, ind2, ind3, ind4, kdv, verenid, tarih, sepetsirano, aciklama) "
    "SELECT o.idno, t.carino, t.stokno, t.miktar, 0, t.miktar, t.birimfiyat, t.birimfiyat, t.ind1, t.ind2, t.ind3, t.ind4, "
    "t.kdv, t.verenid, ?5, t.sirano, t.aciklama FROM taken t CROSS JOIN o ORDER BY t.sirano), "
    "r AS (UPDATE stok SET alinansiparis = stok.alinansiparis + x.m "
    "FROM (SELECT stokno, SUM(miktar) AS m FROM taken GROUP BY stokno) x WHERE stok.stokno = x.stokno) "
    "SELECT idno FROM o";

// Turns the selected lines of the customer's basket into one order, in one transaction. Returns the
// new order number, or 0 when nothing is selected or a choice is invalid (nothing is recorded then).
qint32 saveOrder(ServerContext &ctx, qint32 carino, qint32 teslim, qint32 kargo, const QString &note, qint32 verenid,
                 qint32 firm)
{
    const double now = dayNumberNow();
    return ctx.storage.writeOne([&](Database &db) -> qint32 {
        if (db.isPostgreSql()) {
            Statement all(db, kSaveOrderPg);
            all.bindAll(carino, teslim, firm, kargo, now, verenid, note);
            return all.step() ? all.int32(0) : 0;
        }
        if (!customerExists(db, carino))
            return 0;
        Statement choice(db, "SELECT (SELECT COUNT(*) FROM teslim WHERE id = ?1) + "
                             "(SELECT COUNT(*) FROM kargofirma WHERE sirano = ?2 AND kargotur = ?3)");
        choice.bindAll(teslim, firm, kargo);
        if (!choice.step() || choice.int64(0) != 2)
            return 0;
        Statement count(db, "SELECT COUNT(*) FROM sepet WHERE carino = ? AND sec = 1");
        count.bind(1, carino);
        if (!count.step() || count.int64(0) == 0)
            return 0;
        Statement order(db, "INSERT INTO siparis (carino, tarih, verenid, teslimid, kargoid, kargofirma, aciklama, durum) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, 1)");
        order.bindAll(carino, now, verenid, teslim, kargo, firm, note);
        order.run();
        const qint64 idno = db.lastInsertId();
        Statement lines(db, "INSERT INTO siparissatir (idno, carino, stokno, miktar, teslimedilen, kalan, birimfiyat, ilkfiyat, "
                            "ind1, ind2, ind3, ind4, kdv, verenid, tarih, sepetsirano, aciklama) "
                            "SELECT ?, carino, stokno, miktar, 0, miktar, birimfiyat, birimfiyat, ind1, ind2, ind3, ind4, kdv, "
                            "verenid, ?, sirano, aciklama FROM sepet WHERE carino = ? AND sec = 1 ORDER BY sirano");
        lines.bindAll(idno, now, carino);
        lines.run();
        Statement received(db, "UPDATE stok SET alinansiparis = alinansiparis + "
                               "(SELECT SUM(miktar) FROM sepet b WHERE b.carino = ?1 AND b.sec = 1 AND b.stokno = stok.stokno) "
                               "WHERE stokno IN (SELECT stokno FROM sepet WHERE carino = ?1 AND sec = 1)");
        received.bind(1, carino);
        received.run();
        Statement clear(db, "DELETE FROM sepet WHERE carino = ? AND sec = 1");
        clear.bind(1, carino);
        clear.run();
        return qint32(idno);
    });
}

// The four discount rates are checked for range only: the server prices lines itself.
template <Method M> void checkRates(const Call<M> &call)
{
    call.number("ind1", 0, 100);
    call.number("ind2", 0, 100);
    call.number("ind3", 0, 100);
    call.number("ind4", 0, 100);
}

} // namespace

void SepetVer(ServerContext &ctx, Call<Method::SepetVer> &call)
{
    call.setResult(lineTable(basketLines(ctx.storage.db(), call.int32("carino")), LineColumns::Basket));
}

void SepetVer2(ServerContext &ctx, Call<Method::SepetVer2> &call)
{
    call.setResult(lineTable(basketLines(ctx.storage.db(), call.int32("carino")), LineColumns::Basket));
}

void SepetMobilVer(ServerContext &ctx, Call<Method::SepetMobilVer> &call)
{
    auto list = std::make_unique<TMobilSepetler>();
    for (const OrderLine &l : basketLines(ctx.storage.db(), call.int32("carino")))
        list->items().push_back(toMobilSepet(l));
    call.setResult(remote::RecordPtr(std::move(list)));
}

void SepetEkle(ServerContext &ctx, Call<Method::SepetEkle> &call)
{
    const double miktar = call.number("miktar", 0.001, maxQuantity);
    call.number("kdv", 0, 100);
    call.number("fiyat", 0, 1e9);
    call.number("indirim", 0, 100);
    call.int32("verenid");
    call.setResult(addLine(ctx, call.session("bilgim"), call.int32("carino"), call.int32("stokno"), miktar, ctx.account->sirano));
}

void SepetEkle2(ServerContext &ctx, Call<Method::SepetEkle2> &call)
{
    const double miktar = call.number("miktar", 0.001, maxQuantity);
    call.number("kdv", 0, 100);
    call.number("fiyat", 0, 1e9);
    checkRates(call);
    call.int32("verenid");
    call.setResult(addLine(ctx, call.session("bilgim"), call.int32("carino"), call.int32("stokno"), miktar, ctx.account->sirano));
}

void SepetGuncelle(ServerContext &ctx, Call<Method::SepetGuncelle> &call)
{
    call.session("bilgim");
    const double miktar = call.number("miktar", 0.001, maxQuantity);
    call.setResult(changeLine(ctx, call.int32("carino"), call.int32("_sepetsirano"), miktar));
}

void SepetGuncelle2(ServerContext &ctx, Call<Method::SepetGuncelle2> &call)
{
    call.session("bilgim");
    const double miktar = call.number("miktar", 0.001, maxQuantity);
    checkRates(call);
    call.setResult(changeLine(ctx, call.int32("carino"), call.int32("_sepetsirano"), miktar));
}

void SepetSecimGuncelle(ServerContext &ctx, Call<Method::SepetSecimGuncelle> &call)
{
    const qint32 line = call.int32("sirano");
    const qint32 secim = call.int32("secim");
    if (secim != 0 && secim != 1)
        call.refuse("secim", QStringLiteral("must be 0 or 1"));
    ctx.storage.writeOne([&](Database &db) {
        Statement st(db, "UPDATE sepet SET sec = ? WHERE sirano = ?");
        st.bindAll(secim, line);
        st.run();
    });
}

void SepetSatirSil(ServerContext &ctx, Call<Method::SepetSatirSil> &call)
{
    const TSonucBilgisi &s = call.session("bilgi");
    const qint32 line = call.int32("satirno");
    call.setResult(ctx.storage.writeOne([&](Database &db) -> qint64 {
        Statement st(db, "DELETE FROM sepet WHERE sirano = ? AND carino = ?");
        st.bindAll(line, s.FCARINO);
        st.run();
        return db.changes() > 0 ? 1 : 0;
    }));
}

void SepetHepsiniSil(ServerContext &ctx, Call<Method::SepetHepsiniSil> &call)
{
    const TSonucBilgisi &s = call.session("bilgi");
    call.setResult(ctx.storage.writeOne([&](Database &db) -> qint64 {
        Statement st(db, "DELETE FROM sepet WHERE carino = ?");
        st.bind(1, s.FCARINO);
        st.run();
        return db.changes();
    }));
}

void CikisGonder(ServerContext &, Call<Method::CikisGonder> &call)
{
    call.session("bilgi");
}

void SiparisKaydet(ServerContext &ctx, Call<Method::SiparisKaydet> &call)
{
    call.session("BB");
    call.int32("_verenid");   // who placed the order is the token's account, not what the call claims
    call.setResult(saveOrder(ctx, call.int32("_carino"), call.int32("_teslim"), call.int32("_kargo"), call.text("_aciklama"),
                             ctx.account->sirano, call.int32("_kargoyeni"))
                   > 0);
}

// Every line of an earlier order of the session's customer back into the basket, at the prices of
// today, in one transaction: a stock already in the basket has its quantity raised. A stock out of
// stock (status 0) or no longer sold (gone from the catalogue, or without a price) is left out and
// named in `atlananlar`, one "code - name (reason)" per line. The number of order lines put into
// the basket; 0 for an order that is not the customer's.
void SiparisiTekrarla(ServerContext &ctx, Call<Method::SiparisiTekrarla> &call)
{
    const TSonucBilgisi &s = call.session("bilgi");
    const qint32 idno = call.int32("idnosu");
    QStringList skipped;
    const qint64 added = ctx.storage.writeOne([&](Database &db) -> qint64 {
        skipped.clear();
        if (s.FCARINO <= 0 || idno <= 0)
            return 0;
        const std::optional<CustomerOrderStock> order = loadOrderStock(db, s.FCARINO, s.FMusteriTipi, idno);
        if (!order)
            return 0;
        std::vector<qint32> named;
        std::vector<NewLine> put;
        for (const OrderedStock &l : order->lines) {
            if (l.miktar <= 0)
                continue;
            const bool gone = !l.row || l.row->price.net <= 0;
            if (gone || l.row->durum == 0) {
                if (std::find(named.begin(), named.end(), l.stokno) == named.end()) {
                    named.push_back(l.stokno);
                    skipped << (l.row ? l.row->kod : QString()) + u" - " + (l.row ? l.row->adi : QString())
                                   + (gone ? QStringLiteral(" (satıştan kalktı)") : QStringLiteral(" (stokta yok)"));
                }
                continue;
            }
            put.push_back({&*l.row, std::min(l.miktar, maxQuantity)});
        }
        putLines(db, s.FCARINO, put, s.FSirano);
        return qint64(put.size());
    });
    call.setOut("atlananlar", skipped.join(u"\r\n"));
    call.setResult(added);
}

namespace {

constexpr int maxQuickOrderLines = 10000;
constexpr int maxCandidates = 20;

// A quantity as typed: a positive number up to maxQuantity, decimal comma or point, no thousands
// separators; 0 when it is not one.
double parseQuantity(QStringView text)
{
    QString t = text.trimmed().toString();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) && v > 0 && v <= maxQuantity ? v : 0;
}

// The lines of a quick order: one per "\n", fields separated by a tab; at most maxQuickOrderLines.
QList<QStringList> quickOrderLines(const QString &text)
{
    QList<QStringList> lines;
    if (text.isEmpty())
        return lines;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (lines.size() >= maxQuickOrderLines)
            throw MethodError(u"HizliSiparisCozumle: at most "_s + QString::number(maxQuickOrderLines) + u" lines"_s);
        QStringList fields;
        for (QStringView f : line.split(u'\t'))
            fields << f.trimmed().toString();
        lines << fields;
    }
    return lines;
}

} // namespace

// Resolves a quick order list for the session's customer in one call. `satirlar` holds one line per
// "\n": the code as typed, a tab, the quantity as typed. A code is looked up by its key among every
// stock code, OEM number and manufacturer code of items still sold (with a net price); when several
// items carry it and exactly one has it as its own stock code, that one is meant. One row per found
// line, one per candidate of an ambiguous line (at most 20), one with STOKNO 0 for an unknown code;
// SIRA is the line's index from 0, SONUC 1 found, 2 ambiguous, 3 not found; MIKTAROK 0 marks a
// quantity that is not a positive number up to 1,000,000 (MIKTAR is then 0).
void HizliSiparisCozumle(ServerContext &ctx, Call<Method::HizliSiparisCozumle> &call)
{
    const TSonucBilgisi &s = call.session("bilgi");
    const QList<QStringList> lines = quickOrderLines(call.text("satirlar"));
    Database &db = ctx.storage.db();
    const CustomerTerms terms = customerTerms(db, s.FCARINO, s.FMusteriTipi);
    const QList<FieldDef> defs = fieldDefs({
        {"SIRA", FieldType::Int32},      {"SONUC", FieldType::Int32},   {"MIKTAR", FieldType::Float},
        {"MIKTAROK", FieldType::Int32},  {"STOKNO", FieldType::Int32},  {"KOD", FieldType::Text, 50},
        {"ADI", FieldType::Text, 150},   {"MARKA", FieldType::Text, 50}, {"BIRIM", FieldType::Text, 20},
        {"DURUM", FieldType::Int32},     {"NETFIYAT", FieldType::Float},
    });
    remote::TableWriter w(defs, qsizetype(lines.size()) * 160 + 1024);
    Statement byKey(db, "SELECT DISTINCT stokno FROM stok_kod WHERE anahtar = ? ORDER BY stokno LIMIT 200");
    std::unordered_map<QString, std::vector<StockRow>> seen;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList &f = lines[i];
        const QString key = codeKey(f.value(0).left(maxSearchText));
        auto it = seen.find(key);
        if (it == seen.end()) {
            std::vector<qint32> ids;
            if (!key.isEmpty()) {
                byKey.reset();
                byKey.bind(1, key);
                while (byKey.step())
                    ids.push_back(byKey.int32(0));
            }
            std::vector<StockRow> rows = loadStock(db, ids, terms);
            std::erase_if(rows, [](const StockRow &r) { return r.price.net <= 0; });
            const auto own = std::count_if(rows.begin(), rows.end(), [&](const StockRow &r) { return codeKey(r.kod) == key; });
            if (rows.size() > 1 && own == 1)
                std::erase_if(rows, [&](const StockRow &r) { return codeKey(r.kod) != key; });
            if (rows.size() > std::size_t(maxCandidates))
                rows.resize(maxCandidates);
            it = seen.emplace(key, std::move(rows)).first;
        }
        const double miktar = parseQuantity(f.value(1));
        const std::vector<StockRow> &rows = it->second;
        const int sonuc = rows.empty() ? 3 : rows.size() == 1 ? 1 : 2;
        auto head = [&] {
            w.addInt(i);
            w.addInt(sonuc);
            w.addDouble(miktar);
            w.addInt(miktar > 0 ? 1 : 0);
        };
        if (rows.empty()) {
            head();
            w.addInt(0);
            for (int c = 0; c < 4; ++c)
                w.addText(QString());
            w.addInt(0);
            w.addDouble(0);
        }
        for (const StockRow &r : rows) {
            head();
            w.addInt(r.stokno);
            w.addText(r.kod);
            w.addText(r.adi);
            w.addText(r.marka);
            w.addText(r.birim);
            w.addInt(r.durum);
            w.addDouble(r.price.net);
        }
    }
    call.setResult(remote::RawJson{w.finish()});
}

// Puts resolved quick order lines into the session customer's basket in one transaction, all or
// nothing. `satirlar` holds one line per "\n": stock number, a tab, quantity. A stock already in the
// basket (or twice in the list) has its quantity raised. A line with an unknown or no longer sold
// stock or a bad quantity refuses the whole list: the result is 0 and `hata` names the line (from 1).
// The number of lines put into the basket.
void HizliSipariseEkle(ServerContext &ctx, Call<Method::HizliSipariseEkle> &call)
{
    const TSonucBilgisi &s = call.session("bilgi");
    const QList<QStringList> lines = quickOrderLines(call.text("satirlar"));
    QString hata;
    const qint64 added = ctx.storage.writeOne([&](Database &db) -> qint64 {
        hata.clear();
        std::vector<qint32> ids;
        std::vector<double> quantities;
        ids.reserve(std::size_t(lines.size()));
        for (const QStringList &line : lines) {
            bool sayi = false;
            const qint32 stokno = line.value(0).toInt(&sayi);
            ids.push_back(sayi && stokno > 0 ? stokno : 0);
            quantities.push_back(parseQuantity(line.value(1)));
        }
        const std::optional<CustomerStock> cs = s.FCARINO > 0 ? loadCustomerStock(db, s.FCARINO, s.FMusteriTipi, ids)
                                                              : std::nullopt;
        if (!cs) {
            hata = u"Cari bulunamadı."_s;
            return 0;
        }
        std::unordered_map<qint32, const StockRow *> byNo;
        for (const StockRow &r : cs->rows)
            byNo.emplace(r.stokno, &r);
        std::vector<NewLine> ok;
        ok.reserve(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const auto it = byNo.find(ids[i]);
            if (it == byNo.end() || it->second->price.net <= 0) {
                hata = QString::number(i + 1) + u". satırdaki stok bulunamadı ya da satıştan kalktı."_s;
                return 0;
            }
            if (quantities[i] <= 0) {
                hata = QString::number(i + 1) + u". satırın miktarı hatalı ("_s + it->second->kod + u")."_s;
                return 0;
            }
            ok.push_back({it->second, quantities[i]});
        }
        putLines(db, s.FCARINO, ok, s.FSirano);
        return qint64(ok.size());
    });
    call.setOut("hata", hata);
    call.setResult(added);
}

// A mobile order for customer `idnosu` with the default choices: the second delivery option and the
// first firm of the first cargo type. The new order number, 0 when nothing was ordered.
void MobilSiparisKaydet(ServerContext &ctx, Call<Method::MobilSiparisKaydet> &call)
{
    Database &db = ctx.storage.db();
    const qint32 teslim = qint32(queryInt(db, "SELECT id FROM teslim ORDER BY id LIMIT 1 OFFSET 1",
                                          queryInt(db, "SELECT id FROM teslim ORDER BY id LIMIT 1")));
    Statement firm(db, "SELECT sirano, kargotur FROM kargofirma ORDER BY kargotur, sirano LIMIT 1");
    if (!firm.step()) {
        call.setResult(qint64(0));
        return;
    }
    call.setResult(qint64(saveOrder(ctx, call.int32("idnosu"), teslim, firm.int32(1), QStringLiteral("Mobil sipariş"),
                                    ctx.account->sirano, firm.int32(0))));
}

void TeslimVer(ServerContext &ctx, Call<Method::TeslimVer> &call)
{
    call.setResult(queryTable(ctx.storage.db(), {{"ID", FieldType::Int32}, {"ADI", FieldType::Text, 50}},
                              "SELECT id, adi FROM teslim ORDER BY id"));
}

void KargoVer(ServerContext &ctx, Call<Method::KargoVer> &call)
{
    call.setResult(queryTable(ctx.storage.db(), {{"ID", FieldType::Int32}, {"ADI", FieldType::Text, 50}},
                              "SELECT id, adi FROM kargotur ORDER BY id"));
}

void KargolarVer(ServerContext &ctx, Call<Method::KargolarVer> &call)
{
    call.setResult(queryTable(ctx.storage.db(),
                              {{"SIRANO", FieldType::Int32}, {"ADI", FieldType::Text, 50}, {"UYARI", FieldType::Text, 250},
                               {"KARGOTUR", FieldType::Int32}},
                              "SELECT sirano, adi, uyari, kargotur FROM kargofirma WHERE kargotur = ? ORDER BY sirano",
                              call.int32("gn")));
}

} // namespace telmora::server::methods
