#pragma once

#include <QString>

#include <chrono>
#include <deque>
#include <mutex>
#include <QHash>

namespace telmora::server {

// Failed sign-ins per key (a workstation ID, a remote address). A key with `limit` failures within
// the last `window` is blocked until the oldest of them is `window` old. An attempt refused while
// blocked counts as a failure too, so guessing on keeps the key blocked. A success clears the key.
//
// Thread-safe. Kept in memory: each server instance counts on its own.
class FailureLimiter
{
public:
    using Clock = std::chrono::steady_clock;

    FailureLimiter(int limit, std::chrono::seconds window) : m_limit(limit), m_window(window) {}

    // Seconds until the key may try again; 0 when it may now.
    int blockedFor(const QString &key, Clock::time_point now = Clock::now());
    void failed(const QString &key, Clock::time_point now = Clock::now());
    void succeeded(const QString &key);

    int limit() const { return m_limit; }
    std::chrono::seconds window() const { return m_window; }

private:
    void prune(Clock::time_point now);

    const int m_limit;
    const std::chrono::seconds m_window;
    std::mutex m_mutex;
    QHash<QString, std::deque<Clock::time_point>> m_failures;
    Clock::time_point m_lastPrune;
};

} // namespace telmora::server
