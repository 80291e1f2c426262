#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

namespace telmora::server {

class Storage;

// Turns one method call (name and request body) into its answer through the one table of method
// implementations, which the catalogue of methods drives. Never throws: every failure becomes an
// error answer. Thread-safe; calls run in parallel on the caller's threads.
class Dispatcher
{
public:
    explicit Dispatcher(Storage &storage);

    struct Reply {
        int status = 200;
        QByteArray body;       // {"result":[...]} or {"error":"text"}
        QString outcome;       // "ok" or the error text, for the log
    };
    Reply call(std::string_view method, std::string_view body);

private:
    Storage &m_storage;
};

} // namespace telmora::server
