#include "remote/connection.h"

#include "remote/errors.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <stdexcept>

namespace {

void setTimeout(httplib::Client &c, void (httplib::Client::*setter)(time_t, time_t), int ms)
{
    (c.*setter)(ms / 1000, (ms % 1000) * 1000);
}

// What went wrong on the socket, in the users' words.
QString describe(httplib::Error e)
{
    switch (e) {
    case httplib::Error::Connection:
        return QStringLiteral("sunucu cevap vermiyor");
    case httplib::Error::ConnectionTimeout:
        return QStringLiteral("bağlantı zaman aşımına uğradı");
    case httplib::Error::Read:
        return QStringLiteral("sunucunun cevabı alınamadı");
    case httplib::Error::Write:
        return QStringLiteral("istek sunucuya gönderilemedi");
    case httplib::Error::Canceled:
        return QStringLiteral("istek iptal edildi");
    case httplib::Error::BindIPAddress:
        return QStringLiteral("ağ ayarları kullanılamıyor");
    default:
        return QStringLiteral("ağ hatası (%1)").arg(int(e));
    }
}

} // namespace

DSConnection::DSConnection() = default;

DSConnection::DSConnection(const DSConnectionSettings &settings) : m_settings(settings) {}

DSConnection::~DSConnection() = default;

std::unique_ptr<DSConnection> DSConnection::clone() const
{
    return std::make_unique<DSConnection>(m_settings);
}

QByteArray DSConnection::restPath() const
{
    QByteArray context = m_settings.DatasnapContext.toUtf8();
    if (!context.startsWith('/'))
        context.prepend('/');
    if (!context.endsWith('/'))
        context.append('/');
    return context + "rest/";
}

std::unique_ptr<httplib::Client> DSConnection::makeClient() const
{
    bool ok = false;
    const int port = m_settings.Port.toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        throw std::invalid_argument("invalid port: " + m_settings.Port.toStdString());
    if (m_settings.HostName.trimmed().isEmpty())
        throw std::invalid_argument("no host name");
    auto c = std::make_unique<httplib::Client>(m_settings.HostName.toStdString(), port);
    c->set_keep_alive(true);
    // Small calls would otherwise wait for the peer's delayed acknowledgement.
    c->set_tcp_nodelay(true);
    setTimeout(*c, &httplib::Client::set_connection_timeout, m_settings.connectTimeoutMs);
    setTimeout(*c, &httplib::Client::set_read_timeout, m_settings.readTimeoutMs);
    setTimeout(*c, &httplib::Client::set_write_timeout, m_settings.writeTimeoutMs);
    return c;
}

void DSConnection::open()
{
    if (m_client)
        return;
    auto c = makeClient();
    const std::string path = QByteArray(restPath() + "handshake").toStdString();
    const httplib::Result res = c->Get(path);
    const QString where = m_settings.HostName + u':' + m_settings.Port;
    if (!res)
        throw ConnectionError(QStringLiteral("Sunucuya bağlanılamadı (%1): %2").arg(where, describe(res.error())));
    if (res->status != 200)
        throw ConnectionError(QStringLiteral("Sunucuya bağlanılamadı (%1): sunucu bağlantıyı kabul etmedi (HTTP %2)")
                                  .arg(where)
                                  .arg(res->status));
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(res->body));
    if (doc.object().value(QLatin1String("class")).toString() != QLatin1String("TServerMethods1"))
        throw ConnectionError(
            QStringLiteral("Sunucuya bağlanılamadı (%1): bu adresteki sunucu bu programın sunucusu değil").arg(where));
    m_client = std::move(c);
}

void DSConnection::close()
{
    if (m_client) {
        m_client->stop();
        m_client.reset();
    }
}

DSConnection::Reply DSConnection::post(const QByteArray &path, const QByteArray &body)
{
    if (!m_client)
        throw ConnectionError(QStringLiteral("Bağlantı açık değil"));
    httplib::Result res =
        m_client->Post(path.toStdString(), body.constData(), size_t(body.size()), "application/json");
    if (!res) {
        const QString text = QStringLiteral("Sunucuyla bağlantı kesildi: ") + describe(res.error());
        close();
        throw ConnectionError(text);
    }
    Reply reply;
    reply.status = res->status;
    reply.body = std::move(res->body);
    return reply;
}
