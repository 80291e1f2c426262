// Catalogue methods: stock search and its variants, new and campaign items, pictures, groups.

#include "schema.h"
#include "sessions.h"
#include "searchtext.h"
#include "servercall.h"
#include "sqltable.h"
#include "stocksearch.h"
#include "storage.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>

namespace telmora::server::methods {

namespace {

// Gets the pricing terms for the session's customer by passing both its customer number and its
// customer type to customerTerms, so the same stock is priced per customer and type.
CustomerTerms termsOf(Database &db, const TSonucBilgisi &s)
{
    return customerTerms(db, s.FCARINO, s.FMusteriTipi);
}

remote::RawJson search(ServerContext &ctx, const QString &text, const TSonucBilgisi &s, const StockFilter &filter = {})
{
    // Runs searchStock to get the matching stock numbers, then hands them to stockAnswer with the
    // caller's terms. The filter goes to both calls. Callers that pass no filter get a
    // default-constructed StockFilter.
    Database &db = ctx.storage.readDb();
    return stockAnswer(db, searchStock(db, text, filter), termsOf(db, s), filter);
}

QByteArray pictureOf(Database &db, qint32 stokno)
{
    // The inner join means a stock with no resim row gives no result, exactly like a stock number
    // that does not exist.
    Statement st(db, "SELECT r.jpeg FROM stok s JOIN resim r ON r.resimno = s.resimno WHERE s.stokno = ?");
    st.bind(1, stokno);
    // Both cases, no picture and no such stock, come back as an empty byte array rather than an
    // error.
    return st.step() ? st.blob(0) : QByteArray();
}

QByteArray smallPicture(const QByteArray &jpeg)
{
    QImage img;
    // Empty input, and bytes that are not a readable JPEG, both give an empty result.
    if (jpeg.isEmpty() || !img.loadFromData(jpeg, "JPEG"))
        return {};
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // Fits the picture inside 160×120 and keeps its proportions. For example, 800×600 becomes
    // 160×120 and 800×400 becomes 160×80. Smaller pictures are scaled up, so 80×60 also becomes
    // 160×120. The result is saved as JPEG at quality 75.
    img.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&buf, "JPEG", 75);
    return out;
}

QString hexText(const QByteArray &bytes)
{
    // Each byte becomes two upper-case hex digits, so the bytes 0x0a 0xb1 become "0AB1" and the
    // text is twice the byte count.
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// A page of search results as mobile records: `from` rows skipped, at most `count` given.
TMobilStoklar mobilePage(ServerContext &ctx, const QString &text, const TSonucBilgisi &s, int from, int count,
                         int *total = nullptr)
{
    // The search runs with no filter, and the whole id list is built before any paging is applied.
    Database &db = ctx.storage.readDb();
    const std::vector<qint32> ids = searchStock(db, text, {});
    // The total is set before the range checks, so the caller still learns how many matches there
    // are even when the page comes back empty.
    if (total)
        *total = int(ids.size());
    TMobilStoklar list;
    // A negative start, a count of zero or less, or a start at or past the end all give an empty
    // list.
    if (from < 0 || count <= 0 || from >= int(ids.size()))
        return list;
    // The end of the page is clamped to the list size, and the sum is done in qsizetype so a large
    // `from + count` cannot overflow int. For example, 25 ids with from 20 and count 10 give ids
    // 20 to 24, five rows.
    const std::vector<qint32> page(ids.begin() + from, ids.begin() + std::min<qsizetype>(ids.size(), qsizetype(from) + count));
    // Only the page's ids are loaded and priced for the session's customer, then each row is
    // converted to a mobile record.
    for (const StockRow &r : loadStock(db, page, termsOf(db, s)))
        list.items().push_back(toMobilStok(r));
    return list;
}

QString textList(Database &db, const char *sql, const QString &arg = {})
{
    Statement st(db, sql);
    // A null `arg` means the SQL has no parameter, so nothing is bound. An empty but non-null
    // string is still bound as parameter 1.
    if (!arg.isNull())
        st.bind(1, arg);
    QStringList out;
    while (st.step())
        out << st.text(0);
    // The values are joined by newlines. A query with no rows gives an empty string.
    return out.join(u'\n');
}

} // namespace

void StokAra(ServerContext &ctx, Call<Method::StokAra> &call)
{
    bool ok = false;
    const QString carinoText = call.text("carino").trimmed();
    // A blank carino means customer 0. Text that does not parse as an integer is refused below.
    const qint32 carino = carinoText.isEmpty() ? 0 : carinoText.toInt(&ok);
    if (!carinoText.isEmpty() && !ok)
        call.refuse("carino", QStringLiteral("must be a customer number"));
    TSonucBilgisi s;
    s.FCARINO = carino;
    // `satici` claims the customer type; a dealer's token gets dealer prices whatever it claims.
    s.FMusteriTipi = call.int32("satici") == 4 || ctx.account->customerType == 4 ? 4 : 3;
    call.setResult(search(ctx, call.text("kod"), s));
}

// Like the six one-line variants after it, this reads the search text from "kod" and the customer
// from session "bilgi", and searches with no filter.
void StokAraZentil(ServerContext &ctx, Call<Method::StokAraZentil> &call) { call.setResult(search(ctx, call.text("kod"), call.session("bilgi"))); }
void StokAraGetir(ServerContext &ctx, Call<Method::StokAraGetir> &call) { call.setResult(search(ctx, call.text("kod"), call.session("bilgi"))); }
void StokAraVexaro2(ServerContext &ctx, Call<Method::StokAraVexaro2> &call) { call.setResult(search(ctx, call.text("kod"), call.session("bilgi"))); }
void Lumidar(ServerContext &ctx, Call<Method::Lumidar> &call) { call.setResult(search(ctx, call.text("kod"), call.session("bilgi"))); }
void StokAraQuorin(ServerContext &ctx, Call<Method::StokAraQuorin> &call) { call.setResult(search(ctx, call.text("kod"), call.session("bilgi"))); }
void StokAraVexaro(ServerContext &ctx, Call<Method::StokAraVexaro> &call) { call.setResult(search(ctx, call.text("kod"), call.session("bilgi"))); }
void BrindelStokAraGetir(ServerContext &ctx, Call<Method::BrindelStokAraGetir> &call) { call.setResult(search(ctx, call.text("kod"), call.session("bilgi"))); }

void StokAraGetirQZV(ServerContext &ctx, Call<Method::StokAraGetirQZV> &call)
{
    StockFilter f;
    // Each text filter is trimmed before use, so arguments that are only whitespace end up empty.
    f.department = call.text("_deparman").trimmed();
    f.mainGroup = call.text("_anagrup").trimmed();
    f.subGroup = call.text("_altgrup").trimmed();
    f.campaignOnly = call.flag("_kampanya");
    f.newOnly = call.flag("_yeni");
    f.inStockOnly = call.flag("_var");
    f.withPicture = call.flag("_resim");
    call.setResult(search(ctx, call.text("kod"), call.session("bilgi"), f));
}

void StokAraArac(ServerContext &ctx, Call<Method::StokAraArac> &call)
{
    StockFilter f;
    // Make and model narrow the same stock search that the other variants use.
    f.make = call.text("marka").trimmed();
    f.model = call.text("model").trimmed();
    call.setResult(search(ctx, call.text("kod"), call.session("bilgi"), f));
}

void MuadilleriVer(ServerContext &ctx, Call<Method::MuadilleriVer> &call)
{
    Database &db = ctx.storage.readDb();
    // Finds the equivalents of stock `stokno` and prices them for the session's customer.
    call.setResult(equivalentsTable(findEquivalents(db, call.int32("stokno"), termsOf(db, call.session("bilgi")))));
}

void AracModelleriVer(ServerContext &ctx, Call<Method::AracModelleriVer> &call)
{
    call.session("bilgi");
    // Counts stocks per make and model pair. Stocks with an empty make are left out, and rows are
    // sorted by make and then model.
    call.setResult(queryTable(ctx.storage.readDb(),
                              {{"MARKA", FieldType::Text, 50}, {"MODEL", FieldType::Text, 100}, {"ADET", FieldType::Int32}},
                              "SELECT marka, model, COUNT(*) FROM stok WHERE marka <> '' "
                              "GROUP BY marka, model ORDER BY marka, model"));
}

static remote::RawJson newItems(ServerContext &ctx, qint32 carino)
{
    Database &db = ctx.storage.readDb();
    // Lists stocks flagged as new, priced by the customer-number-only form of customerTerms, with
    // at most maxSearchRows rows.
    return stockTable(loadStockWhere(db, "s.yeni <> 0", customerTerms(db, carino), maxSearchRows));
}

// All four "new items" methods behave the same and read only "carino".
void YenilerVer(ServerContext &ctx, Call<Method::YenilerVer> &call) { call.setResult(newItems(ctx, call.int32("carino"))); }
void QuorinYenilerVer(ServerContext &ctx, Call<Method::QuorinYenilerVer> &call) { call.setResult(newItems(ctx, call.int32("carino"))); }
void YenilerVerMobile(ServerContext &ctx, Call<Method::YenilerVerMobile> &call) { call.setResult(newItems(ctx, call.int32("carino"))); }
void YenilerVer2(ServerContext &ctx, Call<Method::YenilerVer2> &call) { call.setResult(newItems(ctx, call.int32("carino"))); }

// `satici` claims the customer type; a dealer's token counts as type 4 whatever it claims.
static qint32 claimedType(const ServerContext &ctx, qint32 satici)
{
    // For example, a non-dealer sending satici 3 keeps type 3, while a dealer account sending
    // satici 3 gets type 4.
    return ctx.account->customerType == 4 ? 4 : satici;
}

// `satici` carries the customer type: type 4 accounts get no campaign prices, so no campaign list.
static remote::RawJson campaignItems(ServerContext &ctx, qint32 carino, qint32 customerType)
{
    Database &db = ctx.storage.readDb();
    const CustomerTerms terms = customerTerms(db, carino, customerType);
    // When the terms allow no campaigns, an empty stock table is returned instead of querying.
    if (!terms.campaigns)
        return stockTable({});
    // Only stocks marked as campaign items that also have a positive campaign price are listed.
    return stockTable(loadStockWhere(db, "s.kampanya <> 0 AND s.kampfiyat > 0", terms, maxSearchRows));
}

// The customer number is read from the parameter named "cario". All four campaign methods behave
// the same.
void KampanyaliVer(ServerContext &ctx, Call<Method::KampanyaliVer> &call) { call.setResult(campaignItems(ctx, call.int32("cario"), claimedType(ctx, call.int32("satici")))); }
void KampanyaliVer2(ServerContext &ctx, Call<Method::KampanyaliVer2> &call) { call.setResult(campaignItems(ctx, call.int32("cario"), claimedType(ctx, call.int32("satici")))); }
void QuorinKampanyaliVer(ServerContext &ctx, Call<Method::QuorinKampanyaliVer> &call) { call.setResult(campaignItems(ctx, call.int32("cario"), claimedType(ctx, call.int32("satici")))); }
void KampanyaliVermMobil(ServerContext &ctx, Call<Method::KampanyaliVermMobil> &call) { call.setResult(campaignItems(ctx, call.int32("cario"), claimedType(ctx, call.int32("satici")))); }

void ResimVer5(ServerContext &ctx, Call<Method::ResimVer5> &call)
{
    const QByteArray jpeg = pictureOf(ctx.storage.readDb(), call.int32("stokno"));
    // The "boy" output is the byte count, which is 0 when there is no picture.
    call.setOut("boy", qint64(jpeg.size()));
    call.setResult(jpeg);
}

void ResimVer6(ServerContext &ctx, Call<Method::ResimVer6> &call)
{
    const QByteArray jpeg = pictureOf(ctx.storage.readDb(), call.int32("stokno"));
    QJsonArray bytes;
    for (char c : jpeg)
        bytes.append(int(uchar(c)));
    call.setOut("boy", qint64(jpeg.size()));
    call.setResult(bytes);
}

void BuyukResimVer(ServerContext &ctx, Call<Method::BuyukResimVer> &call)
{
    const QByteArray jpeg = pictureOf(ctx.storage.readDb(), call.int32("stokno"));
    call.setOut("boy", qint64(jpeg.size()));
    // "boy" counts picture bytes, so the hex text is twice as long as "boy".
    call.setResult(hexText(jpeg));
}

void KucukResimVer(ServerContext &ctx, Call<Method::KucukResimVer> &call)
{
    // This variant sets no size output. A missing or unreadable picture gives an empty string.
    call.setResult(hexText(smallPicture(pictureOf(ctx.storage.readDb(), call.int32("stokno")))));
}

// The picture over plain HTTP is the web side's job; the call only checks the stock exists.
void HttpResimVer(ServerContext &ctx, Call<Method::HttpResimVer> &call)
{
    Statement st(ctx.storage.readDb(), "SELECT 1 FROM stok WHERE stokno = ?");
    st.bind(1, call.int32("stokno"));
    // The refusal is the only effect here; a stock that exists produces no result at all.
    if (!st.step())
        call.refuse("stokno", QStringLiteral("names no stock"));
}

void MobilStokara(ServerContext &ctx, Call<Method::MobilStokara> &call)
{
    const int from = call.int32("neresi");
    const int count = call.int32("nekadar");
    // The count is capped at maxSearchRows. The start is passed as given, so a negative start
    // yields an empty page from mobilePage.
    auto list = std::make_unique<TMobilStoklar>(mobilePage(ctx, call.text("kod"), call.session("bilgi"), from, std::min(count, maxSearchRows)));
    call.setResult(remote::RecordPtr(std::move(list)));
}

void MobilStokaraAdimli(ServerContext &ctx, Call<Method::MobilStokaraAdimli> &call)
{
    // neresi / nekadar narrow the search window; ilk / Adet page inside it.
    const int from = int(std::min<qint64>(qint64(std::max(0, call.int32("neresi"))) + std::max(0, call.int32("ilk")), INT32_MAX));
    // nekadar is clamped to the range 0 to maxSearchRows, and Adet can lower it further. A
    // negative Adet gives a negative count, which mobilePage answers with an empty page.
    const int count = std::min(call.int32("Adet"), std::min(std::max(0, call.int32("nekadar")), maxSearchRows));
    int total = 0;
    auto list = std::make_unique<TMobilStoklar>(mobilePage(ctx, call.text("kod"), call.session("bilgi"), from, count, &total));
    // "kalan" says whether matches remain after this page. For example, total 130 with start 120
    // and 10 rows gives 130 < 130, so false.
    call.setOut("kalan", from + int(list->items().size()) < total);
    call.setOut("toplam", qint64(total));
    call.setResult(remote::RecordPtr(std::move(list)));
}

void MobilStokNoAra(ServerContext &ctx, Call<Method::MobilStokNoAra> &call)
{
    Database &db = ctx.storage.readDb();
    const std::vector<StockRow> rows = loadStock(db, {call.int32("stokno")}, termsOf(db, call.session("bilgi")));
    // An unknown stock number gives a null result rather than an empty record.
    if (rows.empty())
        call.setResult(std::monostate{});
    else
        call.setResult(remote::RecordPtr(std::make_unique<TMobilStok>(toMobilStok(rows.front()))));
}

void MobilStokaraGeri(ServerContext &ctx, Call<Method::MobilStokaraGeri> &call)
{
    // The callback is told nothing during the call; the answer carries the found count.
    const TMobilStoklar page = mobilePage(ctx, call.text("kod"), call.session("bilgi"), std::max(0, call.int32("neresi")),
                                          std::min(std::max(0, call.int32("nekadar")), maxSearchRows));
    // The result is the number of rows on this page, not the total number of matches.
    call.setResult(qint64(page.items().size()));
}

void DepartmanlariGetir(ServerContext &ctx, Call<Method::DepartmanlariGetir> &call)
{
    // Counts stocks per department. The empty department is listed like any other value.
    call.setResult(queryTable(ctx.storage.readDb(), {{"DEPARTMAN", FieldType::Text, 50}, {"ADET", FieldType::Int32}},
                              "SELECT departman, COUNT(*) FROM stok GROUP BY departman ORDER BY departman"));
}

void DepartmanlariVer(ServerContext &ctx, Call<Method::DepartmanlariVer> &call)
{
    call.setResult(textList(ctx.storage.readDb(), "SELECT DISTINCT departman FROM stok ORDER BY departman"));
}

void AnaGrupVer(ServerContext &ctx, Call<Method::AnaGrupVer> &call)
{
    call.setResult(textList(ctx.storage.readDb(), "SELECT DISTINCT anagrup FROM stok ORDER BY anagrup"));
}

void AltGrupVer(ServerContext &ctx, Call<Method::AltGrupVer> &call)
{
    // The sub-group list is limited to the main group given in "anagrup".
    call.setResult(textList(ctx.storage.readDb(), "SELECT DISTINCT altgrup FROM stok WHERE anagrup = ? ORDER BY altgrup",
                            call.text("anagrup")));
}

void QuorindeAra(ServerContext &ctx, Call<Method::QuorindeAra> &call)
{
    TSonucBilgisi s; // no customer: list prices
    call.setResult(search(ctx, call.text("s"), s));
}

void AramaGonderAl(ServerContext &ctx, Call<Method::AramaGonderAl> &call)
{
    const TSonucBilgisi &s = call.session("b");
    // The search text is cut to 200 characters before it is logged.
    const QString text = call.text("kod").left(200);
    const qint32 count = call.int32("Adet");
    // Writes one search-log row with today's day number, the session user's FSirano, the text and
    // "Adet". The call sets no result.
    ctx.storage.writeOne([&](Database &db) {
        Statement st(db, "INSERT INTO arama_log (tarih, kullanici, kod, adet) VALUES (?, ?, ?, ?)");
        st.bindAll(dayNumberNow(), s.FSirano, text, count);
        st.run();
    });
}

} // namespace telmora::server::methods
