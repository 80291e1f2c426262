// The demo catalogue: Turkish automotive spare parts built from part kinds x vehicle models x makers.

#include "demodata.h"
#include "demomedia.h"
#include "searchtext.h"
#include "database.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace telmora::server {

namespace {

struct PartKind {
    const char *name;
    const char *otherName;
    const char *mainGroup;
    const char *subGroup;
    const char *department;
    double basePrice;
    int picture;
    const char *unit;
};

// Each part kind is used once per vehicle and maker. An item's part is its index modulo the 50
// rows here, so inserting or reordering a row changes every generated item.
const PartKind kParts[] = {
    {"FREN BALATASI ÖN", "ÖN DİSK BALATA TAKIMI", "FREN", "BALATA", "FREN SİSTEMLERİ", 640, 1, "TAKIM"},
    {"FREN BALATASI ARKA", "ARKA DİSK BALATA TAKIMI", "FREN", "BALATA", "FREN SİSTEMLERİ", 520, 1, "TAKIM"},
    {"FREN DİSKİ ÖN", "ÖN FREN AYNASI", "FREN", "DİSK", "FREN SİSTEMLERİ", 980, 0, "ADET"},
    {"FREN DİSKİ ARKA", "ARKA FREN AYNASI", "FREN", "DİSK", "FREN SİSTEMLERİ", 860, 0, "ADET"},
    {"FREN KALİPERİ ÖN SAĞ", "KALİPER ÖN SAĞ", "FREN", "KALİPER", "FREN SİSTEMLERİ", 2150, 7, "ADET"},
    {"FREN MERKEZİ", "ANA FREN SİLİNDİRİ", "FREN", "MERKEZ", "FREN SİSTEMLERİ", 1890, 7, "ADET"},
    {"EL FRENİ TELİ", "PARK FRENİ HALATI", "FREN", "TEL", "FREN SİSTEMLERİ", 310, 7, "ADET"},
    {"DEBRİYAJ SETİ", "KAVRAMA SETİ", "DEBRİYAJ", "SET", "AKTARMA ORGANLARI", 4200, 6, "TAKIM"},
    {"DEBRİYAJ BASKI BALATA", "BASKI BALATA", "DEBRİYAJ", "BASKI", "AKTARMA ORGANLARI", 2900, 6, "TAKIM"},
    {"DEBRİYAJ RULMANI", "DEBRİYAJ BİLYASI", "DEBRİYAJ", "RULMAN", "AKTARMA ORGANLARI", 690, 6, "ADET"},
    {"VOLANT", "ÇİFT KÜTLELİ VOLANT", "DEBRİYAJ", "VOLANT", "AKTARMA ORGANLARI", 9800, 6, "ADET"},
    {"AKS KÖRÜĞÜ", "AKS TOZ LASTİĞİ", "AKTARMA", "AKS", "AKTARMA ORGANLARI", 180, 7, "ADET"},
    {"AKS KOMPLE SAĞ", "SAĞ AKS MİLİ", "AKTARMA", "AKS", "AKTARMA ORGANLARI", 3600, 7, "ADET"},
    {"YAĞ FİLTRESİ", "MOTOR YAĞ FİLTRESİ", "FİLTRE", "YAĞ", "FİLTRELER", 145, 2, "ADET"},
    {"HAVA FİLTRESİ", "MOTOR HAVA FİLTRESİ", "FİLTRE", "HAVA", "FİLTRELER", 190, 2, "ADET"},
    {"POLEN FİLTRESİ", "KABİN FİLTRESİ", "FİLTRE", "POLEN", "FİLTRELER", 160, 2, "ADET"},
    {"YAKIT FİLTRESİ", "MAZOT FİLTRESİ", "FİLTRE", "YAKIT", "FİLTRELER", 260, 2, "ADET"},
    {"AMORTİSÖR ÖN SAĞ", "ÖN SAĞ AMORTİSÖR", "SÜSPANSİYON", "AMORTİSÖR", "YÜRÜYEN AKSAM", 1750, 3, "ADET"},
    {"AMORTİSÖR ÖN SOL", "ÖN SOL AMORTİSÖR", "SÜSPANSİYON", "AMORTİSÖR", "YÜRÜYEN AKSAM", 1750, 3, "ADET"},
    {"AMORTİSÖR ARKA", "ARKA AMORTİSÖR", "SÜSPANSİYON", "AMORTİSÖR", "YÜRÜYEN AKSAM", 1320, 3, "ADET"},
    {"HELEZON YAY ÖN", "ÖN HELEZON", "SÜSPANSİYON", "YAY", "YÜRÜYEN AKSAM", 940, 3, "ADET"},
    {"AMORTİSÖR TAKOZU", "ÜST TAKOZ", "SÜSPANSİYON", "TAKOZ", "YÜRÜYEN AKSAM", 420, 7, "ADET"},
    {"SALINCAK ÖN SOL", "ALT TABLA SOL", "ÖN DÜZEN", "SALINCAK", "YÜRÜYEN AKSAM", 1150, 7, "ADET"},
    {"SALINCAK ÖN SAĞ", "ALT TABLA SAĞ", "ÖN DÜZEN", "SALINCAK", "YÜRÜYEN AKSAM", 1150, 7, "ADET"},
    {"ROTİL", "ROTİL BAŞI", "ÖN DÜZEN", "ROTİL", "YÜRÜYEN AKSAM", 330, 7, "ADET"},
    {"ROT BAŞI", "ROT UCU", "ÖN DÜZEN", "ROT", "YÜRÜYEN AKSAM", 290, 7, "ADET"},
    {"Z ROT", "VİRAJ DEMİR ÇUBUĞU", "ÖN DÜZEN", "ROT", "YÜRÜYEN AKSAM", 240, 7, "ADET"},
    {"TEKER RULMANI ÖN", "ÖN PORYA RULMANI", "RULMAN", "TEKER", "YÜRÜYEN AKSAM", 760, 6, "ADET"},
    {"TEKER RULMANI ARKA", "ARKA PORYA RULMANI", "RULMAN", "TEKER", "YÜRÜYEN AKSAM", 690, 6, "ADET"},
    {"TRİGER SETİ", "EKSANTRİK KAYIŞ SETİ", "MOTOR", "TRİGER", "MOTOR PARÇALARI", 2350, 4, "TAKIM"},
    {"TRİGER KAYIŞI", "EKSANTRİK KAYIŞI", "MOTOR", "TRİGER", "MOTOR PARÇALARI", 640, 4, "ADET"},
    {"V KAYIŞI", "ALTERNATÖR KAYIŞI", "MOTOR", "KAYIŞ", "MOTOR PARÇALARI", 210, 4, "ADET"},
    {"DEVİRDAİM POMPASI", "SU POMPASI", "SOĞUTMA", "POMPA", "MOTOR PARÇALARI", 1280, 7, "ADET"},
    {"TERMOSTAT", "TERMOSTAT KOMPLE", "SOĞUTMA", "TERMOSTAT", "MOTOR PARÇALARI", 480, 7, "ADET"},
    {"RADYATÖR", "MOTOR SU RADYATÖRÜ", "SOĞUTMA", "RADYATÖR", "MOTOR PARÇALARI", 3100, 7, "ADET"},
    {"SİLİNDİR KAPAK CONTASI", "SKC CONTASI", "MOTOR", "CONTA", "MOTOR PARÇALARI", 890, 7, "ADET"},
    {"PİSTON SEGMAN TAKIMI", "SEGMAN SETİ", "MOTOR", "PİSTON", "MOTOR PARÇALARI", 2700, 7, "TAKIM"},
    {"MOTOR KULAĞI SAĞ", "MOTOR TAKOZU SAĞ", "MOTOR", "TAKOZ", "MOTOR PARÇALARI", 820, 7, "ADET"},
    {"YAĞ POMPASI", "MOTOR YAĞ POMPASI", "MOTOR", "POMPA", "MOTOR PARÇALARI", 1950, 7, "ADET"},
    {"BUJİ", "ATEŞLEME BUJİSİ", "ATEŞLEME", "BUJİ", "ELEKTRİK", 115, 5, "ADET"},
    {"ATEŞLEME BOBİNİ", "BOBİN", "ATEŞLEME", "BOBİN", "ELEKTRİK", 1150, 5, "ADET"},
    {"MARŞ MOTORU", "MARŞ DİNAMOSU", "ELEKTRİK", "MARŞ", "ELEKTRİK", 4300, 7, "ADET"},
    {"ŞARJ DİNAMOSU", "ALTERNATÖR", "ELEKTRİK", "ŞARJ", "ELEKTRİK", 5200, 7, "ADET"},
    {"FAR SAĞ", "ÖN FAR SAĞ", "AYDINLATMA", "FAR", "AYDINLATMA", 2650, 5, "ADET"},
    {"STOP LAMBASI SOL", "ARKA STOP SOL", "AYDINLATMA", "STOP", "AYDINLATMA", 1480, 5, "ADET"},
    {"SİS FARI", "ÖN SİS LAMBASI", "AYDINLATMA", "SİS", "AYDINLATMA", 690, 5, "ADET"},
    {"SİLECEK SÜPÜRGESİ", "SİLECEK LASTİĞİ", "KAPORTA", "SİLECEK", "KAPORTA VE AKSESUAR", 175, 7, "ADET"},
    {"YAN AYNA SAĞ", "DIŞ DİKİZ AYNASI SAĞ", "KAPORTA", "AYNA", "KAPORTA VE AKSESUAR", 1380, 7, "ADET"},
    {"CAM KRİKOSU ÖN SOL", "ÖN SOL CAM MEKANİZMASI", "KAPORTA", "KRİKO", "KAPORTA VE AKSESUAR", 1090, 7, "ADET"},
    {"EGZOZ SUSTURUCU ARKA", "ARKA EGZOZ", "EGZOZ", "SUSTURUCU", "EGZOZ SİSTEMLERİ", 1620, 7, "ADET"},
};

// One vehicle model. Its priceFactor multiplies the part's basePrice, and its oemPattern shapes
// every OEM number made for it.
struct Vehicle {
    const char *make;
    const char *model;
    const char *shortName;
    const char *oemPattern; // 9 = digit, A = letter
    double priceFactor;
};

// There are 20 vehicles, and an item's vehicle is (index / 50) % 20. Vehicles of the same make
// share one pattern, so their OEM numbers look alike.
const Vehicle kVehicles[] = {
    {"FIAT", "DOBLO 1.3 MJT 2010-", "DOBLO 1.3", "99999999", 0.9},
    {"FIAT", "EGEA 1.4 FIRE 2016-", "EGEA 1.4", "99999999", 0.95},
    {"FIAT", "LINEA 1.3 MJT", "LINEA 1.3", "99999999", 0.9},
    {"TOFAŞ", "ŞAHİN 1.6", "ŞAHİN", "9999999", 0.6},
    {"RENAULT", "CLIO IV 1.5 DCI", "CLIO 1.5", "99 99 999 999", 1.0},
    {"RENAULT", "MEGANE III 1.5 DCI", "MEGANE 1.5", "99 99 999 999", 1.05},
    {"RENAULT", "FLUENCE 1.6 16V", "FLUENCE 1.6", "99 99 999 999", 1.0},
    {"DACIA", "DUSTER 1.5 DCI 4X4", "DUSTER 1.5", "99 99 999 999", 0.95},
    {"FORD", "FOCUS III 1.6 TDCI", "FOCUS 1.6", "AA99-9A999-AA", 1.1},
    {"FORD", "TRANSIT CONNECT 1.8 TDCI", "CONNECT 1.8", "AA99-9A999-AA", 1.05},
    {"FORD", "TRANSIT 2.2 TDCI V347", "TRANSIT 2.2", "AA99-9A999-AA", 1.2},
    {"VOLKSWAGEN", "PASSAT B6 2.0 TDI", "PASSAT 2.0", "9A9 999 999 A", 1.35},
    {"VOLKSWAGEN", "CADDY III 1.6 TDI", "CADDY 1.6", "9A9 999 999 A", 1.2},
    {"VOLKSWAGEN", "GOLF VII 1.6 TDI", "GOLF 1.6", "9A9 999 999 A", 1.3},
    {"TOYOTA", "COROLLA 1.6 VVT-I 2013-", "COROLLA 1.6", "99999-99999", 1.25},
    {"HYUNDAI", "ACCENT BLUE 1.6 CRDI", "ACCENT 1.6", "99999-9A999", 1.0},
    {"HYUNDAI", "I20 1.4 2015-", "I20 1.4", "99999-9A999", 1.0},
    {"OPEL", "ASTRA J 1.6", "ASTRA 1.6", "999 999 99", 1.15},
    {"PEUGEOT", "301 1.6 HDI", "301 1.6", "9999.A9", 1.05},
    {"CITROEN", "C-ELYSEE 1.6 HDI", "C-ELYSEE 1.6", "9999.A9", 1.05},
};

// One part maker. Its prefix starts both the item code and the maker's own code, and its
// priceFactor scales the list price.
struct Maker {
    const char *name;
    const char *prefix;
    double priceFactor;
};

// There are 20 makers, and an item's maker is (index / 1000) % 20. ORJ, at 1.6, is the dearest
// factor and EKO, at 0.65, the cheapest.
const Maker kMakers[] = {
    {"DURAFREN", "DRF", 1.0},   {"MOTOSAN", "MTS", 0.85},     {"EGEPARÇA", "EGP", 0.8},
    {"KARTAL OTO", "KRT", 0.75}, {"ANADOLU", "AND", 0.9},      {"YILDIZ", "YLD", 1.1},
    {"TORKSAN", "TRK", 0.95},   {"AKSU", "AKS", 0.7},         {"MARMARA", "MRM", 1.05},
    {"BOĞAZİÇİ", "BGZ", 1.2},   {"KOÇER", "KCR", 0.88},       {"ÇINAR", "CNR", 0.92},
    {"ORİJİNAL", "ORJ", 1.6},   {"EKOPARÇA", "EKO", 0.65},    {"TEKNOSAN", "TKS", 1.0},
    {"GÜVEN", "GVN", 0.98},     {"ATLAS", "ATL", 1.02},       {"KUZEY", "KZY", 0.83},
    {"ÖZDEMİR", "OZD", 0.9},    {"ŞİMŞEK", "SMS", 0.97},
};

constexpr int kPartCount = int(std::size(kParts));
constexpr int kVehicleCount = int(std::size(kVehicles));
constexpr int kMakerCount = int(std::size(kMakers));
// 50 × 20 × 20 = 20000. Every series of demoBaseItems consecutive indexes therefore holds each
// part, vehicle and maker combination exactly once.
static_assert(kPartCount * kVehicleCount * kMakerCount == demoBaseItems);

// Each '9' becomes '0' plus below(10), each 'A' becomes 'A' plus below(26), and any other
// character is copied. "99 99 999 999" thus keeps its spaces and length. Pattern characters go
// through QLatin1Char, so they must be single-byte.
QString fromPattern(DemoRandom &rnd, const char *pattern)
{
    QString out;
    for (const char *p = pattern; *p; ++p) {
        if (*p == '9')
            out += QChar(u'0' + rnd.below(10));
        else if (*p == 'A')
            out += QChar(u'A' + rnd.below(26));
        else
            out += QLatin1Char(*p);
    }
    return out;
}

int pickStatus(DemoRandom &rnd)
{
    // With r from below(100): 0–69 gives status 1 (70%), 70–79 gives 0, 80–84 gives 2, 85–91 gives
    // 3, 92–94 gives 4, and 95–99 gives 5. make() gives stock only to status 1 and open orders
    // only to status 3.
    const int r = rnd.below(100);
    if (r < 70) return 1;
    if (r < 80) return 0;
    if (r < 85) return 2;
    if (r < 92) return 3;
    if (r < 95) return 4;
    return 5;
}

// The connection's bulk-load settings while the catalogue is written, its usual ones after.
class BulkLoad
{
public:
    // fillDemoCatalogue constructs this before its Transaction. That way, these settings are
    // applied before the transaction begins.
    explicit BulkLoad(Database &db) : m_db(db)
    {
        if (m_db.isPostgreSql()) {
            // The fill is one transaction that is simply made again after a crash.
            m_db.execScript("SET synchronous_commit = off; SET maintenance_work_mem = '256MB'");
            return;
        }
        // Outside any transaction (SQLite ignores or refuses these inside one). The rows are made
        // consistent here, so the foreign keys need no checking while they are written; the index
        // builds sort on a helper thread besides this one.
        m_db.execScript("PRAGMA foreign_keys=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144; "
                        "PRAGMA temp_store=MEMORY; PRAGMA threads=2");
    }
    ~BulkLoad()
    {
        // Errors are swallowed so that the destructor never throws, including while another
        // exception is already unwinding the stack.
        try {
            if (m_db.isPostgreSql()) {
                // The planner's figures for the tables just filled, before the first search.
                m_db.execScript("RESET synchronous_commit; RESET maintenance_work_mem; ANALYZE");
                return;
            }
            m_db.execScript("PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL; "
                            "PRAGMA cache_size=-2000; PRAGMA temp_store=DEFAULT; PRAGMA threads=0");
        } catch (const SqlError &) {
        }
    }

private:
    Database &m_db;
};

// Used only by DemoItemMaker's constructor to fold each table text once, rather than once per
// item.
QString folded(const char *utf8)
{
    return foldSearchText(QString::fromUtf8(utf8));
}

// One catalogue item ready to be written: texts in UTF-8.
struct DemoItem {
    // Zero-based position in the generation order. The row's stokno and its full-text rowid are
    // index + 1.
    int index = 0;
    QByteArray kod, adi, oem1, oem2, oem3, oem4, uretici, finishkod, dpkod, pkod;
    int durum = 0;
    double kalan = 0, alinan = 0, verilen = 0, list = 0, isk1 = 0, isk2 = 0, isk3 = 0, kampfiyat = 0;
    bool campaign = false, isNew = false, picture = false;
    // Six slots are enough because make() calls addKey at most six times: kod, oem1, uretici,
    // oem4, oem2 and oem3.
    QByteArray keys[6];
    int keyCount = 0;
    QByteArray searchText;
};

// Makes the items in order, drawing from one random sequence, so the catalogue is the same on
// every run whatever writes it.
class DemoItemMaker
{
public:
    // The folded pieces are built once here and reused by every make() call. Only the series tag
    // and the concatenation are new work per item.
    DemoItemMaker()
    {
        // The folded search text of an item is made of these folded parts (folding works word by word).
        for (const PartKind &p : kParts) {
            m_partName.push_back(folded(p.name));
            m_partRest.push_back(folded(p.otherName) + u' ');
            m_partGroup.push_back(folded(p.mainGroup));
        }
        for (const Vehicle &v : kVehicles) {
            m_vehicleName.push_back(folded(v.shortName));
            m_vehicleRest.push_back(folded(v.make) + u' ' + folded(v.model));
        }
        for (const Maker &m : kMakers)
            m_makerName.push_back(folded(m.name));
    }

    // Fills item from index i alone, apart from m_rnd. Items must be made in ascending index
    // order: each call consumes m_rnd, so skipping or reordering calls changes every later item.
    // Example i = 1234: part 34 (RADYATÖR), vehicle (1234/50)%20 = 4 (CLIO IV), maker 1234/1000 =
    // 1 (MOTOSAN), series 0, kod "MTS-101234".
    void make(int i, DemoItem &item)
    {
        static constexpr double isk1Choices[] = {0, 5, 10, 10, 15, 20};
        static constexpr double isk2Choices[] = {0, 0, 0, 5, 3};
        static constexpr double isk3Choices[] = {0, 0, 0, 0, 2};
        const PartKind &part = kParts[partOf(i)];
        const Vehicle &veh = kVehicles[vehicleOf(i)];
        const Maker &maker = kMakers[makerOf(i)];
        // With scale 3 there are 60000 items, so series 0, 1 and 2 each repeat the same
        // combinations. Items in series 1 and 2 get " S1" or " S2" appended to their name and
        // search text.
        const int series = i / demoBaseItems; // 0 for the base catalogue, then repeated series

        item.index = i;
        const QString kod = QString::fromLatin1(maker.prefix) + u'-' + QString::number(100000 + i);
        const QString seriesTag = series > 0 ? u" S" + QString::number(series) : QString();
        item.adi = (QString::fromUtf8(part.name) + u' ' + QString::fromUtf8(veh.shortName) + seriesTag).toUtf8();
        const QString oem1 = fromPattern(m_rnd, veh.oemPattern);
        // oem2 is present in about half the items and oem3 in about 15%. An empty string means the
        // number is absent and is not added as a key.
        const QString oem2 = m_rnd.chance(0.5) ? fromPattern(m_rnd, veh.oemPattern) : QString();
        const QString oem3 = m_rnd.chance(0.15) ? fromPattern(m_rnd, veh.oemPattern) : QString();
        // The vehicle maker's own number of the part: every maker's item for the same part and
        // vehicle carries it, so those items are each other's equivalents.
        DemoRandom ortak(0x4F454D0000ULL + quint64(i % (kPartCount * kVehicleCount)));
        const QString oem4 = fromPattern(ortak, veh.oemPattern);
        const QString uretici = QString::fromLatin1(maker.prefix) + u'.' + QString::number(m_rnd.between(1000, 9999)) + u'.'
                                + QString::number(m_rnd.between(100, 999));
        // round(x · 20) / 20 snaps the price to a 0.05 step. For i = 1234, 3100 × 1.0 × 0.85 =
        // 2635, and the random factor of 0.9 + unit() · 0.2 moves that by about ±10%. A unit() of
        // 0.5 keeps it at 2635.00.
        item.list = std::round(part.basePrice * veh.priceFactor * maker.priceFactor * (0.9 + m_rnd.unit() * 0.2) * 20) / 20.0;
        item.durum = pickStatus(m_rnd);
        item.kalan = item.durum == 1 ? m_rnd.between(1, 250) : 0;
        const bool baseItem = series == 0;
        // The && short-circuits for series other than 0. Those items draw two fewer numbers from
        // m_rnd here, and they are never campaign or new items.
        item.campaign = baseItem && m_rnd.chance(0.03);
        item.isNew = baseItem && m_rnd.chance(0.02);
        item.picture = m_rnd.chance(0.35);
        item.alinan = double(m_rnd.chance(0.2) ? m_rnd.between(1, 40) : 0);
        item.verilen = double(item.durum == 3 ? m_rnd.between(10, 100) : 0);
        item.isk1 = m_rnd.pick(isk1Choices);
        item.isk2 = m_rnd.pick(isk2Choices);
        item.isk3 = m_rnd.pick(isk3Choices);
        // The campaign price is 70% to 85% of the list price, snapped to 0.05 like the list price.
        // Items that are not in a campaign store 0.
        item.kampfiyat = item.campaign ? std::round(item.list * (0.70 + m_rnd.unit() * 0.15) * 20) / 20.0 : 0.0;

        item.kod = kod.toUtf8();
        item.oem1 = oem1.toUtf8();
        item.oem2 = oem2.toUtf8();
        item.oem3 = oem3.toUtf8();
        item.oem4 = oem4.toUtf8();
        item.uretici = uretici.toUtf8();
        // For i = 1234: 1234 × 7919 = 9772046, and 9772046 % 90000 = 52046, giving "F62046". dpkod
        // is "DP237" (1234 % 997), and pkod is "34".
        item.finishkod = 'F' + QByteArray::number(10000 + (i * 7919) % 90000);
        item.dpkod = "DP" + QByteArray::number(i % 997);
        item.pkod = QByteArray::number(i % 50);

        // Every code the item is found by, each once, in this order.
        item.keyCount = 0;
        // Two codes can map to the same codeKey, or two random OEM numbers can coincide. The
        // linear search keeps each key once, so stok_kod gets no duplicate (key, stokno) rows.
        auto addKey = [&](const QString &text) {
            const QByteArray k = codeKey(text).toUtf8();
            if (std::find(item.keys, item.keys + item.keyCount, k) == item.keys + item.keyCount)
                item.keys[item.keyCount++] = k;
        };
        addKey(kod);
        addKey(oem1);
        addKey(uretici);
        addKey(oem4);
        if (!oem2.isEmpty())
            addKey(oem2);
        if (!oem3.isEmpty())
            addKey(oem3);

        // foldSearchText(name, other name, make, model, main group, maker), part by part.
        m_text.clear();
        // The pieces are joined in the same order a single foldSearchText call over the full texts
        // would produce. The unfolded seriesTag goes right after the vehicle name, as it does in
        // adi.
        m_text += m_partName[partOf(i)];
        m_text += u' ';
        m_text += m_vehicleName[vehicleOf(i)];
        m_text += seriesTag;
        m_text += u' ';
        m_text += m_partRest[partOf(i)];
        m_text += m_vehicleRest[vehicleOf(i)];
        m_text += u' ';
        m_text += m_partGroup[partOf(i)];
        m_text += u' ';
        m_text += m_makerName[makerOf(i)];
        item.searchText = m_text.toUtf8();
    }

    // Index decomposition with the part varying fastest, then the vehicle, then the maker.
    // fillDemoCatalogue uses these same functions to look up the static texts it binds.
    static int partOf(int i) { return i % kPartCount; }
    static int vehicleOf(int i) { return (i / kPartCount) % kVehicleCount; }
    static int makerOf(int i) { return (i / (kPartCount * kVehicleCount)) % kMakerCount; }

private:
    // A fixed seed means every run produces the same sequence, and so the same catalogue.
    DemoRandom m_rnd{20240611};
    // Indexed by part, vehicle or maker number. Each vector is filled in the constructor, in table
    // order.
    std::vector<QString> m_partName, m_partRest, m_partGroup, m_vehicleName, m_vehicleRest, m_makerName;
    QString m_text;
};

// Items made on a thread of their own in batches, while the caller writes the previous ones.
class DemoItemQueue
{
public:
    // The producer starts at once, during construction. It is started in the constructor body,
    // after every other member has been constructed.
    explicit DemoItemQueue(int total) : m_total(total)
    {
        m_thread = std::thread([this] { produce(); });
    }
    // Setting m_stop wakes a producer that is waiting for room, and it returns without pushing. A
    // producer still building a batch finishes that batch first, so join can wait for up to 4096
    // make() calls when the consumer quits early.
    ~DemoItemQueue()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // The next batch in order; empty when all items were taken.
    std::vector<DemoItem> next()
    {
        std::unique_lock lock(m_mutex);
        // Waits until a batch is ready or the producer has finished. Once m_done is set and the
        // deque is empty, every later call returns an empty vector at once.
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_done; });
        if (m_ready.empty())
            return {};
        std::vector<DemoItem> batch = std::move(m_ready.front());
        m_ready.pop_front();
        // Wakes the producer, which may be blocked because kAhead batches were already waiting.
        m_changed.notify_all();
        return batch;
    }

private:
    // 4096 items per batch, with at most kAhead = 4 finished batches held at a time. Memory stays
    // bounded while the writer and the producer overlap.
    static constexpr int kBatch = 4096;
    static constexpr std::size_t kAhead = 4;

    // Runs on m_thread. Items are built outside the lock, so the consumer can take batches
    // meanwhile. For 60000 items this yields 14 batches of 4096 and a last one of 2656.
    void produce()
    {
        DemoItemMaker maker;
        for (int first = 0; first < m_total; first += kBatch) {
            // min() trims the final batch so that indexes never reach m_total.
            std::vector<DemoItem> batch(std::size_t(std::min(kBatch, m_total - first)));
            for (std::size_t k = 0; k < batch.size(); ++k)
                maker.make(first + int(k), batch[k]);
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_ready.size() < kAhead || m_stop; });
            if (m_stop)
                return;
            m_ready.push_back(std::move(batch));
            m_changed.notify_all();
        }
        std::lock_guard lock(m_mutex);
        // Set only after the last batch has been pushed. next() therefore cannot report the end
        // while batches are still pending.
        m_done = true;
        m_changed.notify_all();
    }

    const int m_total;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<DemoItem>> m_ready;
    bool m_done = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace

void fillDemoCatalogue(Database &db, int scale)
{
    // Order matters: bulk must outlive tx so that its destructor runs after the transaction is
    // finished.
    BulkLoad bulk(db);
    Transaction tx(db);

    // Pictures: a handful of distinct JPEGs shared by many items.
    {
        // Picture numbers are 1 to partPictureKinds. An item's resimno is part.picture + 1,
        // matching the k + 1 used here.
        Statement pic(db, "INSERT INTO resim (resimno, jpeg) VALUES (?, ?)");
        for (int k = 0; k < partPictureKinds; ++k) {
            pic.bind(1, k + 1).bindBlob(2, partPictureJpeg(k));
            pic.run();
            pic.reset();
        }
    }

    // Rows first, indexes after: building an index once over sorted keys is far quicker than
    // keeping it while the rows arrive. The trigram table takes its rows in large batches.
    db.execScript("DROP INDEX IF EXISTS stok_kod_anahtar; DROP INDEX IF EXISTS stok_yeni; DROP INDEX IF EXISTS stok_kampanya;"
                  "DROP INDEX IF EXISTS stok_barkod");
    // SQLite full-text loading: the pending-data size is raised to 67108864 bytes while rows
    // arrive, and set back to 1048576 at the end. PostgreSQL instead drops the trigram index and
    // rebuilds it after the load.
    const bool sqlite = !db.isPostgreSql();
    if (sqlite)
        db.execScript("INSERT INTO stok_ara (stok_ara, rank) VALUES ('hashsize', 67108864)");
    else
        db.execScript("DROP INDEX IF EXISTS stok_ara_metin");

    // PostgreSQL takes the rows by COPY, a batch at a time per table; SQLite by prepared inserts.
    BulkInsert ins(db, "stok", {"stokno", "kod", "adi", "digeradi", "oem1", "oem2", "oem3", "oem4", "oemno", "ureticikodu",
                                "finishkod", "dpkod", "pkod", "ozelkod", "barkodno", "birim", "departman", "anagrup", "altgrup",
                                "marka", "model", "durum", "kalan", "alinansiparis", "verilensiparis", "listefiyat", "isk1",
                                "isk2", "isk3", "isk4", "kdv", "kampanya", "kampfiyat", "yeni", "resimno"});
    // One row per distinct code key of an item, linking that key to the item's stokno.
    BulkInsert code(db, "stok_kod", {"anahtar", "stokno"});
    // The rowid equals stokno, which ties each search text to its stok row.
    BulkInsert fts(db, "stok_ara", {"rowid", "metin"});

    // A scale below 1 still writes one full base catalogue of demoBaseItems items.
    DemoItemQueue items(demoBaseItems * std::max(1, scale));
    // Each loop turn writes one queue batch of up to 4096 items. The producer meanwhile builds the
    // next ones.
    for (std::vector<DemoItem> batch = items.next(); !batch.empty(); batch = items.next()) {
        for (const DemoItem &item : batch) {
            // The item carries its index, so the static texts can be looked up again here instead
            // of being copied into every DemoItem.
            const int i = item.index;
            const int stokno = i + 1;
            const PartKind &part = kParts[DemoItemMaker::partOf(i)];
            const Vehicle &veh = kVehicles[DemoItemMaker::vehicleOf(i)];
            const Maker &maker = kMakers[DemoItemMaker::makerOf(i)];
            ins.bind(1, stokno);
            ins.bindText(2, item.kod);
            ins.bindText(3, item.adi);
            // digeradi and the columns from unit to model are bound straight from the static
            // tables. Only the generated fields come from item.
            ins.bind(4, part.otherName);
            ins.bindText(5, item.oem1);
            ins.bindText(6, item.oem2);
            ins.bindText(7, item.oem3);
            ins.bindText(8, item.oem4);
            // oemno repeats oem1.
            ins.bindText(9, item.oem1);
            ins.bindText(10, item.uretici);
            ins.bindText(11, item.finishkod);
            ins.bindText(12, item.dpkod);
            ins.bindText(13, item.pkod);
            ins.bind(14, maker.name);
            // The barcode is unique per item: 869000000 + i.
            ins.bind(15, 869000000 + i);
            ins.bind(16, part.unit);
            ins.bind(17, part.department);
            ins.bind(18, part.mainGroup);
            ins.bind(19, part.subGroup);
            ins.bind(20, veh.make);
            ins.bind(21, veh.model);
            ins.bind(22, item.durum);
            ins.bind(23, item.kalan);
            ins.bind(24, item.alinan);
            ins.bind(25, item.verilen);
            ins.bind(26, item.list);
            ins.bind(27, item.isk1);
            ins.bind(28, item.isk2);
            ins.bind(29, item.isk3);
            ins.bind(30, 0.0);
            ins.bind(31, 20.0);
            ins.bind(32, item.campaign ? 1 : 0);
            ins.bind(33, item.kampfiyat);
            ins.bind(34, item.isNew ? 1 : 0);
            if (item.picture)
                ins.bind(35, part.picture + 1);
            else
                ins.bindNull(35);
            ins.row();

            for (int k = 0; k < item.keyCount; ++k) {
                code.bindText(1, item.keys[k]).bind(2, stokno);
                code.row();
            }
            fts.bind(1, stokno).bindText(2, item.searchText);
            fts.row();
        }
        // The three tables are flushed together once per batch, so the stok, stok_kod and stok_ara
        // rows of a batch go in side by side.
        ins.flush();
        code.flush();
        fts.flush();
    }
    if (sqlite)
        db.execScript("INSERT INTO stok_ara (stok_ara, rank) VALUES ('hashsize', 1048576)");
    else
        db.execScript("CREATE INDEX IF NOT EXISTS stok_ara_metin ON stok_ara USING gin (metin gin_trgm_ops)");
    // These are the indexes dropped before the load. They are now built once over the complete
    // tables, inside the same transaction.
    db.execScript("CREATE INDEX IF NOT EXISTS stok_kod_anahtar ON stok_kod(anahtar);"
                  "CREATE INDEX IF NOT EXISTS stok_yeni ON stok(yeni) WHERE yeni <> 0;"
                  "CREATE INDEX IF NOT EXISTS stok_kampanya ON stok(kampanya) WHERE kampanya <> 0;"
                  "CREATE INDEX IF NOT EXISTS stok_barkod ON stok(barkodno) WHERE barkodno <> 0");
    // Everything above is committed together: pictures, items, keys, search texts and indexes. The
    // queue, the inserters, tx and bulk are then destroyed in reverse order of declaration.
    tx.commit();
}

} // namespace telmora::server
