#pragma once

#include <QString>

#include <optional>

namespace telmora::server {

class Storage;

// The account a session token stands for: what every call is authorized from.
struct Account {
    qint32 sirano = 0;        // kullanici.sirano
    int customerType = 0;     // 1 salesperson, 2 senior salesperson, 3 customer, 4 dealer
    qint32 carino = 0;        // the own customer of types 3 and 4
    qint32 saticino = 0;      // the salesperson of type 1 (and 2)
    QString workstation;      // where the session was opened
};

// Session tokens in the database (table `oturum`), so several server instances share them. The
// table keeps a digest of each token, never the token. A token lives `lifetimeSeconds` from its
// last use; use renews it (written at most every renewSeconds). An account made inactive loses its
// sessions at once.
class Sessions
{
public:
    static constexpr qint64 defaultLifetimeSeconds = 12 * 3600;
    static constexpr qint64 renewSeconds = 300;

    explicit Sessions(Storage &storage, qint64 lifetimeSeconds = defaultLifetimeSeconds);

    qint64 lifetimeSeconds() const { return m_lifetime; }

    // A new token (256 random bits as hex) for the account, opened at the workstation.
    QString open(qint32 account, const QString &workstation);
    // The account of a live token; renews it. Nothing for an unknown, expired or ended token.
    std::optional<Account> check(const QString &token);
    // Ends the token; false when it was not live.
    bool close(const QString &token);

private:
    Storage &m_storage;
    qint64 m_lifetime;
};

// "Bearer <token>" -> token; empty for anything else.
QString bearerToken(const std::string &authorizationHeader);

} // namespace telmora::server
