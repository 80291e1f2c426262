#pragma once

// The server connection (`bagc` and its clones): the settings of a DataSnap TCP/IP connection and a
// kept-alive HTTP client under them.
//
// Thread contract: a connection is used by one thread at a time. Background tasks never share one; they
// clone() it and open the clone.

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

namespace httplib {
class Client;
}

struct DSConnectionSettings {
    QString DriverName = QStringLiteral("DataSnap");
    QString CommunicationProtocol = QStringLiteral("tcp/ip");
    QString HostName = QStringLiteral("localhost");
    QString Port = QStringLiteral("9090");
    QString DatasnapContext = QStringLiteral("datasnap/");
    QString Filters = QStringLiteral("{}");   // no transport filters
    QString DSProxyPort = QStringLiteral("8090"); // no proxy host is set, so no proxy is used
    bool LoginPrompt = false;

    // The session token of the sign-in (docs/protocol.md); sent with every method call while set.
    QString token;

    // TLS (an https server address): the server's certificate must be valid for HostName and signed
    // by a trusted authority: the system's store, or only the authorities in caFile when set.
    bool tls = false;
    QString caFile;

    int connectTimeoutMs = 3000;
    int readTimeoutMs = 120000;   // long lists and rendered documents take a while
    int writeTimeoutMs = 30000;
    // A whole answer, however slowly it trickles in, must have arrived by then.
    int answerTimeoutMs = 30 * 60 * 1000;
    // Largest answer body read: room for the largest stream the wire allows, in base64. A larger
    // announced length is refused before any of the body is read.
    qint64 maxAnswerBytes = maxAnswerBytesDefault;

    static constexpr qint64 maxAnswerBytesDefault = (qint64(1) << 30) / 3 * 4 + (qint64(1) << 20);
};

class DSConnection
{
public:
    DSConnection();
    explicit DSConnection(const DSConnectionSettings &settings);
    ~DSConnection();
    DSConnection(const DSConnection &) = delete;
    DSConnection &operator=(const DSConnection &) = delete;

    DSConnectionSettings &settings() { return m_settings; }
    const DSConnectionSettings &settings() const { return m_settings; }
    void setHostName(const QString &host) { m_settings.HostName = host; }
    void setPort(const QString &port) { m_settings.Port = port; }
    void setPort(int port) { m_settings.Port = QString::number(port); }

    // One handshake round trip. Throws ConnectionError when the server cannot be reached or does not
    // answer as a server of this system; a connection that is already open stays as it is.
    void open();
    void close();
    bool connected() const { return m_client != nullptr; }

    // Points the settings at a server address from the configuration: a host name ("b2b.example"),
    // or an http or https address with an optional port ("https://b2b.example:8443"); without a
    // port the connection keeps its own. False (nothing changed) for an address it cannot use.
    bool setServerAddress(const QString &address);

    // A new, unopened connection with the same settings.
    std::unique_ptr<DSConnection> clone() const;

    // "/datasnap/rest/"
    QByteArray restPath() const;

    struct Reply {
        int status = 0;
        std::string body;
    };
    // POSTs a JSON body, with the session token when there is one. Throws ConnectionError when not
    // open or when the exchange fails, WireError when the answer is larger than maxAnswerBytes; the
    // connection is closed then.
    Reply post(const QByteArray &path, const QByteArray &body);

    // An HTTP client for the settings' server (TLS with verification when set), without time-outs
    // of its own. Throws std::invalid_argument for an unusable host or port.
    static std::unique_ptr<httplib::Client> makeHttpClient(const DSConnectionSettings &settings);

private:
    std::unique_ptr<httplib::Client> makeClient() const;

    DSConnectionSettings m_settings;
    std::unique_ptr<httplib::Client> m_client;
};
