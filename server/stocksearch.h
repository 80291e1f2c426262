#pragma once

#include "pricing.h"

#include "remote/mobilstokunit.h"
#include "remote/wire.h"
#include "remote/wirewriter.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace telmora::server {

class Database;
class Statement;

// How a customer is priced: the general discount and whether campaign prices apply.
struct CustomerTerms {
    double rate = 0;
    bool campaigns = true;
};
// Terms of customer `carino` as seen by a user of `customerType` (type 4 never gets campaign prices).
// An unknown customer gets list prices.
CustomerTerms customerTerms(Database &db, qint32 carino, int customerType = 3);

// Optional narrowing of a search (the filtered search variant).
struct StockFilter {
    QString department, mainGroup, subGroup;
    bool campaignOnly = false, newOnly = false, inStockOnly = false, withPicture = false;
    // The vehicle: brand and model as the catalogue spells them.
    QString make, model;
    bool any() const;
};

constexpr int maxSearchRows = 1000;
constexpr int maxSearchText = 200;  // characters looked at
constexpr int maxSearchWords = 12;

// Stock numbers matching a search text, best first: exact code / OEM / manufacturer code matches,
// then code prefixes, then items whose name words contain every word of the text. At most `limit`.
std::vector<qint32> searchStock(Database &db, const QString &text, const StockFilter &filter, int limit = maxSearchRows);

// One stock with the customer's prices.
struct StockRow {
    qint32 stokno = 0;
    int durum = 0;
    QString oem1, oem2, oem3, oem4, kod, adi, finishkod, ureticikodu;
    int resim = 0;
    qint32 barkodno = 0;
    QString digeradi, dpkod, oemno, birim, marka, model, anagrup, altgrup, departman, ozelkod;
    double kalan = 0;
    QString pkod;
    double kdv = 20, alinan = 0, verilen = 0;
    int yeni = 0;
    double isk[4] = {0, 0, 0, 0};
    Price price;
};

// Rows of the given stocks in the given order (unknown numbers are skipped).
std::vector<StockRow> loadStock(Database &db, const std::vector<qint32> &ids, const CustomerTerms &terms,
                                const StockFilter &filter = {});
// A customer's terms and the rows of the given stocks at its prices, read in one statement.
struct CustomerStock {
    CustomerTerms terms;
    std::vector<StockRow> rows;   // in the given order, unknown numbers skipped
};
// Nothing when the customer does not exist.
std::optional<CustomerStock> loadCustomerStock(Database &db, qint32 carino, int customerType, const std::vector<qint32> &ids);
// The lines of order `idno` of customer `carino`, each with its stock at the customer's prices
// (none when the stock is gone from the catalogue), and the customer's terms, in one statement.
struct OrderedStock {
    qint32 stokno = 0;
    double miktar = 0;
    std::optional<StockRow> row;
};
struct CustomerOrderStock {
    CustomerTerms terms;
    std::vector<OrderedStock> lines;   // in the order's line order; none when the order is not the customer's
};
// Nothing when the customer does not exist.
std::optional<CustomerOrderStock> loadOrderStock(Database &db, qint32 carino, int customerType, qint32 idno);
// Rows of a where-clause over stok (aliased s), e.g. "s.yeni <> 0".
std::vector<StockRow> loadStockWhere(Database &db, const char *where, const CustomerTerms &terms, int limit);

// An item sharing an OEM number or the manufacturer code with another, and the code it shares (as
// the item itself carries it).
struct Equivalent {
    StockRow row;
    QString sharedCode;
};
// The equivalents of stock `stokno` (itself left out): items in stock first, then by the other
// statuses, out of stock last; cheaper first within a status. At most `limit`.
std::vector<Equivalent> findEquivalents(Database &db, qint32 stokno, const CustomerTerms &terms,
                                        int limit = maxSearchRows);

// The stock list columns (stock search, new items, campaign items).
remote::RawJson stockTable(const std::vector<StockRow> &rows);
// The stock list columns and ORTAKKOD, the shared code.
remote::RawJson equivalentsTable(const std::vector<Equivalent> &rows);
// stockTable(loadStock(db, ids, terms, filter)) written straight from the database rows.
remote::RawJson stockAnswer(Database &db, const std::vector<qint32> &ids, const CustomerTerms &terms,
                            const StockFilter &filter = {});
TMobilStok toMobilStok(const StockRow &row);

} // namespace telmora::server
