// A settled invoice on the statement of customer 1 (the customer demo account): invoiced before
// its opening balance and paid in cash and by card, so the running balance comes back to exactly
// zero after movements with cents, and the statement always holds a cash collection and a card
// collection with a virtual-POS receipt. Made last, so the rows of the rest keep their numbers.

#include "demodata.h"
#include "pricing.h"
#include "schema.h"
#include "database.h"

#include <cmath>

namespace telmora::server {

void fillDemoSettledInvoice(Database &db)
{
    constexpr qint32 carino = 1;
    const double today = std::floor(dayNumberNow());
    const double invDate = today - 200;
    const double payDate = today - 196;
    constexpr int term = 30;

    struct Line {
        qint32 stokno;
        double qty, price, ind1, ind2, vat;
    };
    const Line lines[] = {{1, 4, 187.35, 10, 0, 20}, {2, 2, 642.90, 10, 5, 20}, {3, 3, 58.45, 12.5, 0, 20}};

    Statement invoice(db, "INSERT INTO fatura (carino, tarih, evrakno, tur, vade, saticino, siparis, irsaliye) "
                          "VALUES (?, ?, ?, 'Satış Faturası', ?, 1, NULL, ?)");
    invoice.bindAll(carino, invDate, "TLM000900001", term, "IRS00900001");
    invoice.run();
    const qint64 fidno = db.lastInsertId();
    Statement invLine(db, "INSERT INTO faturasatir (idno, stokno, miktar, birimfiyat, ind1, ind2, kdv) VALUES (?, ?, ?, ?, ?, ?, ?)");
    double total = 0;
    for (const Line &l : lines) {
        invLine.bindAll(qint32(fidno), l.stokno, l.qty, l.price, l.ind1, l.ind2, l.vat);
        invLine.run();
        invLine.reset();
        const double rates[4] = {l.ind1, l.ind2, 0, 0};
        total = roundCents(total + lineAmounts(l.qty, l.price, rates, l.vat).kdvliTutar);
    }

    Statement move(db, "INSERT INTO carihareket (carino, tarih, turadi, evrak, borc, alacak, kur, idno, vade, aciklama) "
                       "VALUES (?, ?, ?, ?, ?, ?, 'TL', ?, ?, ?)");
    move.bindAll(carino, invDate, "Satış Faturası", "TLM000900001", total, 0.0, qint32(fidno), invDate + term,
                 QStringLiteral("Peşin satış"));
    move.run();
    move.reset();

    // Paid in two parts; the second settles the invoice to the cent.
    const double cash = roundCents(total * 0.35);
    const double card = roundCents(total - cash);
    Statement coll(db, "INSERT INTO tahsilat (carino, tarih, tur, cins, vade, tutar, aciklama, evrakno, ref) "
                       "VALUES (?, ?, 'Tahsilat', ?, ?, ?, ?, ?, ?)");
    Statement pos(db, "INSERT INTO sanalpos (tahsilat, kartsahibi, kartno, banka, taksit, onaykodu, tutar, tarih) "
                      "VALUES (?, ?, ?, ?, 1, ?, ?, ?)");
    const struct {
        const char *kind;
        double amount;
        const char *evrak;
        double time;
    } parts[] = {{"Nakit", cash, "THS0900001", 10.0 / 24}, {"Kredi Kartı", card, "THS0900002", 11.5 / 24}};
    for (const auto &p : parts) {
        const QString kind = QString::fromUtf8(p.kind);
        const bool byCard = kind == u"Kredi Kartı";
        coll.bindAll(carino, payDate + p.time, kind, payDate, p.amount,
                     byCard ? QStringLiteral("Sanal POS ile ödeme") : kind + u" tahsilat", p.evrak,
                     QStringLiteral("R%1").arg(QLatin1String(p.evrak).mid(3)));
        coll.run();
        coll.reset();
        const qint64 cidno = db.lastInsertId();
        if (byCard) {
            pos.bindAll(qint32(cidno), QStringLiteral("ŞÜKRÜ ÇAĞLAYAN"), "5400 **** **** 4821", "ÖRNEK BANK A.Ş.", "731905",
                        p.amount, payDate + p.time);
            pos.run();
            pos.reset();
        }
        move.bindAll(carino, payDate + p.time, "Tahsilat", p.evrak, 0.0, p.amount, qint32(cidno), payDate,
                     kind + u" tahsilat");
        move.run();
        move.reset();
    }
}

} // namespace telmora::server
