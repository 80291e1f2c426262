// Demo salespeople, customers, accounts, delivery and cargo choices, and the account history:
// previous orders with partial deliveries, invoices, collections and virtual-POS receipts.

#include "demodata.h"
#include "passwords.h"
#include "pricing.h"
#include "schema.h"
#include "database.h"

#include <cmath>
#include <future>
#include <vector>

namespace telmora::server {

namespace {

// city and district are stored as il and ilce, and area begins every phone number made for a
// customer there.
struct City {
    const char *city;
    const char *district;
    const char *area;
};

// Customer n takes entry n % 16, so customer 16 gets the first entry and customer 1 the second.
const City kCities[] = {
    {"İSTANBUL", "BAĞCILAR", "0212"}, {"İSTANBUL", "ÜMRANİYE", "0216"}, {"ANKARA", "YENİMAHALLE", "0312"},
    {"İZMİR", "BORNOVA", "0232"},     {"BURSA", "OSMANGAZİ", "0224"},   {"KONYA", "KARATAY", "0332"},
    {"ADANA", "SEYHAN", "0322"},      {"GAZİANTEP", "ŞAHİNBEY", "0342"}, {"KAYSERİ", "MELİKGAZİ", "0352"},
    {"ESKİŞEHİR", "ODUNPAZARI", "0222"}, {"SAMSUN", "İLKADIM", "0362"}, {"TRABZON", "ORTAHİSAR", "0462"},
    {"DİYARBAKIR", "BAĞLAR", "0412"}, {"ANTALYA", "MURATPAŞA", "0242"}, {"MERSİN", "AKDENİZ", "0324"},
    {"KOCAELİ", "İZMİT", "0262"},
};

// Company names index this by (n * 7) % 28 and card holders by carino % 28; first names are picked
// at random.
const char *const kSurnames[] = {"YILDIRIM", "ÖZTÜRK", "AYDIN", "ÖZDEMİR", "ARSLAN", "DOĞAN", "KILIÇ", "ASLAN",
                                 "ÇETİN", "KARA", "KOÇ", "KURT", "ÖZKAN", "ŞİMŞEK", "POLAT", "ÖZCAN",
                                 "KORKMAZ", "ÇAKIR", "ERDOĞAN", "YAVUZ", "CAN", "ACAR", "ŞAHİN", "GÜNEŞ",
                                 "TEKİN", "AKTAŞ", "BULUT", "KESKİN"};
const char *const kFirstNames[] = {"MEHMET", "AHMET", "MUSTAFA", "ALİ", "HÜSEYİN", "HASAN", "İBRAHİM", "İSMAİL",
                                   "OSMAN", "YUSUF", "FATMA", "AYŞE", "EMİNE", "HATİCE", "ZEYNEP", "ELİF"};
// Chosen by n % 6 to finish the company name after its surname.
const char *const kSuffixes[] = {"OTO YEDEK PARÇA LTD. ŞTİ.", "OTOMOTİV SAN. VE TİC. A.Ş.", "OTO SANAYİ TİC. LTD. ŞTİ.",
                                 "YEDEK PARÇA PAZARLAMA", "OTOMOTİV İTHALAT İHRACAT LTD. ŞTİ.", "KARDEŞLER OTO"};
const char *const kTaxOffices[] = {"İKİTELLİ", "MERTER", "OSTİM", "KARŞIYAKA", "NİLÜFER", "SELÇUK", "SEYHAN", "ŞAHİNBEY"};

struct Salesperson {
    const char *name;
    const char *phone;
    const char *mail;
};
// Rows get saticino 1 to 4 in this order. Customers and history both derive (n - 1) % 4 + 1 from
// this array's size, so customer 5 goes back to salesperson 1.
const Salesperson kSalespeople[] = {
    {"AHMET YILMAZ", "0532 411 22 33", "ahmet.yilmaz@telmora.com.tr"},
    {"MEHMET KAYA", "0533 522 33 44", "mehmet.kaya@telmora.com.tr"},
    {"AYŞE DEMİR", "0535 633 44 55", "ayse.demir@telmora.com.tr"},
    {"MUSTAFA ÇELİK", "0542 744 55 66", "mustafa.celik@telmora.com.tr"},
};

// Both fill functions loop carino from 1 to this count, so history is made only for the customers
// inserted here.
constexpr int kCustomerCount = 56;

// The ranges give groups of three, two and two digits after the area, e.g. "0312 455 27 83".
QString phone(DemoRandom &rnd, const char *area)
{
    return QString::fromLatin1(area) + u' ' + QString::number(rnd.between(200, 799)) + u' '
           + QString::number(rnd.between(10, 99)) + u' ' + QString::number(rnd.between(10, 99));
}

// Turkish capitals are mapped straight to ASCII lowercase first, then the rest is lowercased and
// spaces removed, so "ÖZTÜRK" becomes "ozturk".
QString asciiMail(QString s)
{
    const std::pair<char16_t, char16_t> map[] = {{u'Ç', u'c'}, {u'Ğ', u'g'}, {u'İ', u'i'}, {u'Ö', u'o'},
                                                 {u'Ş', u's'}, {u'Ü', u'u'}, {u'I', u'i'}};
    for (auto [from, to] : map)
        s.replace(QChar(from), QChar(to));
    s = s.toLower();
    s.remove(u' ');
    return s;
}

} // namespace

void fillDemoAccounts(Database &db)
{
    // Seeded once, so the draws below come in a fixed order and each run gives the same accounts.
    DemoRandom rnd(77031);
    {
        Statement st(db, "INSERT INTO satici (saticino, adi, telefon, mail) VALUES (?, ?, ?, ?)");
        // saticino is counted here rather than left to the database, so it equals the number the
        // customer and invoice code derive.
        int no = 0;
        for (const auto &s : kSalespeople) {
            st.bind(1, ++no).bind(2, QString::fromUtf8(s.name)).bind(3, QString::fromUtf8(s.phone)).bind(4, QString::fromUtf8(s.mail));
            st.run();
            st.reset();
        }
    }
    {
        // Thirty placeholders are filled through the running counter c, so the bind calls must
        // follow the column list exactly. Adding a column means adding a placeholder and a bind at
        // the same position.
        Statement st(db, "INSERT INTO cari (carino, carikod, cariadi, yetkili, ozelkod, kod1, kod2, kod3, kod4, kod5, tel1, tel2, "
                         "gsm, fax1, fax2, email, adres1, adres2, ilce, il, vergidairesi, vergino, anagrup, altgrup, indirim, "
                         "vade, vadekontrolgun, vadekontrolay, kampanya, saticino) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                         "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const double discounts[] = {0, 0, 2.5, 5, 5, 7.5, 10, 12, 15};
        const int terms[] = {15, 30, 30, 45, 60, 90};
        for (int n = 1; n <= kCustomerCount; ++n) {
            const QString surname = QString::fromUtf8(kSurnames[(n * 7) % std::size(kSurnames)]);
            const QString first = QString::fromUtf8(rnd.pick(kFirstNames));
            const City &city = kCities[n % std::size(kCities)];
            const QString name = surname + u' ' + QString::fromUtf8(kSuffixes[n % std::size(kSuffixes)]);
            int c = 0;
            // For example, customer 5 gives n % 4 + 1 = 2 and n = 5, padded to "120.02.005".
            st.bind(++c, n).bind(++c, QStringLiteral("120.%1.%2").arg(n % 4 + 1, 2, 10, QLatin1Char('0')).arg(n, 3, 10, QLatin1Char('0')));
            st.bind(++c, name).bind(++c, first + u' ' + surname);
            st.bind(++c, n % 5 == 0 ? QStringLiteral("ÖZEL") : QStringLiteral("STANDART"));
            st.bind(++c, QString::fromUtf8(city.city)).bind(++c, n % 3 ? QStringLiteral("PERAKENDE") : QStringLiteral("TOPTAN"));
            st.bind(++c, QStringLiteral("BÖLGE %1").arg(n % 4 + 1)).bind(++c, QString()).bind(++c, QString());
            st.bind(++c, phone(rnd, city.area)).bind(++c, rnd.chance(0.5) ? phone(rnd, city.area) : QString());
            st.bind(++c, QStringLiteral("05%1 %2 %3 %4").arg(rnd.between(30, 59)).arg(rnd.between(100, 999)).arg(rnd.between(10, 99)).arg(rnd.between(10, 99)));
            st.bind(++c, phone(rnd, city.area)).bind(++c, QString());
            st.bind(++c, asciiMail(surname) + QStringLiteral("%1@ornekoto.com.tr").arg(n));
            st.bind(++c, QStringLiteral("SANAYİ SİTESİ %1. BLOK NO:%2").arg(rnd.between(1, 20)).arg(rnd.between(1, 80)));
            st.bind(++c, rnd.chance(0.4) ? QStringLiteral("OTO TAMİRCİLER ÇARŞISI") : QString());
            st.bind(++c, QString::fromUtf8(city.district)).bind(++c, QString::fromUtf8(city.city));
            // 1,000,000,000 plus an offset below 900,000,000 always yields ten digits starting
            // with 1.
            st.bind(++c, QString::fromUtf8(rnd.pick(kTaxOffices))).bind(++c, QString::number(1000000000LL + qint64(rnd.below(900000000))));
            st.bind(++c, n % 3 ? QStringLiteral("BAYİ") : QStringLiteral("SERVİS"));
            st.bind(++c, n % 2 ? QStringLiteral("BİNEK") : QStringLiteral("TİCARİ"));
            // Customer 1 always gets 10%. The others draw from discounts, whose repeated zeros and
            // fives weight those rates.
            st.bind(++c, n == 1 ? 10.0 : rnd.pick(discounts));
            st.bind(++c, rnd.pick(terms)).bind(++c, rnd.between(1, 28)).bind(++c, rnd.between(1, 12));
            st.bind(++c, n == 2 ? 0 : 1); // customer 2 is a dealer without campaign prices
            st.bind(++c, (n - 1) % int(std::size(kSalespeople)) + 1);
            st.run();
            st.reset();
        }
    }
    {
        // webgiris is fixed at 1 in the SQL text, so only eight parameters are bound.
        Statement st(db, "INSERT INTO kullanici (adi, sifre, mail, musteritipi, carino, saticino, aktif, versiyon, webgiris) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)");
        Statement ws(db, "INSERT INTO istasyon (bilgisayarid, kullanici, kayittarihi) VALUES (?, ?, ?)");
        // Only hashes are stored; the handful of slow hashes runs on two threads.
        const auto accounts = demoAccounts();
        std::vector<QString> hashes(accounts.size());
        {
            // The worker hashes even indices and this thread the odd ones. Each writes only its
            // own slots of the pre-sized vector, so no lock is needed. get() waits for the worker
            // and rethrows whatever it threw before hashes is read.
            auto half = std::async(std::launch::async, [&] {
                for (std::size_t k = 0; k < accounts.size(); k += 2)
                    hashes[k] = hashPassword(QString::fromLatin1(accounts[k].password));
            });
            for (std::size_t k = 1; k < accounts.size(); k += 2)
                hashes[k] = hashPassword(QString::fromLatin1(accounts[k].password));
            half.get();
        }
        // Indexed by account position, so demoAccounts() must return at most six entries. The
        // first two get carino 0 and the next four customers 1 to 4.
        const int carino[] = {0, 0, 1, 2, 3, 4};
        const int salesperson[] = {1, 2, 1, 2, 3, 4};
        int i = 0;
        // demoAccounts() is called a second time. i pairs each entry with the hash made at the
        // same index above, which requires both calls to return the same list in the same order.
        for (const DemoAccount &a : demoAccounts()) {
            const QString user = QString::fromLatin1(a.user);
            st.bind(1, user).bind(2, hashes[std::size_t(i)]);
            st.bind(3, user.toLower() + u"@ornekoto.com.tr");
            st.bind(4, a.customerType).bind(5, carino[i]).bind(6, salesperson[i]);
            // The account named PASIF is stored inactive, and GUNCELLE gets versiyon 4 instead of
            // 3.
            st.bind(7, user == u"PASIF" ? 0 : 1).bind(8, user == u"GUNCELLE" ? 4 : 3);
            st.run();
            st.reset();
            // lastInsertId() is the kullanici row just inserted, so this insert must stay directly
            // after st.run().
            ws.bind(1, a.workstation).bind(2, db.lastInsertId()).bind(3, dayNumberNow());
            ws.run();
            ws.reset();
            ++i;
        }
    }
    // Fixed ids: kargofirma rows 1–3 are of kargotur 1, 4–5 of kargotur 2 and 6 of kargotur 3, the
    // split fillDemoHistory follows when picking a firm. The doubled quote is SQL's escaped
    // apostrophe.
    db.execScript(R"sql(
INSERT INTO teslim (id, adi) VALUES (1, 'Depodan Teslim Alınacak'), (2, 'Kargo ile Gönderilsin'),
  (3, 'Servis Aracımızla Gönderilsin');
INSERT INTO kargotur (id, adi) VALUES (1, 'Alıcı Ödemeli'), (2, 'Gönderici Ödemeli'), (3, 'Ambar');
INSERT INTO kargofirma (sirano, kargotur, adi, uyari) VALUES
  (1, 1, 'HIZLI KARGO', 'Saat 16:00''dan sonraki siparişler ertesi gün kargoya verilir.'),
  (2, 1, 'ANADOLU KARGO', 'Cumartesi günleri teslimat yapılmamaktadır.'),
  (3, 1, 'EKSPRES KARGO', ''),
  (4, 2, 'HIZLI KARGO', 'Gönderici ödemeli gönderiler cari hesaba yansıtılır.'),
  (5, 2, 'ANADOLU KARGO', 'Desi başına ek ücret uygulanır.'),
  (6, 3, 'MARMARA AMBARI', 'Ambar teslimleri 2-3 iş günü sürer; ambar adresini açıklamaya yazınız.');
)sql");
}

void fillDemoHistory(Database &db)
{
    // A seed of its own, so the history does not shift when the accounts code draws more or fewer
    // numbers.
    DemoRandom rnd(4242);
    // Day numbers carry the time of day as a fraction. Flooring gives today's midnight, and later
    // dates add hours such as 10.5 / 24 for 10:30.
    const double today = std::floor(dayNumberNow());
    const qint64 stockCount = queryInt(db, "SELECT COUNT(*) FROM stok");
    // Stock numbers are drawn from 1 to baseCount, so stok must be filled first; with fewer rows
    // than demoBaseItems the smaller count bounds the draws.
    const int baseCount = int(std::min<qint64>(stockCount, demoBaseItems));

    // Each statement is prepared once and reused. run() then reset() per row rewinds it and clears
    // its bindings before the next row.
    Statement stock(db, "SELECT listefiyat, isk1, isk2, isk3, isk4, kdv, kampanya, kampfiyat FROM stok WHERE stokno = ?");
    Statement cust(db, "SELECT indirim, kampanya, vade FROM cari WHERE carino = ?");
    Statement order(db, "INSERT INTO siparis (carino, tarih, verenid, teslimid, kargoid, kargofirma, aciklama, bizimmesaj, "
                        "saticinotu, durum) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Statement line(db, "INSERT INTO siparissatir (idno, carino, stokno, miktar, teslimedilen, kalan, birimfiyat, ilkfiyat, "
                       "ind1, ind2, ind3, ind4, kdv, verenid, tarih) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Statement delivery(db, "INSERT INTO teslimat (satir, tarih, miktar) VALUES (?, ?, ?)");
    Statement invoice(db, "INSERT INTO fatura (carino, tarih, evrakno, tur, vade, saticino, siparis, irsaliye) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    Statement invLine(db, "INSERT INTO faturasatir (idno, stokno, miktar, birimfiyat, ind1, ind2, kdv) VALUES (?, ?, ?, ?, ?, ?, ?)");
    Statement move(db, "INSERT INTO carihareket (carino, tarih, turadi, evrak, borc, alacak, kur, idno, vade, aciklama) "
                       "VALUES (?, ?, ?, ?, ?, ?, 'TL', ?, ?, ?)");
    Statement coll(db, "INSERT INTO tahsilat (carino, tarih, tur, cins, vade, tutar, aciklama, evrakno, ref) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Statement pos(db, "INSERT INTO sanalpos (tahsilat, kartsahibi, kartno, banka, taksit, onaykodu, tutar, tarih) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    Statement basket(db, "INSERT INTO sepet (carino, stokno, miktar, birimfiyat, ind1, ind2, ind3, ind4, kdv, k, sec, verenid, tarih) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

    const char *const customerNotes[] = {"", "", "Acil gönderilmesini rica ederiz.", "Faturayı şirket adına kesiniz.",
                                         "Eksik parça varsa haber veriniz.", ""};
    const char *const ourNotes[] = {"", "Siparişiniz hazırlanıyor.", "Eksik ürünler tedarik edilince gönderilecektir.",
                                    "Kargoya verildi.", ""};
    int invoiceNo = 1000;
    int collectionNo = 5000;

    struct PricedLine {
        int stokno;
        Price price;
        double vat;
    };
    // Reads one stok row, feeds it with the customer's rate and campaign eligibility to priceFor,
    // and resets so the next call can rebind.
    auto priceOf = [&](int stokno, double custRate, bool custCampaign) {
        stock.bind(1, stokno);
        stock.step();
        PriceInput in;
        in.listPrice = stock.real(0);
        for (int r = 0; r < 4; ++r)
            in.rates[r] = stock.real(1 + r);
        in.vatRate = stock.real(5);
        in.campaign = stock.int64(6) != 0;
        in.campaignPrice = stock.real(7);
        in.customerRate = custRate;
        in.customerGetsCampaigns = custCampaign;
        PricedLine pl{stokno, priceFor(in), in.vatRate};
        stock.reset();
        return pl;
    };

    struct Delivered {
        int stokno;
        double qty;
        Price price;
        double vat;
    };
    // The sales invoice of what was delivered of order `idno`, with its statement movement; its total.
    auto invoiceOf = [&](int carino, qint64 idno, double invDate, int term, int salesperson,
                         const std::vector<Delivered> &delivered) {
        // invoiceNo is incremented first, so the first invoice is TLM000001001 with waybill
        // IRS00001001.
        const QString evrak = QStringLiteral("TLM%1").arg(++invoiceNo, 9, 10, QLatin1Char('0'));
        invoice.bindAll(carino, invDate, evrak, "Satış Faturası", term, salesperson, qint32(idno),
                        QStringLiteral("IRS%1").arg(invoiceNo, 8, 10, QLatin1Char('0')));
        invoice.run();
        invoice.reset();
        const qint64 fidno = db.lastInsertId();
        double total = 0;
        for (const Delivered &d : delivered) {
            // An invoice line stores two discount columns: the first rate as is, and the other
            // three folded by netOf into one equivalent rate ind2, rounded to cents.
            const double rest[4] = {d.price.rates[1], d.price.rates[2], d.price.rates[3], 0};
            const double ind2 = roundCents(100.0 - netOf(100.0, rest));
            invLine.bindAll(qint32(fidno), d.stokno, d.qty, d.price.fiyat, d.price.rates[0], ind2, d.vat);
            invLine.run();
            invLine.reset();
            // The total is recomputed from those two stored rates and rounded once after summing,
            // so the statement movement matches the invoice lines.
            const double stored[4] = {d.price.rates[0], ind2, 0, 0};
            total += lineAmounts(d.qty, d.price.fiyat, stored, d.vat).kdvliTutar;
        }
        total = roundCents(total);
        // The invoice debits the customer (borc) and falls due term days after the invoice date.
        move.bindAll(carino, invDate, "Satış Faturası", evrak, total, 0.0, qint32(fidno), invDate + term,
                     QStringLiteral("%1 nolu sipariş").arg(idno));
        move.run();
        move.reset();
        return total;
    };

    for (int carino = 1; carino <= kCustomerCount; ++carino) {
        cust.bind(1, carino);
        cust.step();
        const double custRate = cust.real(0);
        const bool custCampaign = cust.int64(1) != 0;
        const int term = cust.int32(2);
        cust.reset();
        const int salesperson = (carino - 1) % int(std::size(kSalespeople)) + 1;

        // Opening balance.
        const double opening = rnd.chance(0.7) ? std::round(rnd.between(500, 25000) * 100.0) / 100.0 : 0.0;
        // About 70% of customers start with a carried-over debt dated 180 days back.
        if (opening > 0) {
            move.bindAll(carino, today - 180, "Devir", QStringLiteral("DVR%1").arg(carino), opening, 0.0, 0, today - 180,
                         QStringLiteral("Önceki dönemden devir"));
            move.run();
            move.reset();
        }
        double invoiced = 0;
        // Collects what is already due: the opening balance plus every invoice whose due date has
        // passed. Payments below are sized from it.
        double overdueBase = opening;

        // Customers 1 to 4, those tied to demo accounts, always get six past orders.
        const int orders = carino <= 4 ? 6 : rnd.between(0, 5);
        for (int o = 0; o < orders; ++o) {
            // Up to 150 days back, placed between 08:00 and 18:00 by a fraction of a day.
            const double date = today - rnd.between(1, 150) + rnd.between(8, 18) / 24.0;
            const double age = today - date;
            int durum;
            // Orders older than 25 days are mostly state 6, the rest state 4. Newer ones may be
            // any state from 1 to 6.
            if (age > 25)
                durum = rnd.chance(0.85) ? 6 : 4;
            else
                durum = rnd.between(1, 6);
            const int cargoType = rnd.between(1, 3);
            // Matches the kargofirma rows: type 1 uses firms 1–3, type 2 firms 4–5, and type 3
            // firm 6.
            const int firm = cargoType == 1 ? rnd.between(1, 3) : cargoType == 2 ? rnd.between(4, 5) : 6;
            // verenid is carino + 2 for customers 1 to 4, the offset between carino[] and account
            // position in fillDemoAccounts, and 0 for everyone else.
            order.bindAll(carino, date, carino <= 4 ? carino + 2 : 0, rnd.between(1, 3), cargoType, firm,
                          QString::fromUtf8(rnd.pick(customerNotes)), QString::fromUtf8(rnd.pick(ourNotes)),
                          rnd.chance(0.2) ? QStringLiteral("Müşteri ile telefonda görüşüldü.") : QString(), durum);
            order.run();
            order.reset();
            const qint64 idno = db.lastInsertId();

            std::vector<Delivered> delivered;
            const int lines = rnd.between(1, 8);
            for (int l = 0; l < lines; ++l) {
                const PricedLine pl = priceOf(rnd.between(1, baseCount), custRate, custCampaign);
                const double qty = rnd.between(1, 12);
                double given = 0;
                // State 6 delivers everything with an 80% chance, otherwise half rounded down (qty
                // 7 gives 3). State 4 delivers a floored random share that may be 0, and other
                // states deliver nothing. kalan holds the rest.
                if (durum == 6)
                    given = rnd.chance(0.8) ? qty : std::floor(qty / 2);
                else if (durum == 4)
                    given = std::floor(qty * rnd.unit());
                line.bindAll(idno, carino, pl.stokno, qty, given, qty - given, pl.price.fiyat, pl.price.fiyat, pl.price.rates[0],
                             pl.price.rates[1], pl.price.rates[2], pl.price.rates[3], pl.vat, 0, date);
                line.run();
                line.reset();
                const qint64 lineNo = db.lastInsertId();
                if (given > 0) {
                    // Each delivery is dated one to four days after its order.
                    delivery.bindAll(lineNo, date + rnd.between(1, 4), given);
                    delivery.run();
                    delivery.reset();
                    delivered.push_back({pl.stokno, given, pl.price, pl.vat});
                }
            }
            // An order with nothing delivered gets no invoice.
            if (delivered.empty())
                continue;
            const double invDate = std::floor(date) + rnd.between(1, 4);
            const double total = invoiceOf(carino, idno, invDate, term, salesperson, delivered);
            invoiced += total;
            // Only invoices already past due by today add to the sum that collections are drawn
            // from.
            if (invDate + term < today)
                overdueBase += total;
        }

        // Collections: most customers pay most of what is due; some leave an overdue balance.
        const double payRatio = carino == 1 ? 0.6 : rnd.chance(0.3) ? 0.5 + rnd.unit() * 0.3 : 0.95 + rnd.unit() * 0.1;
        // Customer 1 pays 60%. About 30% of the others pay 50% to 80%, and the rest pay 95% to
        // 105%, so some overpay slightly.
        double toPay = roundCents(overdueBase * payRatio);
        // Kredi Kartı is listed twice, taking two of the five slots.
        const char *const kinds[] = {"Nakit", "Kredi Kartı", "Havale", "Çek", "Kredi Kartı"};
        int parts = toPay > 0 ? rnd.between(1, 4) : 0;
        // Customer 1 always gets at least two payments, the first forced to card below, so its
        // account shows a virtual-POS receipt.
        if (carino == 1)
            parts = std::max(parts, 2);
        // Each part but the last takes 30% to 70% of what is left, and the last takes the
        // remainder, so the parts sum to toPay. For example, 1000 over two parts with a draw of
        // 0.5 gives 500 then 500. The loop also stops once under half a cent remains.
        for (int p = 0; p < parts && toPay > 0.005; ++p) {
            const double amount = p == parts - 1 ? toPay : roundCents(toPay * (0.3 + rnd.unit() * 0.4));
            toPay = roundCents(toPay - amount);
            const double date = today - rnd.between(1, 120);
            QString kind = QString::fromUtf8(rnd.pick(kinds));
            if (carino == 1 && p == 0)
                kind = QStringLiteral("Kredi Kartı");
            // A check falls due 30 to 90 days after it is taken; any other kind is due that day.
            const double due = kind == u"Çek" ? date + rnd.between(30, 90) : date;
            // collectionNo is pre-incremented, so the first document is THS0005001 with ref R5001.
            // The Tediye below advances the same counter.
            const QString evrak = QStringLiteral("THS%1").arg(++collectionNo, 7, 10, QLatin1Char('0'));
            coll.bindAll(carino, date, "Tahsilat", kind, due, amount,
                         kind == u"Kredi Kartı" ? QStringLiteral("Sanal POS ile ödeme") : kind + u" tahsilat",
                         evrak, QStringLiteral("R%1").arg(collectionNo));
            coll.run();
            coll.reset();
            const qint64 cidno = db.lastInsertId();
            // A card payment also gets a sanalpos row, linked by the collection id, with a masked
            // card number and the same amount and date.
            if (kind == u"Kredi Kartı") {
                pos.bindAll(qint32(cidno), QStringLiteral("%1 %2").arg(QString::fromUtf8(rnd.pick(kFirstNames)),
                                                                        QString::fromUtf8(kSurnames[carino % std::size(kSurnames)])),
                            QStringLiteral("5400 **** **** %1").arg(rnd.between(1000, 9999)), "ÖRNEK BANK A.Ş.", rnd.between(1, 6),
                            QString::number(rnd.between(100000, 999999)), amount, date);
                pos.run();
                pos.reset();
            }
            // A collection credits the customer (alacak) under the same evrak as its tahsilat row.
            move.bindAll(carino, date, "Tahsilat", evrak, 0.0, amount, qint32(cidno), due, kind + u" tahsilat");
            move.run();
            move.reset();
        }
        // Every ninth customer also gets a Tediye. It is written to tahsilat but posted as a debit
        // (borc), with an amount ending in .5, e.g. 437.5.
        if (carino % 9 == 0) {
            const double date = today - rnd.between(1, 60);
            const double amount = roundCents(rnd.between(100, 900) + 0.5);
            coll.bindAll(carino, date, "Tediye", "Havale", date, amount, QStringLiteral("Fazla ödeme iadesi"),
                         QStringLiteral("TDY%1").arg(++collectionNo), QString());
            coll.run();
            coll.reset();
            move.bindAll(carino, date, "Tediye", QStringLiteral("TDY%1").arg(collectionNo), amount, 0.0, qint32(db.lastInsertId()),
                         date, QStringLiteral("Fazla ödeme iadesi"));
            move.run();
            move.reset();
        }
        (void)invoiced;

        // A few customers already have basket lines.
        if (carino <= 6 && carino != 3) {
            // Reached by customers 1, 2, 4, 5 and 6; customer 1 gets exactly three lines, and only
            // the first line of each has sec set to 1.
            const int lines = carino == 1 ? 3 : rnd.between(1, 4);
            for (int l = 0; l < lines; ++l) {
                const PricedLine pl = priceOf(rnd.between(1, baseCount), custRate, custCampaign);
                basket.bindAll(carino, pl.stokno, double(rnd.between(1, 6)), pl.price.fiyat, pl.price.rates[0], pl.price.rates[1],
                               pl.price.rates[2], pl.price.rates[3], pl.vat, pl.price.k, l == 0 ? 1 : 0,
                               carino <= 4 ? carino + 2 : 0, today - rnd.between(0, 5));
                basket.run();
                basket.reset();
            }
        }
    }

    // Every customer of a demo account (customers 1 to 4) also has an order received today and a
    // partly delivered one of three days ago, so its lists and balances are never empty. A seed of
    // their own: the history above stays as it was. One line of the partly delivered order is of
    // a stock that is out of stock now.
    DemoRandom recent(90210);
    // ?1 to ?3 are bound in order by bindAll. OFFSET skips a random number of matching stocks, and
    // stockOf falls back to any stokno up to baseCount once the offset passes the last match.
    Statement pickStock(db, "SELECT stokno FROM stok WHERE durum = ?1 AND stokno <= ?2 AND listefiyat > 0 "
                            "ORDER BY stokno LIMIT 1 OFFSET ?3");
    auto stockOf = [&](int durum) {
        pickStock.bindAll(durum, baseCount, recent.between(0, 400));
        const int stokno = pickStock.step() ? pickStock.int32(0) : recent.between(1, baseCount);
        pickStock.reset();
        return stokno;
    };
    for (int carino = 1; carino <= 4; ++carino) {
        cust.bind(1, carino);
        cust.step();
        const double custRate = cust.real(0);
        const bool custCampaign = cust.int64(1) != 0;
        const int term = cust.int32(2);
        cust.reset();
        const int salesperson = (carino - 1) % int(std::size(kSalespeople)) + 1;
        // true builds the order of three days ago (state 4, four lines); false builds today's
        // (state 1, three lines). Today's order is at 09:15, unless the data is made earlier in
        // the day: made at 08:00 it gets 07:59, but never before midnight.
        for (const bool partly : {true, false}) {
            // Today's order is never later than the database's making: orders sent afterwards come first.
            const double date = partly ? today - 3 + 10.5 / 24.0
                                       : std::min(today + 9.25 / 24.0, std::max(today, dayNumberNow() - 1.0 / 1440));
            const int cargoType = partly ? 1 : 2;
            order.bindAll(carino, date, carino + 2, 2, cargoType, partly ? 2 : 4,
                          partly ? QStringLiteral("Eksik parça varsa haber veriniz.") : QStringLiteral("Acil gönderilmesini rica ederiz."),
                          partly ? QStringLiteral("Eksik ürünler tedarik edilince gönderilecektir.") : QString(),
                          partly ? QStringLiteral("Kalan parçalar haftaya depoda.") : QString(), partly ? 4 : 1);
            order.run();
            order.reset();
            const qint64 idno = db.lastInsertId();
            std::vector<Delivered> delivered;
            const int lines = partly ? 4 : 3;
            for (int l = 0; l < lines; ++l) {
                // The last line of the partly delivered order takes a stock with durum 0; every
                // other line takes one with durum 1.
                const PricedLine pl = priceOf(stockOf(partly && l == lines - 1 ? 0 : 1), custRate, custCampaign);
                const double qty = recent.between(2, 10);
                // Only the first two lines of the partly delivered order deliver half, rounded
                // down. qty is at least 2, so each of them delivers at least 1.
                const double given = partly && l < 2 ? std::floor(qty / 2) : 0;
                line.bindAll(idno, carino, pl.stokno, qty, given, qty - given, pl.price.fiyat, pl.price.fiyat, pl.price.rates[0],
                             pl.price.rates[1], pl.price.rates[2], pl.price.rates[3], pl.vat, carino + 2, date);
                line.run();
                line.reset();
                if (given > 0) {
                    // Deliveries and the invoice are dated yesterday. Today's order has no
                    // deliveries and so no invoice, and invoiceOf keeps numbering on from the
                    // history above.
                    delivery.bindAll(db.lastInsertId(), today - 1, given);
                    delivery.run();
                    delivery.reset();
                    delivered.push_back({pl.stokno, given, pl.price, pl.vat});
                }
            }
            if (!delivered.empty())
                invoiceOf(carino, idno, today - 1, term, salesperson, delivered);
        }
    }
}

} // namespace telmora::server
