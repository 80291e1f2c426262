/*
 * Seeds an empty database with the demo data set and offers two account tools. fillDemoData
 * refuses any database whose stok table holds a row. It fills the catalogue first, then runs the
 * account, history, media and settled-invoice steps inside one transaction that is committed at
 * the end. registerWorkstation and setWebAccess find the account by its user name and report false
 * when none matches.
 */
#include "demodata.h"

#include "schema.h"
#include "database.h"

#include <stdexcept>

namespace telmora::server {

quint64 DemoRandom::next()
{
    // Each call adds a fixed step to the state and scrambles the sum with shift-xor-multiply
    // rounds, so the same seed always gives the same sequence.
    quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

static const DemoAccount kAccounts[] = {
    {"YONETICI", "YONETICI1", 2, "DEMO-YONETICI", "senior salesperson: all customers, price changes"},
    {"SATICI", "SATICI1", 1, "DEMO-SATICI", "salesperson"},
    {"MUSTERI", "MUSTERI1", 3, "DEMO-MUSTERI", "customer account of customer 1"},
    {"BAYI", "BAYI1", 4, "DEMO-BAYI", "dealer account of customer 2 (no campaign prices)"},
    {"PASIF", "PASIF1", 3, "DEMO-PASIF", "inactive account (sign-in refused)"},
    {"GUNCELLE", "GUNCELLE1", 3, "DEMO-ESKI", "account expecting program version 4 (update)"},
};

std::span<const DemoAccount> demoAccounts()
{
    return kAccounts;
}

bool hasStock(Database &db)
{
    // EXISTS yields 1 or 0, so a single row in stok is enough to make fillDemoData refuse.
    return queryInt(db, "SELECT EXISTS (SELECT 1 FROM stok)") != 0;
}

void fillDemoData(Database &db, int scale)
{
    if (hasStock(db))
        throw std::runtime_error("the database already holds data; --demo needs a new database file");
    fillDemoCatalogue(db, scale);
    // Only the steps after the catalogue share this transaction; if any of them throws, commit is
    // never reached.
    Transaction tx(db);
    fillDemoAccounts(db);
    fillDemoHistory(db);
    fillDemoMedia(db);
    fillDemoSettledInvoice(db);
    tx.commit();
}

bool registerWorkstation(Database &db, const QString &workstationId, const QString &userName)
{
    Transaction tx(db);
    Statement user(db, "SELECT sirano FROM kullanici WHERE adi = ?");
    user.bind(1, userName);
    if (!user.step())
        return false;
    // An ID already on file is moved to this user, and its registration day stays the first one.
    Statement ins(db, "INSERT INTO istasyon (bilgisayarid, kullanici, kayittarihi) VALUES (?, ?, ?) "
                      "ON CONFLICT (bilgisayarid) DO UPDATE SET kullanici = excluded.kullanici");
    ins.bind(1, workstationId).bind(2, user.int64(0)).bind(3, dayNumberNow());
    ins.run();
    tx.commit();
    return true;
}

bool setWebAccess(Database &db, const QString &userName, bool on)
{
    Statement st(db, "UPDATE kullanici SET webgiris = ? WHERE adi = ?");
    st.bind(1, on ? 1 : 0).bind(2, userName);
    st.run();
    return db.changes() > 0;
}

} // namespace telmora::server
