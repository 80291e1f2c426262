/*
 * Reads one customer's basket lines and order lines into OrderLine values and turns them into the
 * two shapes the client reads: a typed table and TMobilSepet records. Both queries select 22 line
 * columns followed by the 23 stock and customer columns of kStockAndCustomer, in the order
 * readLine consumes them, so basketLines fills the order-only columns with constants. lineTable
 * writes one value per declared field in field order, and toMobilSepet copies the same values into
 * a record; both take their amounts from lineAmounts, so a line costs the same in either shape.
 */
#include "orderlines.h"

#include "pricing.h"
#include "database.h"
#include "sqltable.h"

#include <cmath>

namespace telmora::server {

namespace {

// Shared tail of both SELECTs; its 23 columns map to the 16 texts, durum, eldeki, alinan, verilen,
// carikod, cariadi and veren in readLine, and a line whose giver has no user row is named MERKEZ.
const char kStockAndCustomer[] =
    "s.kod, s.finishkod, s.oemno, s.adi, s.oem1, s.oem2, s.oem3, s.oem4, s.ureticikodu, s.digeradi, s.dpkod, "
    "s.marka, s.model, s.anagrup, s.ozelkod, s.pkod, s.durum, s.kalan, s.alinansiparis, s.verilensiparis, "
    "c.carikod, c.cariadi, COALESCE(k.adi, 'MERKEZ') ";

OrderLine readLine(Statement &st)
{
    OrderLine l;
    // c counts columns from 0 in select order; adding or moving a column in either query shifts
    // every read after it.
    int c = 0;
    l.sirano = st.int32(c++);
    l.carino = st.int32(c++);
    l.stokno = st.int32(c++);
    l.miktar = st.real(c++);
    l.birimfiyat = st.real(c++);
    l.ilkfiyat = st.real(c++);
    // ind is filled from ind1 to ind4 in turn, one column each.
    for (double &r : l.ind)
        r = st.real(c++);
    l.kdv = st.real(c++);
    l.sec = st.int32(c++);
    l.verenid = st.int32(c++);
    l.tarih = st.real(c++);
    l.aciklama = st.text(c++);
    l.idno = st.int32(c++);
    l.teslimedilen = st.real(c++);
    l.bakiye = st.real(c++);
    l.teslimid = st.int32(c++);
    l.kargoid = st.int32(c++);
    l.teslimadi = st.text(c++);
    l.kargoadi = st.text(c++);
    QString *texts[] = {&l.kod, &l.finishkod, &l.oemno, &l.stokadi, &l.oem1, &l.oem2, &l.oem3, &l.oem4,
                        &l.ureticikodu, &l.digeradi, &l.dpkod, &l.marka, &l.model, &l.anagrup, &l.ozelkod, &l.pkod};
    for (QString *t : texts)
        *t = st.text(c++);
    l.durum = st.int32(c++);
    // eldeki is the stock's kalan, while bakiye above is the order line's own kalan.
    l.eldeki = st.real(c++);
    l.alinan = st.real(c++);
    l.verilen = st.real(c++);
    l.carikod = st.text(c++);
    l.cariadi = st.text(c++);
    l.veren = st.text(c++);
    return l;
}

} // namespace

QString timeOfDay(double dayNumber)
{
    // The fractional part of the day number is the time of day: 45000.75 gives 1080 minutes,
    // "18:00".
    const double frac = dayNumber - std::floor(dayNumber);
    // Rounding to the minute reaches 1440 just before midnight; the modulo turns that into "00:00"
    // instead of "24:00".
    const int minutes = int(std::lround(frac * 24 * 60)) % (24 * 60);
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::vector<OrderLine> basketLines(Database &db, qint32 carino)
{
    // The order-only columns are constants: ilkfiyat repeats birimfiyat, idno, teslimedilen,
    // bakiye, teslimid and kargoid are 0, and both names are empty.
    Statement st(db, (std::string("SELECT b.sirano, b.carino, b.stokno, b.miktar, b.birimfiyat, b.birimfiyat, b.ind1, b.ind2, "
                                  "b.ind3, b.ind4, b.kdv, b.sec, b.verenid, b.tarih, b.aciklama, 0, 0, 0, 0, 0, '', '', ")
                      + kStockAndCustomer
                      + "FROM sepet b JOIN stok s ON s.stokno = b.stokno JOIN cari c ON c.carino = b.carino "
                        "LEFT JOIN kullanici k ON k.sirano = b.verenid WHERE b.carino = ? ORDER BY b.sirano")
                         .c_str());
    st.bind(1, carino);
    std::vector<OrderLine> lines;
    while (st.step())
        lines.push_back(readLine(st));
    return lines;
}

std::vector<OrderLine> orderLines(Database &db, qint32 carino, qint32 idno, qint32 stokno, bool outstandingOnly)
{
    // sec is fixed to 1 for order lines.
    Statement st(db, (std::string("SELECT l.sirano, l.carino, l.stokno, l.miktar, l.birimfiyat, l.ilkfiyat, l.ind1, l.ind2, "
                                  "l.ind3, l.ind4, l.kdv, 1, l.verenid, l.tarih, l.aciklama, l.idno, l.teslimedilen, l.kalan, "
                                  "o.teslimid, o.kargoid, COALESCE(t.adi, ''), COALESCE(kt.adi, ''), ")
                      + kStockAndCustomer
                      + "FROM siparissatir l JOIN siparis o ON o.idno = l.idno JOIN stok s ON s.stokno = l.stokno "
                        "JOIN cari c ON c.carino = l.carino LEFT JOIN kullanici k ON k.sirano = l.verenid "
                        "LEFT JOIN teslim t ON t.id = o.teslimid LEFT JOIN kargotur kt ON kt.id = o.kargoid "
                        "WHERE l.carino = ?1 AND (?2 = 0 OR l.idno = ?2) AND (?3 = 0 OR l.stokno = ?3) "
                        "AND (?4 = 0 OR l.kalan > 0) ORDER BY l.tarih DESC, l.sirano")
                         .c_str());
    // Each numbered parameter is bound once and reused: 0 for idno or stokno drops that filter,
    // and outstandingOnly keeps only lines whose kalan is above 0; lines come newest first.
    st.bind(1, carino).bind(2, idno).bind(3, stokno).bind(4, outstandingOnly ? 1 : 0);
    std::vector<OrderLine> lines;
    while (st.step())
        lines.push_back(readLine(st));
    return lines;
}

remote::RawJson lineTable(const std::vector<OrderLine> &lines, LineColumns kind)
{
    // Built once, on first call; the order list is the basket list with eight fields appended, so
    // the first 53 columns mean the same in both.
    static const QList<FieldDef> basket = fieldDefs({
        {"SEC", FieldType::Int32},           {"VERILISTARIHI", FieldType::DateTime}, {"SIRANO", FieldType::Int32},
        {"SIPARISNO", FieldType::Int32},     {"CARINO", FieldType::Int32},        {"TARIH", FieldType::DateTime},
        {"AKTAR", FieldType::Int32},         {"STOKNO", FieldType::Int32},        {"BARKOD", FieldType::Text, 50},
        {"FINISHKOD", FieldType::Text, 50},  {"OEMNO", FieldType::Text, 50},      {"STOKADI", FieldType::Text, 150},
        {"MIKTAR", FieldType::Float},        {"BIRIMFIYAT", FieldType::Float},    {"TUTAR", FieldType::Float},
        {"INDIRIMYAZI", FieldType::Text, 40}, {"INDIRIMORANI1", FieldType::Float}, {"INDIRIMORANI2", FieldType::Float},
        {"INDIRIMORANI3", FieldType::Float}, {"INDIRIMTUTAR", FieldType::Float},  {"NETBIRIMFIYAT", FieldType::Float},
        {"KDV", FieldType::Float},           {"VERGITUTARI", FieldType::Float},   {"NETTUTAR", FieldType::Float},
        {"KDVLITUTAR", FieldType::Float},    {"KUR", FieldType::Text, 5},         {"KURTL", FieldType::Float},
        {"VERENIDNO", FieldType::Int32},     {"SAAT", FieldType::Text, 8},        {"TESLIMID", FieldType::Int32},
        {"KARGOID", FieldType::Int32},       {"ACIKLAMA", FieldType::Text, 250},  {"IDNO", FieldType::Int32},
        {"VERENSIRANO", FieldType::Int32},   {"VEREN", FieldType::Text, 50},      {"CARIKOD", FieldType::Text, 25},
        {"CARIADI", FieldType::Text, 100},   {"OEM1", FieldType::Text, 50},       {"OEM2", FieldType::Text, 50},
        {"OEM3", FieldType::Text, 50},       {"OEM4", FieldType::Text, 50},       {"STOK_STOKNO", FieldType::Int32},
        {"URETICIKODU", FieldType::Text, 50}, {"DIGERADI", FieldType::Text, 150}, {"DPKOD", FieldType::Text, 50},
        {"MARKA", FieldType::Text, 50},      {"MODEL", FieldType::Text, 100},     {"ANAGRUP", FieldType::Text, 50},
        {"OZELKOD", FieldType::Text, 50},    {"PKOD", FieldType::Text, 20},       {"DURUM", FieldType::Int32},
        {"KALAN", FieldType::Float},         {"INDIRIMORANI4", FieldType::Float},
    });
    static const QList<FieldDef> order = basket + fieldDefs({
        {"ILKFIYAT", FieldType::Float},      {"TESLIMEDILEN", FieldType::Float},  {"STOKHAR_NO", FieldType::Int32},
        {"ELDEKI", FieldType::Float},        {"ALINANSIPARIS", FieldType::Float}, {"VERILENSIPARIS", FieldType::Float},
        {"TESLIM", FieldType::Text, 50},     {"KARGO", FieldType::Text, 50},
    });
    const bool isOrder = kind == LineColumns::Order;
    // The chosen field list must match the add calls below one for one, in order: 53 values per
    // basket line, 61 per order line.
    remote::TableWriter w(isOrder ? order : basket, qsizetype(lines.size()) * 700 + 4096);
    for (const OrderLine &l : lines) {
        const LineAmounts a = lineAmounts(l.miktar, l.birimfiyat, l.ind, l.kdv);
        w.addInt(l.sec);
        // VERILISTARIHI and TARIH both carry the line's tarih, and AKTAR is always 0.
        w.addDouble(l.tarih);
        w.addInt(l.sirano);
        w.addInt(l.idno);
        w.addInt(l.carino);
        w.addDouble(l.tarih);
        w.addInt(0);
        w.addInt(l.stokno);
        w.addText(l.kod);
        w.addText(l.finishkod);
        w.addText(l.oemno);
        w.addText(l.stokadi);
        w.addDouble(l.miktar);
        w.addDouble(l.birimfiyat);
        w.addDouble(a.tutar);
        w.addText(discountText(l.ind));
        w.addDouble(l.ind[0]);
        w.addDouble(l.ind[1]);
        w.addDouble(l.ind[2]);
        w.addDouble(a.indirimTutar);
        w.addDouble(a.netBirimFiyat);
        w.addDouble(l.kdv);
        w.addDouble(a.vergiTutari);
        w.addDouble(a.netTutar);
        w.addDouble(a.kdvliTutar);
        // Every line is in TL at rate 1.
        w.addText(u"TL");
        w.addDouble(1.0);
        w.addInt(l.verenid);
        w.addText(timeOfDay(l.tarih));
        w.addInt(l.teslimid);
        w.addInt(l.kargoid);
        w.addText(l.aciklama);
        w.addInt(l.idno);
        w.addInt(l.verenid);
        w.addText(l.veren);
        w.addText(l.carikod);
        w.addText(l.cariadi);
        w.addText(l.oem1);
        w.addText(l.oem2);
        w.addText(l.oem3);
        w.addText(l.oem4);
        w.addInt(l.stokno);
        w.addText(l.ureticikodu);
        w.addText(l.digeradi);
        w.addText(l.dpkod);
        w.addText(l.marka);
        w.addText(l.model);
        w.addText(l.anagrup);
        w.addText(l.ozelkod);
        w.addText(l.pkod);
        w.addInt(l.durum);
        // KALAN holds the outstanding quantity for orders but the stock on hand for the basket.
        w.addDouble(isOrder ? l.bakiye : l.eldeki);
        w.addDouble(l.ind[3]);
        if (isOrder) {
            w.addDouble(l.ilkfiyat);
            w.addDouble(l.teslimedilen);
            // STOKHAR_NO repeats the line's sirano.
            w.addInt(l.sirano);
            w.addDouble(l.eldeki);
            w.addDouble(l.alinan);
            w.addDouble(l.verilen);
            w.addText(l.teslimadi);
            w.addText(l.kargoadi);
        }
    }
    return remote::RawJson{w.finish()};
}

TMobilSepet toMobilSepet(const OrderLine &l)
{
    // The amounts are computed the same way lineTable computes them, so the record and table forms
    // agree.
    const LineAmounts a = lineAmounts(l.miktar, l.birimfiyat, l.ind, l.kdv);
    TMobilSepet m;
    m.FStokNo = l.stokno;
    m.FTARIH = l.tarih;
    m.FSIRANO = l.sirano;
    m.FCARIADI = l.cariadi;
    m.FVERILISTARIHI = l.tarih;
    m.FDurum = l.durum;
    m.FMIKTAR = l.miktar;
    m.FVERENIDNO = l.verenid;
    m.FNETTUTAR = a.netTutar;
    m.FKDVLITUTAR = a.kdvliTutar;
    m.FKDV = l.kdv;
    m.FSAAT = timeOfDay(l.tarih);
    m.FVERGITUTARI = a.vergiTutari;
    m.FPKod = l.pkod;
    m.FMODEL = l.model;
    m.FINDIRIMTUTAR = a.indirimTutar;
    m.FSTOK_STOKNO = l.stokno;
    m.FBIRIMFIYAT = l.birimfiyat;
    m.FSEC = l.sec;
    m.FOEM1 = l.oem1;
    m.FOEM2 = l.oem2;
    m.FOEM3 = l.oem3;
    m.FOEM4 = l.oem4;
    m.FAnaGrup = l.anagrup;
    m.FMARKA = l.marka;
    m.FVEREN = l.veren;
    m.FSTOKADI = l.stokadi;
    m.FCARINO = l.carino;
    m.FVERENSIRANO = l.verenid;
    m.FINDIRIMORANI1 = l.ind[0];
    m.FINDIRIMORANI2 = l.ind[1];
    m.FINDIRIMORANI3 = l.ind[2];
    m.FKUR = QStringLiteral("TL");
    // FSIPARISNO and FIDNO both carry idno, which is 0 for basket lines.
    m.FSIPARISNO = l.idno;
    m.FIDNO = l.idno;
    m.FOzelKod = l.ozelkod;
    m.FDpKod = l.dpkod;
    m.FKURTL = 1;
    m.FDIGERADI = l.digeradi;
    m.FBarkod = l.kod;
    m.FTUTAR = a.tutar;
    m.FURETICIKODU = l.ureticikodu;
    // FKalan is the stock on hand even for order lines, and FBarkod above takes the stock code
    // kod.
    m.FKalan = l.eldeki;
    m.FFINISHKOD = l.finishkod;
    m.FCARIKOD = l.carikod;
    m.FNETBIRIMFIYAT = a.netBirimFiyat;
    m.FOemNo = l.oemno;
    m.FTESLIMID = l.teslimid;
    m.FKARGOID = l.kargoid;
    return m;
}

} // namespace telmora::server
