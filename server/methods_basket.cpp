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

// Inside a write: raises the quantity of the customer's line for the stock, or adds a selected line
// at the stock's prices for this customer.
void putLine(Database &db, qint32 carino, const StockRow &r, double miktar, qint32 verenid)
{
    Statement existing(db, "UPDATE sepet SET miktar = miktar + ? WHERE carino = ? AND stokno = ?");
    existing.bindAll(miktar, carino, r.stokno);
    existing.run();
    if (db.changes() > 0)
        return;
    Statement ins(db, "INSERT INTO sepet (carino, stokno, miktar, birimfiyat, ind1, ind2, ind3, ind4, kdv, k, sec, verenid, tarih) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)");
    ins.bindAll(carino, r.stokno, miktar, r.price.fiyat, r.price.rates[0], r.price.rates[1], r.price.rates[2],
                r.price.rates[3], r.kdv, r.price.k, verenid, dayNumberNow());
    ins.run();
}

// Adds a line, or raises the quantity of the customer's line for the same stock, so a stock is never
// in one basket twice; `verenid` is the token's account. Prices are the server's own for this
// customer; what the client sends as price and rates is not trusted. 1 = done, 0 = unknown customer
// or stock.
qint64 addLine(ServerContext &ctx, const TSonucBilgisi &s, qint32 carino, qint32 stokno, double miktar, qint32 verenid)
{
    return ctx.storage.write([&](Database &db) -> qint64 {
        if (!customerExists(db, carino))
            return 0;
        const std::vector<StockRow> rows = loadStock(db, {stokno}, customerTerms(db, carino, s.FMusteriTipi));
        if (rows.empty())
            return 0;
        putLine(db, carino, rows.front(), miktar, verenid);
        return 1;
    });
}

// Changes the quantity of the customer's line; 1 = done, 0 = no such line of this customer.
qint64 changeLine(ServerContext &ctx, qint32 carino, qint32 line, double miktar)
{
    return ctx.storage.write([&](Database &db) -> qint64 {
        Statement st(db, "UPDATE sepet SET miktar = ? WHERE sirano = ? AND carino = ?");
        st.bindAll(miktar, line, carino);
        st.run();
        return db.changes() > 0 ? 1 : 0;
    });
}

// Turns the selected lines of the customer's basket into one order, in one transaction. Returns the
// new order number, or 0 when nothing is selected or a choice is invalid (nothing is recorded then).
qint32 saveOrder(ServerContext &ctx, qint32 carino, qint32 teslim, qint32 kargo, const QString &note, qint32 verenid,
                 qint32 firm)
{
    return ctx.storage.write([&](Database &db) -> qint32 {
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
        const double now = dayNumberNow();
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
    ctx.storage.write([&](Database &db) {
        Statement st(db, "UPDATE sepet SET sec = ? WHERE sirano = ?");
        st.bindAll(secim, line);
        st.run();
    });
}

void SepetSatirSil(ServerContext &ctx, Call<Method::SepetSatirSil> &call)
{
    const TSonucBilgisi &s = call.session("bilgi");
    const qint32 line = call.int32("satirno");
    call.setResult(ctx.storage.write([&](Database &db) -> qint64 {
        Statement st(db, "DELETE FROM sepet WHERE sirano = ? AND carino = ?");
        st.bindAll(line, s.FCARINO);
        st.run();
        return db.changes() > 0 ? 1 : 0;
    }));
}

void SepetHepsiniSil(ServerContext &ctx, Call<Method::SepetHepsiniSil> &call)
{
    const TSonucBilgisi &s = call.session("bilgi");
    call.setResult(ctx.storage.write([&](Database &db) -> qint64 {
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
    const qint64 added = ctx.storage.write([&](Database &db) -> qint64 {
        skipped.clear();
        if (s.FCARINO <= 0 || idno <= 0 || !customerExists(db, s.FCARINO))
            return 0;
        Statement lines(db, "SELECT l.stokno, l.miktar, COALESCE(st.kod, ''), COALESCE(st.adi, '') FROM siparissatir l "
                            "JOIN siparis o ON o.idno = l.idno LEFT JOIN stok st ON st.stokno = l.stokno "
                            "WHERE l.idno = ?1 AND o.carino = ?2 ORDER BY l.sirano");
        lines.bindAll(idno, s.FCARINO);
        const CustomerTerms terms = customerTerms(db, s.FCARINO, s.FMusteriTipi);
        std::vector<qint32> named;
        qint64 n = 0;
        while (lines.step()) {
            const qint32 stokno = lines.int32(0);
            const double miktar = lines.real(1);
            if (miktar <= 0)
                continue;
            const std::vector<StockRow> rows = loadStock(db, {stokno}, terms);
            const bool gone = rows.empty() || rows.front().price.net <= 0;
            if (gone || rows.front().durum == 0) {
                if (std::find(named.begin(), named.end(), stokno) == named.end()) {
                    named.push_back(stokno);
                    skipped << lines.text(2) + u" - " + lines.text(3)
                                   + (gone ? QStringLiteral(" (satıştan kalktı)") : QStringLiteral(" (stokta yok)"));
                }
                continue;
            }
            putLine(db, s.FCARINO, rows.front(), std::min(miktar, maxQuantity), s.FSirano);
            ++n;
        }
        return n;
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
    const qint64 added = ctx.storage.write([&](Database &db) -> qint64 {
        hata.clear();
        if (s.FCARINO <= 0 || !customerExists(db, s.FCARINO)) {
            hata = u"Cari bulunamadı."_s;
            return 0;
        }
        const CustomerTerms terms = customerTerms(db, s.FCARINO, s.FMusteriTipi);
        std::vector<std::pair<StockRow, double>> ok;
        ok.reserve(std::size_t(lines.size()));
        for (int i = 0; i < lines.size(); ++i) {
            bool sayi = false;
            const qint32 stokno = lines[i].value(0).toInt(&sayi);
            const double miktar = parseQuantity(lines[i].value(1));
            std::vector<StockRow> rows;
            if (sayi && stokno > 0)
                rows = loadStock(db, {stokno}, terms);
            if (rows.empty() || rows.front().price.net <= 0) {
                hata = QString::number(i + 1) + u". satırdaki stok bulunamadı ya da satıştan kalktı."_s;
                return 0;
            }
            if (miktar <= 0) {
                hata = QString::number(i + 1) + u". satırın miktarı hatalı ("_s + rows.front().kod + u")."_s;
                return 0;
            }
            ok.emplace_back(std::move(rows.front()), miktar);
        }
        for (const auto &[row, miktar] : ok)
            putLine(db, s.FCARINO, row, miktar, s.FSirano);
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
