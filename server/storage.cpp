#include "storage.h"

#include "schema.h"

#include <atomic>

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

} // namespace telmora::server
