#include "storage.h"

#include "schema.h"

#include <atomic>
#include <chrono>
#include <random>

namespace telmora::server {

namespace {

std::atomic<quint64> g_storages{0};

// The calling thread's connection of the storage it used last: the lookup under the mutex is
// needed only when a thread changes storage.
struct LastUsed {
    quint64 serial = 0;
    Database *db = nullptr;
};
thread_local LastUsed tLastUsed;

} // namespace

Storage::Storage(const QString &path) : m_path(path), m_serial(++g_storages)
{
    createSchema(db());
}

Storage::~Storage() = default;

Database &Storage::db()
{
    if (tLastUsed.serial == m_serial)
        return *tLastUsed.db;
    Database &d = open();
    tLastUsed = {m_serial, &d};
    return d;
}

Database &Storage::open()
{
    const auto id = std::this_thread::get_id();
    std::lock_guard lock(m_mutex);
    auto &slot = m_connections[id];
    if (!slot)
        slot = std::make_unique<Database>(m_path);
    return *slot;
}

int Storage::maxAttempts()
{
    // SQLite has already waited out the busy timeout on each attempt.
    return db().isPostgreSql() ? 30 : 5;
}

void Storage::pauseBeforeRetry(int attempt)
{
    if (!db().isPostgreSql())
        return;
    thread_local std::minstd_rand rnd(std::random_device{}());
    const int ceilingMs = std::min(50, 2 << std::min(attempt, 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + int(rnd() % unsigned(ceilingMs))));
}

} // namespace telmora::server
