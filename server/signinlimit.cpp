#include "signinlimit.h"

#include "storage.h"

#include <algorithm>

namespace telmora::server {

namespace {

qint64 millis(FailureLimiter::Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

} // namespace

int FailureLimiter::blockedFor(const QString &key, Clock::time_point now)
{
    // The newest `limit` failures decide: blocked while the oldest of them is inside the window.
    Statement st(m_storage.db(), "SELECT zaman FROM girishata WHERE anahtar = ? ORDER BY zaman DESC LIMIT ?");
    st.bind(1, key).bind(2, m_limit);
    int count = 0;
    qint64 oldest = 0;
    while (st.step()) {
        oldest = st.int64(0);
        ++count;
    }
    if (count < m_limit)
        return 0;
    const qint64 leftMs = oldest + qint64(m_window.count()) * 1000 - millis(now);
    if (leftMs <= 0)
        return 0;
    return int(std::max<qint64>(1, (leftMs + 999) / 1000));
}

void FailureLimiter::failed(const QString &key, Clock::time_point now)
{
    const qint64 at = millis(now);
    m_storage.write([&](Database &db) {
        // Failures out of the window cannot block any more: forgotten, so many guessed workstation
        // IDs cannot grow the table without end.
        Statement old(db, "DELETE FROM girishata WHERE zaman <= ?");
        old.bind(1, at - qint64(m_window.count()) * 1000);
        old.run();
        Statement ins(db, "INSERT INTO girishata (anahtar, zaman) VALUES (?, ?)");
        ins.bind(1, key).bind(2, at);
        ins.run();
    });
}

void FailureLimiter::succeeded(const QString &key)
{
    m_storage.writeOne([&](Database &db) {
        Statement st(db, "DELETE FROM girishata WHERE anahtar = ?");
        st.bind(1, key);
        st.run();
    });
}

} // namespace telmora::server
