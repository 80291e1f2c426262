/*
 * Finds stock items and sends them with customer prices. searchStock turns a search text and
 * filters into a list of stock numbers through barcode, code-key, code-prefix and name-word
 * queries in turn. loadStock and stockAnswer read those numbers in one statement that keeps the
 * list's order, and every row's price comes from priceFor with the customer's terms.
 * findEquivalents finds items sharing an OEM or manufacturer code. The column order of the SELECT,
 * readRow, kStockColumnKinds, stockTableDefs, addStockRow and writePrice must agree throughout.
 */
#include "stocksearch.h"

#include "searchtext.h"
#include "database.h"
#include "sqltable.h"

#include <unordered_set>

namespace telmora::server {

namespace {

// 35 columns: 0-27 go to the answer table as read (10 is 1 or 0 for whether a picture exists),
// then 28 list price, 29-32 the discount rates, 33 the campaign flag and 34 the campaign price.
// Queries that append customer or order columns find them from index 35.
#define TM_STOCK_COLUMNS \
    "SELECT s.stokno, s.durum, s.oem1, s.oem2, s.oem3, s.oem4, s.kod, s.adi, s.finishkod, s.ureticikodu, " \
    "s.resimno IS NOT NULL, s.barkodno, s.digeradi, s.dpkod, s.oemno, s.birim, s.marka, s.model, s.anagrup, s.altgrup, " \
    "s.departman, s.ozelkod, s.kalan, s.pkod, s.kdv, s.alinansiparis, s.verilensiparis, s.yeni, s.listefiyat, " \
    "s.isk1, s.isk2, s.isk3, s.isk4, s.kampanya, s.kampfiyat"
const char kStockSelect[] = TM_STOCK_COLUMNS " FROM stok s ";
constexpr int kStockColumnCount = 35;

// Filter conditions with their parameters at ?1..?7, ?9 and ?10 (empty = no filter); ?8 is the
// caller's, and the search queries number theirs from ?11.
const char kFilter[] = " AND (?1 = '' OR s.departman = ?1) AND (?2 = '' OR s.anagrup = ?2) AND (?3 = '' OR s.altgrup = ?3)"
                       " AND (?4 = 0 OR s.kampanya <> 0) AND (?5 = 0 OR s.yeni <> 0) AND (?6 = 0 OR s.durum = 1)"
                       " AND (?7 = 0 OR s.resimno IS NOT NULL) AND (?9 = '' OR s.marka = ?9) AND (?10 = '' OR s.model = ?10)";

void bindFilter(Statement &st, const StockFilter &f)
{
    st.bind(1, f.department).bind(2, f.mainGroup).bind(3, f.subGroup);
    st.bind(4, f.campaignOnly ? 1 : 0).bind(5, f.newOnly ? 1 : 0).bind(6, f.inStockOnly ? 1 : 0);
    st.bind(7, f.withPicture ? 1 : 0);
    st.bind(9, f.make).bind(10, f.model);
}

// Status order for equivalents: in stock first, out of stock last.
int statusRank(int durum)
{
    // Status 0 maps to 9 and sorts after every other status; the rest keep their value, so status
    // 1 comes first.
    return durum == 0 ? 9 : durum;
}

// Columns of kStockSelect: 0-27 in the order of the answer table's first 28 columns, then the price inputs.
constexpr int kFirstPriceColumn = 28;
constexpr int kVatColumn = 24;

PriceInput priceInput(Statement &st, const CustomerTerms &terms)
{
    PriceInput in;
    int c = kFirstPriceColumn;
    in.listPrice = st.real(c++);
    // One column per rate, starting at 29; with four rates the campaign flag lands on 33 and the
    // campaign price on 34.
    for (double &rate : in.rates)
        rate = st.real(c++);
    in.campaign = st.int64(c++) != 0;
    in.campaignPrice = st.real(c++);
    // The VAT rate sits among the first 28 columns, so it is read from its own index rather than
    // from the running counter.
    in.vatRate = st.real(kVatColumn);
    in.customerRate = terms.rate;
    in.customerGetsCampaigns = terms.campaigns;
    return in;
}

// The rows of the given stock numbers in the list's order, in one statement: one read of the
// database instead of a lookup (and a read transaction) per row.
Statement stockStatement(Database &db, const std::vector<qint32> &ids, const StockFilter &filter)
{
    const bool pg = db.isPostgreSql();
    QByteArray list;
    list.reserve(qsizetype(ids.size()) * 8 + 2);
    // SQLite gets a JSON array such as [12,40,7] for json_each, PostgreSQL an array literal
    // {12,40,7} for unnest.
    list += pg ? '{' : '[';
    for (qint32 id : ids) {
        // The opening bracket alone has size 1, so no comma is written before the first number.
        if (list.size() > 1)
            list += ',';
        list += QByteArray::number(id);
    }
    list += pg ? '}' : ']';
    const char *join = pg ? "JOIN unnest(CAST(?8 AS bigint[])) WITH ORDINALITY AS j(value, key) ON s.stokno = j.value"
                          : "JOIN json_each(?8) j ON s.stokno = j.value";
    // ORDER BY j.key keeps the list's order (the array index for json_each, the ordinality for
    // unnest). An id given twice yields its row twice; an unknown or filtered-out id yields none.
    Statement st(db, std::string(kStockSelect) + join + " WHERE 1=1" + kFilter + " ORDER BY j.key");
    bindFilter(st, filter);
    // ?8 is the one slot kFilter leaves free, and it takes the list as text.
    st.bind(8, list.constData());
    return st;
}

// Kind of the first 28 columns of kStockSelect as the answer table has them: int, double, text.
constexpr char kStockColumnKinds[] = "iittttttttiittttttttttdtdddi";
static_assert(sizeof(kStockColumnKinds) - 1 == kFirstPriceColumn);

StockRow readRow(Statement &st, const CustomerTerms &terms)
{
    StockRow r;
    int c = 0;
    // c counts up through the columns, so after column 27 it is 28, where priceInput starts.
    r.stokno = st.int32(c++);
    r.durum = st.int32(c++);
    r.oem1 = st.text(c++);
    r.oem2 = st.text(c++);
    r.oem3 = st.text(c++);
    r.oem4 = st.text(c++);
    r.kod = st.text(c++);
    r.adi = st.text(c++);
    r.finishkod = st.text(c++);
    r.ureticikodu = st.text(c++);
    r.resim = st.int32(c++);
    r.barkodno = st.int32(c++);
    r.digeradi = st.text(c++);
    r.dpkod = st.text(c++);
    r.oemno = st.text(c++);
    r.birim = st.text(c++);
    r.marka = st.text(c++);
    r.model = st.text(c++);
    r.anagrup = st.text(c++);
    r.altgrup = st.text(c++);
    r.departman = st.text(c++);
    r.ozelkod = st.text(c++);
    r.kalan = st.real(c++);
    r.pkod = st.text(c++);
    r.kdv = st.real(c++);
    r.alinan = st.real(c++);
    r.verilen = st.real(c++);
    r.yeni = st.int32(c++);
    const PriceInput in = priceInput(st, terms);
    for (int i = 0; i < 4; ++i)
        r.isk[i] = in.rates[i];
    r.price = priceFor(in);
    return r;
}

QString likeEscaped(const QString &word)
{
    QString out;
    for (QChar c : word) {
        // Escapes the LIKE wildcards and the backslash itself to match the query's ESCAPE clause,
        // then wraps the word in % for a substring match: a_b becomes %a\_b%.
        if (c == u'%' || c == u'_' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return u'%' + out + u'%';
}

QString ftsPhrase(const QString &word)
{
    QString w = word;
    // Quotes the word as one FTS phrase and doubles any quote inside it, so quotes or operators
    // typed in a search are matched literally: ab"c becomes "ab""c".
    w.replace(u'"', QStringLiteral("\"\""));
    return u'"' + w + u'"';
}

} // namespace

bool StockFilter::any() const
{
    return !department.isEmpty() || !mainGroup.isEmpty() || !subGroup.isEmpty() || campaignOnly || newOnly
           || inStockOnly || withPicture || !make.isEmpty() || !model.isEmpty();
}

CustomerTerms customerTerms(Database &db, qint32 carino, int customerType)
{
    CustomerTerms t;
    Statement st(db, "SELECT indirim, kampanya FROM cari WHERE carino = ?");
    st.bind(1, carino);
    if (st.step()) {
        t.rate = st.real(0);
        t.campaigns = st.int64(1) != 0;
    }
    // A type 4 customer never gets campaign prices, whatever the customer record says; an unknown
    // carino keeps the default terms.
    if (customerType == 4)
        t.campaigns = false;
    return t;
}

std::vector<qint32> searchStock(Database &db, const QString &text, const StockFilter &filter, int limit)
{
    std::vector<qint32> ids;
    std::unordered_set<qint32> seen;
    auto collect = [&](Statement &st) {
        // Stops at the limit and skips ids an earlier stage found, so the list fills in stage
        // order: barcode, exact code, code prefix, name words.
        while (int(ids.size()) < limit && st.step()) {
            const qint32 id = st.int32(0);
            if (seen.insert(id).second)
                ids.push_back(id);
        }
    };
    // With a filter every query joins the stock row and checks it, so the limit counts only rows
    // that pass; without one the queries stay on their own indexes.
    const bool filtered = filter.any();
    const std::string where = filtered ? kFilter : "";
    auto prepare = [&](const std::string &sql) {
        auto st = std::make_unique<Statement>(db, sql.c_str());
        if (filtered)
            bindFilter(*st, filter);
        return st;
    };

    // A search text is a few words; anything longer is cut, so a hostile text cannot build a huge query.
    QStringList words = searchWords(text.left(maxSearchText));
    if (words.size() > maxSearchWords)
        words.resize(maxSearchWords);
    // With no words and no filter nothing is searched; a filter alone returns the first limit
    // matching items by stock number.
    if (words.isEmpty()) {
        if (!filtered)
            return ids;
        auto st = prepare("SELECT s.stokno FROM stok s WHERE 1=1" + where + " ORDER BY s.stokno LIMIT ?11");
        st->bind(11, limit);
        collect(*st);
        return ids;
    }

    const std::string codes = filtered ? "stok_kod k JOIN stok s ON s.stokno = k.stokno" : "stok_kod k";
    const QString key = codeKey(text.left(maxSearchText));
    // A barcode: the whole text as digits.
    bool number = false;
    // Tried only when the key is 4 to 18 characters and parses as a positive integer; 18 digits
    // always fit in 64 bits.
    const qint64 barcode = key.size() >= 4 && key.size() <= 18 ? key.toLongLong(&number) : 0;
    if (number && barcode > 0) {
        auto st = prepare("SELECT s.stokno FROM stok s WHERE s.barkodno = ?11 AND s.barkodno <> 0" + where
                          + " ORDER BY s.stokno LIMIT ?12");
        st->bind(11, barcode).bind(12, limit);
        collect(*st);
    }
    // Codes: the whole text as one key (blanks and punctuation inside codes do not count).
    if (key.size() >= 2 && int(ids.size()) < limit) {
        // Joining stok is needed only when filtering, since kFilter tests columns of s.
        auto exact = prepare("SELECT k.stokno FROM " + codes + " WHERE k.anahtar = ?11" + where
                             + " ORDER BY k.stokno LIMIT ?12");
        exact->bind(11, key).bind(12, limit);
        collect(*exact);
        if (int(ids.size()) < limit) {
            // Strictly greater than the key leaves out the exact matches already collected;
            // results come in key order, then stock number.
            auto prefix = prepare("SELECT k.stokno FROM " + codes + " WHERE k.anahtar > ?11 AND k.anahtar < ?12" + where
                                  + " ORDER BY k.anahtar, k.stokno LIMIT ?13");
            prefix->bind(11, key).bind(12, prefixUpperBound(key)).bind(13, limit);
            collect(*prefix);
        }
    }

    // Name words: the trigram index answers words of three letters or more; shorter words are
    // checked as substrings of the matched rows.
    QStringList longWords, shortWords;
    for (const QString &w : words)
        (w.size() >= 3 ? longWords : shortWords).append(w);
    if (int(ids.size()) < limit) {
        std::string sql = "SELECT stok_ara.rowid FROM stok_ara";
        if (filtered)
            sql += " JOIN stok s ON s.stokno = stok_ara.rowid";
        // PostgreSQL's trigram index answers LIKE '%word%' itself, so every word is a LIKE there.
        const bool pg = db.isPostgreSql();
        if (pg) {
            // On PostgreSQL every word, long or short, becomes a LIKE condition.
            shortWords = longWords + shortWords;
            longWords.clear();
        }
        // Placeholders start after the filter's ?1..?10. Example on SQLite with words fren, ab,
        // disk: MATCH ?11, LIKE ?12 for ab, LIMIT ?13. On PostgreSQL the same words give LIKE
        // ?11..?13 and LIMIT ?14.
        int p = 10;
        sql += longWords.isEmpty() ? " WHERE 1=1" : " WHERE stok_ara MATCH ?" + std::to_string(++p);
        for (qsizetype i = 0; i < shortWords.size(); ++i)
            sql += " AND stok_ara.metin LIKE ?" + std::to_string(++p) + " ESCAPE '\\'";
        sql += where + " ORDER BY stok_ara.rowid LIMIT ?" + std::to_string(++p);
        auto st = prepare(sql);
        // Restarting at 10 makes the binds below follow the order in which the placeholders were
        // written.
        p = 10;
        if (!longWords.isEmpty()) {
            QStringList phrases;
            for (const QString &w : std::as_const(longWords))
                phrases << ftsPhrase(w);
            // Phrases joined by spaces are one FTS query in which every phrase must match.
            st->bind(++p, phrases.join(u' '));
        }
        for (const QString &w : std::as_const(shortWords))
            st->bind(++p, likeEscaped(w));
        st->bind(++p, limit);
        collect(*st);
    }
    return ids;
}

std::vector<Equivalent> findEquivalents(Database &db, qint32 stokno, const CustomerTerms &terms, int limit)
{
    std::vector<Equivalent> out;
    const std::vector<StockRow> self = loadStock(db, {stokno}, terms);
    // An unknown stock number has no codes to share, so the answer is empty.
    if (self.empty())
        return out;
    auto sharedCodes = [](const StockRow &r) {
        return QStringList{r.oem1, r.oem2, r.oem3, r.oem4, r.ureticikodu};
    };
    QStringList keys;
    for (const QString &c : sharedCodes(self.front())) {
        const QString k = codeKey(c);
        // Keys shorter than two characters and repeats are dropped, so each key is queried once.
        if (k.size() >= 2 && !keys.contains(k))
            keys << k;
    }
    // Candidates by the code index; each is kept only when one of its own OEM numbers or its
    // manufacturer code has the key (the index also holds stock codes).
    std::vector<qint32> ids;
    std::unordered_set<qint32> seen{stokno};
    Statement st(db, "SELECT stokno FROM stok_kod WHERE anahtar = ? ORDER BY stokno LIMIT ?");
    for (const QString &k : std::as_const(keys)) {
        st.reset();
        // One more than the limit leaves room for the item itself, which the index may return but
        // seen skips. reset also clears bindings, so both parameters are bound again for each key.
        st.bind(1, k).bind(2, limit + 1);
        while (st.step())
            if (seen.insert(st.int32(0)).second)
                ids.push_back(st.int32(0));
    }
    for (StockRow &r : loadStock(db, ids, terms)) {
        for (const QString &c : sharedCodes(r)) {
            // The first of the candidate's own codes whose key matches is kept as written (checked
            // oem1 to oem4, then the manufacturer code); a candidate found only through its stock
            // code is dropped.
            if (keys.contains(codeKey(c))) {
                out.push_back({std::move(r), c});
                break;
            }
        }
    }
    // In-stock first by status rank, then cheapest net price; the stable sort keeps candidate
    // order (key, then stock number) on ties.
    std::stable_sort(out.begin(), out.end(), [](const Equivalent &a, const Equivalent &b) {
        const int ra = statusRank(a.row.durum), rb = statusRank(b.row.durum);
        if (ra != rb)
            return ra < rb;
        return a.row.price.net < b.row.price.net;
    });
    if (int(out.size()) > limit)
        out.resize(std::size_t(limit));
    return out;
}

std::vector<StockRow> loadStock(Database &db, const std::vector<qint32> &ids, const CustomerTerms &terms,
                                const StockFilter &filter)
{
    std::vector<StockRow> rows;
    // An empty list returns without building or running a query.
    if (ids.empty())
        return rows;
    rows.reserve(ids.size());
    Statement st = stockStatement(db, ids, filter);
    while (st.step())
        rows.push_back(readRow(st, terms));
    return rows;
}

std::optional<CustomerStock> loadCustomerStock(Database &db, qint32 carino, int customerType, const std::vector<qint32> &ids)
{
    const bool pg = db.isPostgreSql();
    // The same list format as stockStatement.
    QByteArray list = pg ? "{" : "[";
    for (qint32 id : ids) {
        if (list.size() > 1)
            list += ',';
        list += QByteArray::number(id);
    }
    list += pg ? '}' : ']';
    // The customer's row always comes (with empty stock columns when no stock matched), so one
    // statement tells an unknown customer from unknown stocks.
    static const std::string pgSql = TM_STOCK_COLUMNS ", c.indirim, c.kampanya FROM cari c LEFT JOIN (stok s JOIN "
                                     "unnest(CAST(?2 AS bigint[])) WITH ORDINALITY AS j(value, key) ON s.stokno = j.value) "
                                     "ON true WHERE c.carino = ?1 ORDER BY j.key";
    static const std::string sqliteSql = TM_STOCK_COLUMNS ", c.indirim, c.kampanya FROM cari c LEFT JOIN (stok s JOIN "
                                         "json_each(?2) j ON s.stokno = j.value) ON 1 WHERE c.carino = ?1 ORDER BY j.key";
    Statement st(db, pg ? pgSql : sqliteSql);
    st.bind(1, carino);
    st.bind(2, list.constData());
    // The LEFT JOIN always yields the customer's row, so nothing comes back only for an unknown
    // customer; an empty or unknown id list gives one row with NULL stock columns and so no rows.
    if (!st.step())
        return std::nullopt;
    CustomerStock out;
    out.terms.rate = st.real(kStockColumnCount);
    // The same campaign rule as customerTerms: never for type 4.
    out.terms.campaigns = customerType != 4 && st.int64(kStockColumnCount + 1) != 0;
    do {
        // NULL stock number is the customer-only row produced when no stock matched.
        if (!st.isNull(0))
            out.rows.push_back(readRow(st, out.terms));
    } while (st.step());
    return out;
}

std::optional<CustomerOrderStock> loadOrderStock(Database &db, qint32 carino, int customerType, qint32 idno)
{
    Statement st(db, TM_STOCK_COLUMNS ", c.indirim, c.kampanya, l.stokno, l.miktar FROM cari c LEFT JOIN "
                     "(siparissatir l JOIN siparis o ON o.idno = l.idno LEFT JOIN stok s ON s.stokno = l.stokno) "
                     "ON l.idno = ?2 AND o.carino = c.carino WHERE c.carino = ?1 ORDER BY l.sirano");
    st.bind(1, carino);
    st.bind(2, idno);
    if (!st.step())
        return std::nullopt;
    CustomerOrderStock out;
    out.terms.rate = st.real(kStockColumnCount);
    out.terms.campaigns = customerType != 4 && st.int64(kStockColumnCount + 1) != 0;
    do {
        // No line matched: this is the customer-only row and adds no line.
        if (st.isNull(kStockColumnCount + 2))
            continue;
        OrderedStock line;
        line.stokno = st.int32(kStockColumnCount + 2);
        line.miktar = st.real(kStockColumnCount + 3);
        // A line whose stock item no longer exists is kept with its stock number and quantity and
        // a default row.
        if (!st.isNull(0))
            line.row = readRow(st, out.terms);
        out.lines.push_back(std::move(line));
    } while (st.step());
    return out;
}

std::vector<StockRow> loadStockWhere(Database &db, const char *where, const CustomerTerms &terms, int limit)
{
    std::vector<StockRow> rows;
    // The limit is parameter 1, so the where fragment must carry no parameters of its own.
    Statement st(db, (std::string(kStockSelect) + "WHERE " + where + " ORDER BY s.stokno LIMIT ?").c_str());
    st.bind(1, limit);
    while (st.step())
        rows.push_back(readRow(st, terms));
    return rows;
}

namespace {

const QList<FieldDef> &stockTableDefs()
{
    // 41 columns: the 28 stock columns, then 13 price columns in the order writePrice writes them.
    // Built once and shared by every call.
    static const QList<FieldDef> defs = fieldDefs({
        {"STOK_STOKNO", FieldType::Int32}, {"DURUM", FieldType::Int32},     {"OEM1", FieldType::Text, 50},
        {"OEM2", FieldType::Text, 50},     {"OEM3", FieldType::Text, 50},   {"OEM4", FieldType::Text, 50},
        {"BARKOD", FieldType::Text, 50},   {"ADI", FieldType::Text, 150},   {"FINISHKOD", FieldType::Text, 50},
        {"URETICIKODU", FieldType::Text, 50}, {"RESIM", FieldType::Int32},  {"BARKOD_BARKODNO", FieldType::Int32},
        {"DIGERADI", FieldType::Text, 150}, {"DPKOD", FieldType::Text, 50}, {"OEMNO", FieldType::Text, 50},
        {"BIRIM", FieldType::Text, 20},    {"MARKA", FieldType::Text, 50},  {"MODEL", FieldType::Text, 100},
        {"ANAGRUP", FieldType::Text, 50},  {"ALTGRUP", FieldType::Text, 50}, {"DEPARTMAN", FieldType::Text, 50},
        {"OZELKOD", FieldType::Text, 50},  {"KALAN", FieldType::Float},     {"PKOD", FieldType::Text, 20},
        {"KDV", FieldType::Float},         {"ALINANSIPARIS", FieldType::Float}, {"VERILENSIPARIS", FieldType::Float},
        {"Y", FieldType::Int32},           {"LISTEFIYAT1", FieldType::Float}, {"KAMPFIYAT", FieldType::Float},
        {"FIYAT", FieldType::Float},       {"ESKIFIYAT", FieldType::Float}, {"K", FieldType::Int32},
        {"INDIRIM", FieldType::Float},     {"INDIRIMYAZI", FieldType::Text, 40}, {"IND1", FieldType::Float},
        {"IND2", FieldType::Float},        {"IND3", FieldType::Float},      {"IND4", FieldType::Float},
        {"NETFIYAT", FieldType::Float},    {"KDVDAHIL", FieldType::Float},
    });
    return defs;
}

// The answer table's price columns (after the first 28).
void writePrice(remote::TableWriter &w, const Price &p)
{
    w.addDouble(p.listPrice);
    w.addDouble(p.campaignPrice);
    w.addDouble(p.fiyat);
    // ESKIFIYAT carries the list price again.
    w.addDouble(p.listPrice);
    w.addInt(p.k);
    w.addDouble(p.totalRate);
    w.addText(p.discountText);
    for (double rate : p.rates)
        w.addDouble(rate);
    w.addDouble(p.net);
    w.addDouble(p.vatIncluded);
}

void addStockRow(remote::TableWriter &w, const StockRow &r)
{
    w.addInt(r.stokno);
    w.addInt(r.durum);
    w.addText(r.oem1);
    w.addText(r.oem2);
    w.addText(r.oem3);
    w.addText(r.oem4);
    w.addText(r.kod);
    w.addText(r.adi);
    w.addText(r.finishkod);
    w.addText(r.ureticikodu);
    w.addInt(r.resim);
    w.addInt(r.barkodno);
    w.addText(r.digeradi);
    w.addText(r.dpkod);
    w.addText(r.oemno);
    w.addText(r.birim);
    w.addText(r.marka);
    w.addText(r.model);
    w.addText(r.anagrup);
    w.addText(r.altgrup);
    w.addText(r.departman);
    w.addText(r.ozelkod);
    w.addDouble(r.kalan);
    w.addText(r.pkod);
    w.addDouble(r.kdv);
    w.addDouble(r.alinan);
    w.addDouble(r.verilen);
    w.addInt(r.yeni);
    writePrice(w, r.price);
}

} // namespace

remote::RawJson stockTable(const std::vector<StockRow> &rows)
{
    remote::TableWriter w(stockTableDefs(), qsizetype(rows.size()) * 600 + 4096);
    for (const StockRow &r : rows)
        addStockRow(w, r);
    return remote::RawJson{w.finish()};
}

remote::RawJson equivalentsTable(const std::vector<Equivalent> &rows)
{
    static const QList<FieldDef> defs = [] {
        QList<FieldDef> d = stockTableDefs();
        // ORTAKKOD comes after all stock columns and holds the shared code as written in the
        // equivalent's own field.
        d << fieldDefs({{"ORTAKKOD", FieldType::Text, 50}});
        return d;
    }();
    remote::TableWriter w(defs, qsizetype(rows.size()) * 650 + 4096);
    for (const Equivalent &e : rows) {
        addStockRow(w, e.row);
        w.addText(e.sharedCode);
    }
    return remote::RawJson{w.finish()};
}

remote::RawJson stockAnswer(Database &db, const std::vector<qint32> &ids, const CustomerTerms &terms,
                            const StockFilter &filter)
{
    remote::TableWriter w(stockTableDefs(), qsizetype(ids.size()) * 600 + 4096);
    // An empty list still gives a table with its columns and no rows.
    if (ids.empty())
        return remote::RawJson{w.finish()};
    Statement st = stockStatement(db, ids, filter);
    while (st.step()) {
        // The first 28 columns go out as they are read: text as SQLite's UTF-8, no copies.
        for (int c = 0; c < kFirstPriceColumn; ++c) {
            // Writes the same first 28 columns in the same order as addStockRow without building a
            // StockRow; the kinds string must change together with the SELECT.
            switch (kStockColumnKinds[c]) {
            case 'i': w.addInt(st.int32(c)); break;
            case 'd': w.addDouble(st.real(c)); break;
            default: w.addTextUtf8(st.textUtf8(c)); break;
            }
        }
        // Prices go through the same priceInput and priceFor path as readRow.
        writePrice(w, priceFor(priceInput(st, terms)));
    }
    return remote::RawJson{w.finish()};
}

TMobilStok toMobilStok(const StockRow &r)
{
    TMobilStok m;
    m.FStokNo = r.stokno;
    m.FResimVar = r.resim;
    m.FYeni = r.yeni;
    m.FDepartman = r.departman;
    m.FVerilenSiparis = r.verilen;
    m.FAltGrup = r.altgrup;
    m.FDurum = r.durum;
    m.FBirim = r.birim;
    m.FKDV = r.kdv;
    m.FAlinanSiparis = r.alinan;
    m.FAnaGrup = r.anagrup;
    m.FKod = r.kod;
    m.FListeFiyati = r.price.listPrice;
    m.FNetFiyat = r.price.net;
    m.FIsk1 = r.price.rates[0];
    m.FIsk2 = r.price.rates[1];
    m.FIsk3 = r.price.rates[2];
    m.FIsk4 = r.price.rates[3];
    m.FKDVliFiyat = r.price.vatIncluded;
    m.FOzelKod = r.ozelkod;
    // k from the price calculation fills the campaign field.
    m.FKampnayali = r.price.k;
    // The barcode field gets the stock code kod, as the BARKOD column of the answer table does.
    m.FBarkod = r.kod;
    m.FIndirimOran = r.price.totalRate;
    m.FKalan = r.kalan;
    m.FUreticiKod = r.ureticikodu;
    m.FKampanyaliFiyat = r.price.campaignPrice;
    m.FOemNo = r.oemno;
    m.FBarkodNo = r.barkodno;
    m.FPKod = r.pkod;
    m.FDpKod = r.dpkod;
    m.FAdi = r.adi;
    m.FFiyat = r.price.fiyat;
    return m;
}

} // namespace telmora::server
