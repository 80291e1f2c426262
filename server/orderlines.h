#pragma once

#include "remote/mobilstokunit.h"
#include "remote/wire.h"

#include <QString>

#include <vector>

namespace telmora::server {

class Database;

// A basket line or an order line with its stock, customer and computed amounts.
struct OrderLine {
    qint32 sirano = 0, carino = 0, stokno = 0;
    double miktar = 0, birimfiyat = 0, ilkfiyat = 0;
    double ind[4] = {0, 0, 0, 0};
    double kdv = 20;
    int sec = 0;
    qint32 verenid = 0;
    double tarih = 0;
    QString aciklama;
    qint32 idno = 0; // the order, 0 for a basket line
    double teslimedilen = 0, bakiye = 0;
    qint32 teslimid = 0, kargoid = 0;
    QString teslimadi, kargoadi;
    QString kod, finishkod, oemno, stokadi, oem1, oem2, oem3, oem4, ureticikodu, digeradi, dpkod, marka, model,
        anagrup, ozelkod, pkod;
    int durum = 0;
    double eldeki = 0, alinan = 0, verilen = 0;
    QString carikod, cariadi, veren;
};

std::vector<OrderLine> basketLines(Database &db, qint32 carino);
// Lines of customer `carino` (none for a number below 1): of one order (idno > 0) or of all its
// orders (idno 0), optionally of one stock only, optionally only those with an outstanding balance.
std::vector<OrderLine> orderLines(Database &db, qint32 carino, qint32 idno, qint32 stokno, bool outstandingOnly);

enum class LineColumns { Basket, Order };
remote::RawJson lineTable(const std::vector<OrderLine> &lines, LineColumns kind);
TMobilSepet toMobilSepet(const OrderLine &line);

QString timeOfDay(double dayNumber); // "14:05"

} // namespace telmora::server
