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
    // `readPath`, when given, is a streaming replica of `path` (PostgreSQL) for pure reads.
    explicit Storage(const QString &path, const QString &readPath = {});
    ~Storage();
    Storage(const Storage &) = delete;
    Storage &operator=(const Storage &) = delete;

    const QString &path() const { return m_path; } // a SQLite file or a PostgreSQL URI
    Database &db();   // the calling thread's connection, opened on first use
    // The calling thread's connection for reads that need not see this instant's writes (searches,
    // the catalogue's lists and pictures): the replica when one is given, else db(). Anything a
    // caller has just changed, or must decide a write on, is read through db().
    Database &readDb();
    bool hasReplica() const { return !m_readPath.isEmpty(); }

    // Runs `work` in a write transaction on this thread's connection (see Transaction). A busy
    // database (SQLite: another writer past the busy timeout; PostgreSQL: a deadlock or a
    // serialization failure) runs it again, a few times, before the error goes up; the caller
    // never sees the conflict.
    template <typename F>
    auto write(F &&work) -> decltype(work(std::declval<Database &>()))
    {
        return retried([&](Database &d) { return inTransaction(d, work); });
    }

    // For `work` whose change is one statement (reads may come before it): on PostgreSQL that
    // statement is its own transaction, so the change costs no BEGIN and COMMIT round trips; on
    // SQLite it runs as write() does, under the one writer's lock. Retried as write() is.
    template <typename F>
    auto writeOne(F &&work) -> decltype(work(std::declval<Database &>()))
    {
        return retried([&](Database &d) { return d.isPostgreSql() ? work(d) : inTransaction(d, work); });
    }

private:

    template <typename F>
    static auto inTransaction(Database &d, F &work) -> decltype(work(d))
    {
        Transaction tx(d);
        if constexpr (std::is_void_v<decltype(work(d))>) {
            work(d);
            tx.commit();
        } else {
            auto result = work(d);
            tx.commit();
            return result;
        }
    }

    template <typename F>
    auto retried(F &&attempt) -> decltype(attempt(std::declval<Database &>()))
    {
        for (int n = 0;; ++n) {
            try {
                return attempt(db());
            } catch (const SqlError &e) {
                if (!e.isBusy() || n >= 4)
                    throw;
            }
        }
    }

    Database &open(std::unordered_map<std::thread::id, std::unique_ptr<Database>> &connections, const QString &path);

    QString m_path;
    QString m_readPath;
    const quint64 m_serial;   // tells this storage from an earlier one at the same address
    std::mutex m_mutex;
    std::unordered_map<std::thread::id, std::unique_ptr<Database>> m_connections;
    std::unordered_map<std::thread::id, std::unique_ptr<Database>> m_readConnections;
};

} // namespace telmora::server
