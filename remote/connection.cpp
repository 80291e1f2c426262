/*
 * Opens and uses an HTTP or HTTPS link to the server's REST context and turns every failure into a
 * ConnectionError or WireError whose text is meant for users. makeHttpClient builds the raw client
 * from the settings; makeClient adds keep-alive and time-outs; open() performs a handshake GET and
 * keeps the client only when the answer names the expected server class. post() then sends JSON
 * bodies through the shared exchange() helper. exchange() enforces a size limit and an overall
 * time limit through a Limits record that the caller reads afterwards. Any oversized or failed
 * exchange closes the connection, so the next post needs a new open().
 */
#include "remote/connection.h"

#include "remote/errors.h"
#include "remote/wire.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <httplib.h>
#include <openssl/x509_vfy.h>

#include <csignal>
#include <mutex>
#include <stdexcept>

// Base64 turns every 3 bytes into 4, so the default answer limit must hold the largest stream once
// encoded, plus 1024 bytes for the rest of the answer.
static_assert(DSConnectionSettings::maxAnswerBytesDefault >= remote::maxStreamSize / 3 * 4 + 1024,
              "the default answer limit leaves room for the largest stream");

namespace {

// Splits milliseconds into httplib's seconds and microseconds; for example 2500 ms gives (2,
// 500000).
void setTimeout(httplib::Client &c, void (httplib::Client::*setter)(time_t, time_t), int ms)
{
    (c.*setter)(ms / 1000, (ms % 1000) * 1000);
}

// Why a certificate was not accepted, in the users' words.
QString certificateProblem(long verifyResult)
{
    // When c is null, the -1 passed in here lands in the default case, which shows the raw number.
    switch (verifyResult) {
    // The chain itself passed, so this shares the wrong-host text of the hostname-mismatch case.
    case X509_V_OK:
        return QStringLiteral("sertifika bu sunucunun adına verilmemiş");
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return QStringLiteral("sertifikayı kendisi imzalamış, güvenilir bir kuruluşça imzalanmamış");
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return QStringLiteral("sertifikayı imzalayan kuruluş güvenilir değil");
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QStringLiteral("sertifikanın süresi dolmuş");
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QStringLiteral("sertifika henüz geçerli değil");
    case X509_V_ERR_HOSTNAME_MISMATCH:
        return QStringLiteral("sertifika bu sunucunun adına verilmemiş");
    default:
        return QStringLiteral("doğrulama hatası %1").arg(verifyResult);
    }
}

// What went wrong on the socket, in the users' words.
QString describe(httplib::Error e, const httplib::Client *c = nullptr)
{
    switch (e) {
    case httplib::Error::SSLServerVerification:
        // The verify result is read from the client, so c must be the client that made the failed
        // exchange.
        return QStringLiteral("sunucunun sertifikası doğrulanamadı (%1); güvenli bağlantı kurulmadı")
            .arg(certificateProblem(c ? c->get_openssl_verify_result() : -1));
    case httplib::Error::SSLConnection:
        return QStringLiteral("güvenli bağlantı (TLS) kurulamadı; sunucu TLS ile mi çalışıyor?");
    case httplib::Error::SSLLoadingCerts:
        return QStringLiteral("güvenilir sertifika kuruluşlarının dosyası (ayarlardaki CA dosyası) okunamadı");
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

// The handshake answer is a few dozen bytes.
constexpr qint64 maxHandshakeBytes = 64 * 1024;

// Why an exchange was given up on our side, beside httplib's own error.
struct Limits {
    // Applies to the body alone; the handler checks the announced length and the receiver checks
    // the bytes gathered so far.
    qint64 maxBytes;
    // Measured from just before send(), so connecting and waiting for headers count too.
    int timeoutMs;
    QElapsedTimer clock;
    // Stays -1 when the body was cut off while arriving rather than refused from its header.
    qint64 announced = -1;   // a Content-Length beyond maxBytes
    bool tooLarge = false;
    bool tooSlow = false;
};

// One exchange whose body is read into `body` within the limits: a larger announced length is
// refused from the headers, before the body is read; a body that grows past the limit (however it is
// sent: chunked, compressed, without a length) or outlasts the time limit is cut off.
httplib::Result exchange(httplib::Client &c, const char *method, const std::string &path, const QByteArray *content,
                         std::string &body, Limits &limits, const QString &token = {})
{
    httplib::Request req;
    req.method = method;
    req.path = path;
    if (!token.isEmpty())
        req.set_header("Authorization", "Bearer " + token.toStdString());
    if (content) {
        req.body.assign(content->constData(), std::size_t(content->size()));
        req.set_header("Content-Type", "application/json");
    }
    // The time limit is only checked when a chunk arrives; a stalled body is bounded by the read
    // time-out instead.
    limits.clock.start();
    // Runs once the headers are in; returning false cancels the exchange, so the Result carries an
    // error and callers check tooLarge first. A Content-Length that does not parse is ignored here
    // and left to the receiver.
    req.response_handler = [&limits](const httplib::Response &res) {
        if (res.has_header("Content-Length")) {
            const std::string text = res.get_header_value("Content-Length");
            bool ok = false;
            const qint64 length = QByteArray::fromStdString(text).toLongLong(&ok);
            if (ok && length > limits.maxBytes) {
                limits.announced = length;
                limits.tooLarge = true;
                return false;
            }
        }
        return true;
    };
    req.content_receiver = [&body, &limits](const char *data, size_t n, uint64_t, uint64_t) {
        // Checked before appending: with maxBytes 10, a body of 8 and a chunk of 3 gives 11, so
        // the chunk is refused and body stays at 8.
        if (qint64(body.size()) + qint64(n) > limits.maxBytes) {
            limits.tooLarge = true;
            return false;
        }
        if (limits.clock.hasExpired(limits.timeoutMs)) {
            limits.tooSlow = true;
            return false;
        }
        body.append(data, n);
        return true;
    };
    return c.send(req);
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
    // An empty context becomes "/", which gives "/rest/"; "datasnap/" becomes "/datasnap/rest/".
    QByteArray context = m_settings.DatasnapContext.toUtf8();
    if (!context.startsWith('/'))
        context.prepend('/');
    if (!context.endsWith('/'))
        context.append('/');
    return context + "rest/";
}

bool DSConnection::setServerAddress(const QString &address)
{
    const QString a = address.trimmed();
    if (a.isEmpty())
        return false;
    // Without a scheme the whole text is the host name, TLS is switched off and the port stays as
    // it was.
    if (!a.contains(QLatin1String("://"))) {
        m_settings.HostName = a;
        m_settings.tls = false;
        return true;
    }
    const QUrl url(a, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    m_settings.HostName = url.host();
    m_settings.tls = scheme == QLatin1String("https");
    if (url.port() > 0)
        m_settings.Port = QString::number(url.port());
    return true;
}

std::unique_ptr<httplib::Client> DSConnection::makeHttpClient(const DSConnectionSettings &settings)
{
    bool ok = false;
    const int port = settings.Port.toInt(&ok);
    // Port 0, negative ports, ports above 65535 and text that is not a number are all rejected
    // before any socket is made.
    if (!ok || port <= 0 || port > 65535)
        throw std::invalid_argument("invalid port: " + settings.Port.toStdString());
    const QString host = settings.HostName.trimmed();
    if (host.isEmpty())
        throw std::invalid_argument("no host name");
    // The library writes without MSG_NOSIGNAL: a server that closes while a request is being sent
    // would end the whole program with SIGPIPE instead of failing the one call.
    static std::once_flag noSigpipe;
    std::call_once(noSigpipe, [] { std::signal(SIGPIPE, SIG_IGN); });
    if (!settings.tls)
        return std::make_unique<httplib::Client>(host.toStdString(), port);
    // An IPv6 literal goes in brackets in the scheme-host-port form.
    const QString hostPart = host.contains(u':') ? u'[' + host + u']' : host;
    auto c = std::make_unique<httplib::Client>(QStringLiteral("https://%1:%2").arg(hostPart).arg(port).toStdString());
    // Verification is on for every TLS client; with no caFile the library's default store is used.
    c->enable_server_certificate_verification(true);
    if (!settings.caFile.isEmpty())
        c->set_ca_cert_path(settings.caFile.toStdString());
    return c;
}

std::unique_ptr<httplib::Client> DSConnection::makeClient() const
{
    auto c = makeHttpClient(m_settings);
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
    // A second open() on an open connection neither repeats the handshake nor replaces the client.
    if (m_client)
        return;
    auto c = makeClient();
    const std::string path = QByteArray(restPath() + "handshake").toStdString();
    std::string body;
    // The handshake uses its own small body limit but the general answer time limit.
    Limits limits{maxHandshakeBytes, m_settings.answerTimeoutMs, {}};
    const httplib::Result res = exchange(*c, "GET", path, nullptr, body, limits);
    const QString where = m_settings.HostName + u':' + m_settings.Port;
    // Checked before res, because a refused body also shows up as a cancelled Result; a reply too
    // large for a handshake is taken to come from some other server.
    if (limits.tooLarge)
        throw ConnectionError(
            QStringLiteral("Sunucuya bağlanılamadı (%1): bu adresteki sunucu bu programın sunucusu değil").arg(where));
    if (!res)
        throw ConnectionError(QStringLiteral("Sunucuya bağlanılamadı (%1): %2")
                                  .arg(where, limits.tooSlow ? QStringLiteral("sunucunun cevabı zamanında tamamlanmadı")
                                                             : describe(res.error(), c.get())));
    if (res->status != 200)
        throw ConnectionError(QStringLiteral("Sunucuya bağlanılamadı (%1): sunucu bağlantıyı kabul etmedi (HTTP %2)")
                                  .arg(where)
                                  .arg(res->status));
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body));
    // A body that is not JSON, or not an object, yields an empty class and fails here like a wrong
    // class.
    if (doc.object().value(QLatin1String("class")).toString() != QLatin1String("TServerMethods1"))
        throw ConnectionError(
            QStringLiteral("Sunucuya bağlanılamadı (%1): bu adresteki sunucu bu programın sunucusu değil").arg(where));
    // The client is kept only after every check passes, so a failed open() leaves the connection
    // closed.
    m_client = std::move(c);
}

void DSConnection::close()
{
    if (m_client) {
        // stop() is called before the client is destroyed.
        m_client->stop();
        m_client.reset();
    }
}

DSConnection::Reply DSConnection::post(const QByteArray &path, const QByteArray &body)
{
    if (!m_client)
        throw ConnectionError(QStringLiteral("Bağlantı açık değil"));
    Reply reply;
    Limits limits{m_settings.maxAnswerBytes, m_settings.answerTimeoutMs, {}};
    const httplib::Result res = exchange(*m_client, "POST", path.toStdString(), &body, reply.body, limits, m_settings.token);
    if (limits.tooLarge) {
        close();
        // A negative announced length means the body was cut off while arriving, so no exact size
        // is known.
        const QString size = limits.announced >= 0 ? QStringLiteral("%1 bayt").arg(limits.announced)
                                                   : QStringLiteral("sınırdan fazla");
        throw WireError(QStringLiteral("Sunucunun cevabı çok büyük (%1; en çok %2 bayt okunur)")
                            .arg(size)
                            .arg(m_settings.maxAnswerBytes));
    }
    if (!res) {
        // The text is built before close(), because describe() reads the verify result from
        // m_client, which close() destroys.
        const QString text = QStringLiteral("Sunucuyla bağlantı kesildi: ")
                             + (limits.tooSlow ? QStringLiteral("sunucunun cevabı zamanında tamamlanmadı")
                                               : describe(res.error(), m_client.get()));
        close();
        throw ConnectionError(text);
    }
    // Statuses other than 200 come back without an exception; the caller decides what they mean.
    reply.status = res->status;
    return reply;
}
