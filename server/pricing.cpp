#include "pricing.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace telmora::server {

double roundCents(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Shortest decimal text that reads back as the same double, then decimal rounding on it.
    // (to_chars/from_chars: the same digits as printf's %.15g and strtod, without the locale).
    char buf[64];
    const auto printed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    double v = value;
    std::from_chars(buf, printed.ptr, v);
    const double scaled = v * 100.0;
    // scaled is at most one ulp away from the intended decimal; nudge by a relative epsilon so an
    // intended .5 is not lost below it.
    const double nudge = std::fabs(scaled) * 1e-12 + 1e-9;
    const double r = scaled >= 0 ? std::floor(scaled + 0.5 + nudge) : -std::floor(-scaled + 0.5 + nudge);
    const double result = r / 100.0;
    return result == 0 ? 0.0 : result; // no negative zero
}

double netOf(double price, const double rates[4])
{
    double net = price;
    for (int i = 0; i < 4; ++i)
        net = net * (100.0 - rates[i]) / 100.0;
    return roundCents(net);
}

static QString rateText(double r)
{
    // Turkish decimal comma; only the digits needed.
    QString t = QString::number(r, 'f', 2);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    t.replace(u'.', u',');
    return t;
}

QString discountText(const double rates[4])
{
    QString out;
    for (int i = 0; i < 4; ++i) {
        if (rates[i] <= 0)
            continue;
        if (!out.isEmpty())
            out += u'+';
        out += rateText(rates[i]);
    }
    return out;
}

Price priceFor(const PriceInput &in)
{
    Price p;
    p.listPrice = roundCents(in.listPrice);
    const bool campaign = in.campaign && in.customerGetsCampaigns && in.campaignPrice > 0;
    if (campaign) {
        p.k = 1;
        p.campaignPrice = roundCents(in.campaignPrice);
        p.fiyat = p.campaignPrice;
        p.net = p.campaignPrice;
        p.totalRate = p.listPrice > 0 ? roundCents(100.0 * (p.listPrice - p.net) / p.listPrice) : 0;
        p.discountText = p.totalRate > 0 ? u'%' + rateText(p.totalRate) : QString();
    } else {
        p.fiyat = p.listPrice;
        for (int i = 0; i < 4; ++i)
            p.rates[i] = in.rates[i];
        if (in.customerRate > p.rates[0])
            p.rates[0] = in.customerRate;
        p.net = netOf(p.fiyat, p.rates);
        p.totalRate = p.listPrice > 0 ? roundCents(100.0 * (p.listPrice - p.net) / p.listPrice) : 0;
        p.discountText = discountText(p.rates);
    }
    p.vatIncluded = roundCents(p.net * (100.0 + in.vatRate) / 100.0);
    return p;
}

LineAmounts lineAmounts(double quantity, double unitPrice, const double rates[4], double vatRate)
{
    LineAmounts a;
    a.netBirimFiyat = netOf(unitPrice, rates);
    a.tutar = roundCents(quantity * unitPrice);
    a.netTutar = roundCents(quantity * a.netBirimFiyat);
    a.indirimTutar = roundCents(a.tutar - a.netTutar);
    a.vergiTutari = roundCents(a.netTutar * vatRate / 100.0);
    a.kdvliTutar = roundCents(a.netTutar + a.vergiTutari);
    return a;
}

} // namespace telmora::server
