/*
 * Keeps sign-in sessions as rows of table oturum keyed by a digest of the token, so only the
 * client ever holds the token itself. open writes a row ending lifetime seconds ahead, check finds
 * the live row joined to an active account and pushes its end forward, and close deletes it. All
 * three compare the end with the current second, so an expired row acts as absent even before it
 * is purged.
 */
#include "sessions.h"

#include "passwords.h"
#include "storage.h"

#include <QDateTime>

namespace telmora::server {

namespace {

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

bool plausibleToken(const QString &token)
{
    // A cheap shape check before any hashing or query: exactly 64 characters of 0-9 and a-f.
    // Anything else, uppercase hex included, is refused without touching the database.
    if (token.size() != 64)
        return false;
    for (const QChar c : token)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

} // namespace

Sessions::Sessions(Storage &storage, qint64 lifetimeSeconds) : m_storage(storage), m_lifetime(lifetimeSeconds) {}

QString Sessions::open(qint32 account, const QString &workstation)
{
    const QString token = randomHex(32);
    const qint64 t = now();
    m_storage.write([&](Database &db) {
        // Expired rows of every account are purged on each open, so the table holds live sessions
        // plus only those expired since the last open.
        Statement old(db, "DELETE FROM oturum WHERE bitis <= ?");
        old.bind(1, t);
        old.run();
        Statement st(db, "INSERT INTO oturum (ozet, kullanici, istasyon, acilis, bitis) VALUES (?, ?, ?, ?, ?)");
        st.bindAll(tokenDigest(token), account, workstation, t, t + m_lifetime);
        st.run();
    });
    return token;
}

std::optional<Account> Sessions::check(const QString &token)
{
    if (!plausibleToken(token))
        return std::nullopt;
    const QString digest = tokenDigest(token);
    const qint64 t = now();
    Account a;
    qint64 ends = 0;
    {
        Statement st(m_storage.db(), "SELECT k.sirano, k.musteritipi, k.carino, COALESCE(k.saticino, 0), o.istasyon, o.bitis "
                                     "FROM oturum o JOIN kullanici k ON k.sirano = o.kullanici "
                                     "WHERE o.ozet = ? AND o.bitis > ? AND k.aktif = 1");
        st.bind(1, digest).bind(2, t);
        if (!st.step())
            return std::nullopt;
        a.sirano = st.int32(0);
        a.customerType = st.int32(1);
        a.carino = st.int32(2);
        a.saticino = st.int32(3);
        a.workstation = st.text(4);
        ends = st.int64(5);
    }
    // ends is the last written time plus the lifetime, so this is the seconds since that write.
    // Example: lifetime 43200, written at 1000 (ends 44200). A check at 1200 gives 200 and writes
    // nothing; one at 1400 gives 400 and moves the end to 44600.
    if (t + m_lifetime - ends >= renewSeconds) {
        m_storage.writeOne([&](Database &db) {
            // The bitis > t condition keeps a row that expired since the SELECT from being
            // extended again.
            Statement st(db, "UPDATE oturum SET bitis = ? WHERE ozet = ? AND bitis > ?");
            st.bindAll(t + m_lifetime, digest, t);
            st.run();
        });
    }
    return a;
}

bool Sessions::close(const QString &token)
{
    if (!plausibleToken(token))
        return false;
    const QString digest = tokenDigest(token);
    return m_storage.writeOne([&](Database &db) {
        Statement st(db, "DELETE FROM oturum WHERE ozet = ? AND bitis > ?");
        st.bindAll(digest, now());
        st.run();
        return db.changes() > 0;
    });
}

QString bearerToken(const std::string &header)
{
    static const std::string prefix = "Bearer ";
    // The prefix is case-sensitive and must be followed by at least one character, so "Bearer "
    // alone gives an empty token.
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
        return {};
    return QString::fromLatin1(header.data() + prefix.size(), qsizetype(header.size() - prefix.size())).trimmed();
}

} // namespace telmora::server
