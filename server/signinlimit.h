#pragma once

#include <QString>

#include <chrono>

namespace telmora::server {

class Storage;

// Failed sign-ins per key (a workstation ID, a remote address). A key with `limit` failures within
// the last `window` is blocked until the oldest of them is `window` old. An attempt refused while
// blocked counts as a failure too, so guessing on keeps the key blocked. A success clears the key.
//
// The failures are kept in the database (table girishata), so every server instance on one
// database counts the same failures: a guesser gains nothing by reaching another instance.
class FailureLimiter
{
public:
    using Clock = std::chrono::system_clock;

    FailureLimiter(Storage &storage, int limit, std::chrono::seconds window)
        : m_storage(storage), m_limit(limit), m_window(window)
    {
    }

    // Seconds until the key may try again; 0 when it may now.
    int blockedFor(const QString &key, Clock::time_point now = Clock::now());
    void failed(const QString &key, Clock::time_point now = Clock::now());
    void succeeded(const QString &key);

    int limit() const { return m_limit; }
    std::chrono::seconds window() const { return m_window; }

private:
    Storage &m_storage;
    const int m_limit;
    const std::chrono::seconds m_window;
};

} // namespace telmora::server
