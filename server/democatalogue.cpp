// The demo catalogue: Turkish automotive spare parts built from part kinds x vehicle models x makers.

#include "demodata.h"
#include "demomedia.h"
#include "searchtext.h"
#include "sqlitedb.h"

#include <QStringList>

#include <cmath>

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

struct Vehicle {
    const char *make;
    const char *model;
    const char *shortName;
    const char *oemPattern; // 9 = digit, A = letter
    double priceFactor;
};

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

struct Maker {
    const char *name;
    const char *prefix;
    double priceFactor;
};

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
static_assert(kPartCount * kVehicleCount * kMakerCount == demoBaseItems);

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
    const int r = rnd.below(100);
    if (r < 70) return 1;
    if (r < 80) return 0;
    if (r < 85) return 2;
    if (r < 92) return 3;
    if (r < 95) return 4;
    return 5;
}

} // namespace

void fillDemoCatalogue(Database &db, int scale)
{
    DemoRandom rnd(20240611);
    Transaction tx(db);

    // Pictures: a handful of distinct JPEGs shared by many items.
    {
        Statement pic(db, "INSERT INTO resim (resimno, jpeg) VALUES (?, ?)");
        for (int k = 0; k < partPictureKinds; ++k) {
            pic.bind(1, k + 1).bindBlob(2, partPictureJpeg(k));
            pic.run();
            pic.reset();
        }
    }

    // Bulk load with the code index dropped; rebuilding it once is far quicker than keeping it.
    db.execScript("DROP INDEX IF EXISTS stok_kod_anahtar");

    Statement ins(db, "INSERT INTO stok (stokno, kod, adi, digeradi, oem1, oem2, oem3, oem4, oemno, ureticikodu, "
                      "finishkod, dpkod, pkod, ozelkod, barkodno, birim, departman, anagrup, altgrup, marka, model, "
                      "durum, kalan, alinansiparis, verilensiparis, listefiyat, isk1, isk2, isk3, isk4, kdv, kampanya, "
                      "kampfiyat, yeni, resimno) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                      "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Statement code(db, "INSERT INTO stok_kod (anahtar, stokno) VALUES (?, ?)");
    Statement fts(db, "INSERT INTO stok_ara (rowid, metin) VALUES (?, ?)");

    const double isk1Choices[] = {0, 5, 10, 10, 15, 20};
    const double isk2Choices[] = {0, 0, 0, 5, 3};
    const double isk3Choices[] = {0, 0, 0, 0, 2};
    const int total = demoBaseItems * std::max(1, scale);
    for (int i = 0; i < total; ++i) {
        const int stokno = i + 1;
        const PartKind &part = kParts[i % kPartCount];
        const Vehicle &veh = kVehicles[(i / kPartCount) % kVehicleCount];
        const Maker &maker = kMakers[(i / (kPartCount * kVehicleCount)) % kMakerCount];
        const int series = i / demoBaseItems; // 0 for the base catalogue, then repeated series

        const QString kod = QString::fromLatin1(maker.prefix) + u'-' + QString::number(100000 + i);
        QString adi = QString::fromUtf8(part.name) + u' ' + QString::fromUtf8(veh.shortName);
        if (series > 0)
            adi += u" S" + QString::number(series);
        const QString oem1 = fromPattern(rnd, veh.oemPattern);
        const QString oem2 = rnd.chance(0.5) ? fromPattern(rnd, veh.oemPattern) : QString();
        const QString oem3 = rnd.chance(0.15) ? fromPattern(rnd, veh.oemPattern) : QString();
        // The vehicle maker's own number of the part: every maker's item for the same part and
        // vehicle carries it, so those items are each other's equivalents.
        DemoRandom ortak(0x4F454D0000ULL + quint64(i % (kPartCount * kVehicleCount)));
        const QString oem4 = fromPattern(ortak, veh.oemPattern);
        const QString uretici = QString::fromLatin1(maker.prefix) + u'.' + QString::number(rnd.between(1000, 9999)) + u'.'
                                + QString::number(rnd.between(100, 999));
        const double list = std::round(part.basePrice * veh.priceFactor * maker.priceFactor * (0.9 + rnd.unit() * 0.2) * 20)
                            / 20.0;
        const int durum = pickStatus(rnd);
        const double kalan = durum == 1 ? rnd.between(1, 250) : 0;
        const bool baseItem = series == 0;
        const bool campaign = baseItem && rnd.chance(0.03);
        const bool isNew = baseItem && rnd.chance(0.02);
        const bool picture = rnd.chance(0.35);

        int c = 0;
        ins.bind(++c, stokno).bind(++c, kod).bind(++c, adi).bind(++c, QString::fromUtf8(part.otherName));
        ins.bind(++c, oem1).bind(++c, oem2).bind(++c, oem3).bind(++c, oem4);
        ins.bind(++c, oem1).bind(++c, uretici);
        ins.bind(++c, u'F' + QString::number(10000 + (i * 7919) % 90000));
        ins.bind(++c, u"DP" + QString::number(i % 997));
        ins.bind(++c, QString::number(i % 50));
        ins.bind(++c, QString::fromUtf8(maker.name));
        ins.bind(++c, 869000000 + i);
        ins.bind(++c, QString::fromUtf8(part.unit)).bind(++c, QString::fromUtf8(part.department));
        ins.bind(++c, QString::fromUtf8(part.mainGroup)).bind(++c, QString::fromUtf8(part.subGroup));
        ins.bind(++c, QString::fromUtf8(veh.make)).bind(++c, QString::fromUtf8(veh.model));
        ins.bind(++c, durum).bind(++c, kalan);
        ins.bind(++c, double(rnd.chance(0.2) ? rnd.between(1, 40) : 0));
        ins.bind(++c, double(durum == 3 ? rnd.between(10, 100) : 0));
        ins.bind(++c, list);
        ins.bind(++c, rnd.pick(isk1Choices)).bind(++c, rnd.pick(isk2Choices)).bind(++c, rnd.pick(isk3Choices));
        ins.bind(++c, 0.0).bind(++c, 20.0);
        ins.bind(++c, campaign ? 1 : 0);
        ins.bind(++c, campaign ? std::round(list * (0.70 + rnd.unit() * 0.15) * 20) / 20.0 : 0.0);
        ins.bind(++c, isNew ? 1 : 0);
        if (picture)
            ins.bind(++c, part.picture + 1);
        else
            ins.bindNull(++c);
        ins.run();
        ins.reset();

        QStringList keys{codeKey(kod), codeKey(oem1), codeKey(uretici), codeKey(oem4)};
        if (!oem2.isEmpty())
            keys << codeKey(oem2);
        if (!oem3.isEmpty())
            keys << codeKey(oem3);
        keys.removeDuplicates();
        for (const QString &k : std::as_const(keys)) {
            code.bind(1, k).bind(2, stokno);
            code.run();
            code.reset();
        }
        fts.bind(1, stokno)
            .bind(2, foldSearchText(adi + u' ' + QString::fromUtf8(part.otherName) + u' ' + QString::fromUtf8(veh.make) + u' '
                                    + QString::fromUtf8(veh.model) + u' ' + QString::fromUtf8(part.mainGroup) + u' '
                                    + QString::fromUtf8(maker.name)));
        fts.run();
        fts.reset();
    }
    db.execScript("CREATE INDEX IF NOT EXISTS stok_kod_anahtar ON stok_kod(anahtar)");
    tx.commit();
}

} // namespace telmora::server
