#pragma once

#include "database.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace telmora::server {

// The server's database (a SQLite file or a PostgreSQL database): one connection per thread that
// touches it (the HTTP workers of the thread pool each keep theirs for the life of the Storage).
class Storage
{
public:
    explicit Storage(const QString &path);
    ~Storage();
    Storage(const Storage &) = delete;
    Storage &operator=(const Storage &) = delete;

    const QString &path() const { return m_path; } // a SQLite file or a PostgreSQL URI
    Database &db();   // the calling thread's connection, opened on first use

    // Runs `work` in a write transaction on this thread's connection (see Transaction). A busy
    // database (SQLite: another writer past the busy timeout; PostgreSQL: a deadlock or a
    // serialization failure) runs it again, a few times, before the error goes up.
    template <typename F>
    auto write(F &&work) -> decltype(work(std::declval<Database &>()))
    {
        for (int attempt = 0;; ++attempt) {
            try {
                Database &d = db();
                Transaction tx(d);
                if constexpr (std::is_void_v<decltype(work(d))>) {
                    work(d);
                    tx.commit();
                    return;
                } else {
                    auto result = work(d);
                    tx.commit();
                    return result;
                }
            } catch (const SqlError &e) {
                if (!e.isBusy() || attempt >= 4)
                    throw;
            }
        }
    }

private:
    Database &open();

    QString m_path;
    const quint64 m_serial;   // tells this storage from an earlier one at the same address
    std::mutex m_mutex;
    std::unordered_map<std::thread::id, std::unique_ptr<Database>> m_connections;
};

} // namespace telmora::server
