#pragma once

#include <QString>

namespace telmora::server {

// Money to cents, halves away from zero. Works on the decimal value, so 0.125 -> 0.13 and
// 1.005 -> 1.01 although neither is exact in binary.
double roundCents(double value);

// The prices of one stock for one customer.
struct PriceInput {
    double listPrice = 0;       // list price before any discount
    double rates[4] = {0, 0, 0, 0}; // stock discount rates, percent
    double customerRate = 0;    // the customer's general discount, percent
    double vatRate = 20;        // percent
    bool campaign = false;      // campaign flag of the stock
    double campaignPrice = 0;
    bool customerGetsCampaigns = true;
};

struct Price {
    int k = 0;                 // 1 when the campaign price applies
    double fiyat = 0;          // unit price before discounts (campaign price when k = 1)
    double listPrice = 0;      // LISTEFIYAT1
    double campaignPrice = 0;  // KAMPFIYAT, 0 without a campaign for this customer
    double rates[4] = {0, 0, 0, 0}; // IND1..IND4 actually applied
    double net = 0;            // NETFIYAT
    double vatIncluded = 0;    // KDVDAHIL
    double totalRate = 0;      // INDIRIM: the combined discount in percent
    QString discountText;      // INDIRIMYAZI
};

// The pricing rule: without a campaign the net price is the list price reduced by each of the four
// discount rates in turn, the first rate being the larger of the stock's first rate and the
// customer's general discount; with a campaign (and a customer entitled to campaigns) the campaign
// price is the net price and no further discount applies. VAT-included = net with VAT. Every
// amount is rounded to cents.
Price priceFor(const PriceInput &in);

// Net unit price of a price reduced by the rates in turn, rounded to cents.
double netOf(double price, const double rates[4]);

// "10+5+2,5" for the non-zero rates; "" without discount.
QString discountText(const double rates[4]);

// The amounts of an order or basket line.
struct LineAmounts {
    double tutar = 0;         // gross: quantity x unit price
    double indirimTutar = 0;  // discount amount
    double netBirimFiyat = 0;
    double netTutar = 0;      // gross - discount
    double vergiTutari = 0;   // VAT of the net amount
    double kdvliTutar = 0;    // net + VAT
};
LineAmounts lineAmounts(double quantity, double unitPrice, const double rates[4], double vatRate);

} // namespace telmora::server
