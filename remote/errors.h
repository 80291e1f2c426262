#pragma once

// Errors of the remote layer. Each carries its text as UTF-8 in what(); message() gives it back as a
// QString for the message boxes.

#include <QString>

#include <stdexcept>

class RemoteError : public std::runtime_error
{
public:
    explicit RemoteError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The server answered with an error; the text is the server's own.
class ServerError : public RemoteError
{
public:
    using RemoteError::RemoteError;
};

// An ordinary connection failure: refused, unreachable, timed out, dropped. The connection-opening
// helper retries on this kind only.
class ConnectionError : public RemoteError
{
public:
    using RemoteError::RemoteError;
};

// A request or answer that does not follow the wire format (malformed JSON, wrong kinds, wrong
// counts, oversized values).
class WireError : public RemoteError
{
public:
    using RemoteError::RemoteError;
};
