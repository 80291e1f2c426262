#include "storage.h"

#include "schema.h"

namespace telmora::server {

Storage::Storage(const QString &path) : m_path(path)
{
    createSchema(db());
}

Storage::~Storage() = default;

Database &Storage::db()
{
    const auto id = std::this_thread::get_id();
    std::lock_guard lock(m_mutex);
    auto &slot = m_connections[id];
    if (!slot)
        slot = std::make_unique<Database>(m_path);
    return *slot;
}

} // namespace telmora::server
