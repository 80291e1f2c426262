#pragma once

#include "sqlitedb.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace telmora::server {

// The server's database: one file, one SQLite connection per thread that touches it (the HTTP
// workers of the thread pool each keep theirs for the life of the Storage).
class Storage
{
public:
    explicit Storage(const QString &path);
    ~Storage();
    Storage(const Storage &) = delete;
    Storage &operator=(const Storage &) = delete;

    const QString &path() const { return m_path; }
    Database &db();   // the calling thread's connection, opened on first use

    // Runs `work` inside BEGIN IMMEDIATE ... COMMIT on this thread's connection; a busy database
    // (another writer past the busy timeout) is retried a few times before the error goes up.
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
