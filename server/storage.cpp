/*
 * Gives each thread its own connection to a storage's database, opened lazily under a mutex in
 * maps keyed by thread id, with separate maps for the write path and the replica. A thread-local
 * record of the last storage used lets repeated db() and readDb() calls skip the lock. A global
 * counter gives each storage a serial, so a new storage built at a freed address is never mistaken
 * for the old one.
 */
#include "storage.h"

#include "schema.h"

#include <atomic>

namespace telmora::server {

namespace {

// Pre-incremented, so the first storage gets serial 1 and the thread-local default of 0 matches no
// storage.
std::atomic<quint64> g_storages{0};

// The calling thread's connections of the storage it used last: the lookup under the mutex is
// needed only when a thread changes storage.
struct LastUsed {
    quint64 serial = 0;
    Database *db = nullptr;
    Database *readDb = nullptr;
};
thread_local LastUsed tLastUsed;

} // namespace

Storage::Storage(const QString &path, const QString &readPath) : m_path(path), m_readPath(readPath), m_serial(++g_storages)
{
    createSchema(db());
}

Storage::~Storage() = default;

Database &Storage::db()
{
    if (tLastUsed.serial == m_serial && tLastUsed.db)
        return *tLastUsed.db;
    Database &d = open(m_connections, m_path);
    // On a switch of storage both pointers are cleared, so a readDb pointer left from the previous
    // storage is not returned for this one.
    if (tLastUsed.serial != m_serial)
        tLastUsed = {m_serial, nullptr, nullptr};
    tLastUsed.db = &d;
    return d;
}

Database &Storage::readDb()
{
    if (m_readPath.isEmpty())
        return db();
    if (tLastUsed.serial == m_serial && tLastUsed.readDb)
        return *tLastUsed.readDb;
    Database &d = open(m_readConnections, m_readPath);
    if (tLastUsed.serial != m_serial)
        tLastUsed = {m_serial, nullptr, nullptr};
    tLastUsed.readDb = &d;
    return d;
}

Database &Storage::open(std::unordered_map<std::thread::id, std::unique_ptr<Database>> &connections, const QString &path)
{
    const auto id = std::this_thread::get_id();
    std::lock_guard lock(m_mutex);
    // Each connection stays owned by the map until the Storage is destroyed, so the references
    // cached per thread remain valid that long.
    auto &slot = connections[id];
    if (!slot)
        slot = std::make_unique<Database>(path);
    return *slot;
}

} // namespace telmora::server
