#include "signinlimit.h"

#include <algorithm>

namespace telmora::server {

int FailureLimiter::blockedFor(const QString &key, Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_failures.find(key);
    if (it == m_failures.end() || int(it->size()) < m_limit)
        return 0;
    const auto until = it->front() + m_window;
    if (until <= now)
        return 0;
    return int(std::max<qint64>(1, std::chrono::ceil<std::chrono::seconds>(until - now).count()));
}

void FailureLimiter::failed(const QString &key, Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    prune(now);
    auto &times = m_failures[key];
    times.push_back(now);
    // Only the newest `limit` failures decide; older ones cannot matter any more.
    while (int(times.size()) > m_limit)
        times.pop_front();
}

void FailureLimiter::succeeded(const QString &key)
{
    std::lock_guard lock(m_mutex);
    m_failures.remove(key);
}

void FailureLimiter::prune(Clock::time_point now)
{
    // Keys whose newest failure is out of the window are forgotten, at most once per window, so
    // many guessed workstation IDs cannot grow the table without end.
    if (now - m_lastPrune < m_window)
        return;
    m_lastPrune = now;
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        if (it->empty() || it->back() + m_window <= now)
            it = m_failures.erase(it);
        else
            ++it;
    }
}

} // namespace telmora::server
