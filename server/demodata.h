#pragma once

#include <QString>

#include <span>

namespace telmora::server {

class Database;

// Deterministic pseudo-random numbers (SplitMix64) so every demo database is the same.
class DemoRandom
{
public:
    explicit DemoRandom(quint64 seed) : m_state(seed) {}
    quint64 next();
    int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); } // inclusive
    double unit() { return double(next() >> 11) / double(1ULL << 53); }
    bool chance(double p) { return unit() < p; }
    template <typename T, std::size_t N> const T &pick(const T (&a)[N]) { return a[below(int(N))]; }

private:
    quint64 m_state;
};

struct DemoAccount {
    const char *user;
    const char *password;
    int customerType;
    const char *workstation;
    const char *note;
};

// The accounts the demo data creates, with their registered workstations.
std::span<const DemoAccount> demoAccounts();

constexpr int demoBaseItems = 20000;

// Fills an empty database with the whole demo data set; the catalogue has demoBaseItems x scale
// items. Throws std::runtime_error when the database already holds data.
void fillDemoData(Database &db, int scale);

// Parts of it, used by fillDemoData (catalogue first: the rest prices and orders its items).
void fillDemoCatalogue(Database &db, int scale);
void fillDemoAccounts(Database &db);
void fillDemoHistory(Database &db);
void fillDemoMedia(Database &db);
// Customer 1's invoice paid in cash and by card: a statement row whose running balance is zero.
void fillDemoSettledInvoice(Database &db);

bool hasStock(Database &db);

// Registers (or moves) a workstation ID to the account with the user name; false for an unknown user.
bool registerWorkstation(Database &db, const QString &workstationId, const QString &userName);
// Turns the account's sign-in from a browser on or off; false when there is no such account.
bool setWebAccess(Database &db, const QString &userName, bool on);

} // namespace telmora::server
