#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

namespace telmora::server {

class Sessions;
class Storage;

// Turns one method call (name, request body, session token) into its answer through the one table
// of method implementations, which the catalogue of methods drives. Every call is authorized from
// its token by the access table (authorization.h) before the method runs. Never throws: every
// failure becomes an error answer. Thread-safe; calls run in parallel on the caller's threads.
class Dispatcher
{
public:
    Dispatcher(Storage &storage, Sessions &sessions);

    struct Reply {
        int status = 200;
        QByteArray body;       // {"result":[...]} or {"error":"text"}
        QString outcome;       // "ok" or the error text, for the log
    };
    Reply call(std::string_view method, std::string_view body, const QString &token);

    static const QString &noSessionText();

private:
    Storage &m_storage;
    Sessions &m_sessions;
};

} // namespace telmora::server
