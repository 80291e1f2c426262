/*
 * Puts the server's methods, sign-in and browser portal on one HTTP listener. The constructor sets
 * the GuardedHttpServer's limits and socket options and registers the routes: method calls go to
 * the Dispatcher under the name taken from the path, sign-in and sign-out to SignIn, any GET under
 * /datasnap/rest to a fixed handshake, and failures through the error and exception handlers into
 * JSON error bodies. setTls, setTrustedProxies and setPortal set state the handlers read, so they
 * run before listen, which binds and starts the accept loop on its own thread; stop, also run by
 * the destructor, ends and joins it. Every handler times itself and writes one line through
 * Private::logLine.
 */
#include "methodserver.h"

#include "dispatcher.h"
#include "portal.h"
#include "guardedhttpserver.h"
#include "sessions.h"
#include "signin.h"

#include "remote/catalogue.h"
#include "remote/giris.h"
#include "remote/wire.h"

#include <httplib.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <thread>

#include <arpa/inet.h>

namespace telmora::server {

struct MethodServer::Private {
    // The dispatcher and sign-in are held by reference, so both must outlive the server and its
    // worker threads.
    Dispatcher &dispatcher;
    SignIn &signIn;
    bool log;
    GuardedHttpServer http;
    std::thread listener;
    int port = 0;
    // Read by request handlers on worker threads without a lock, so it must be set before listen.
    std::vector<std::string> trustedProxies;

    Private(Dispatcher &d, SignIn &s, bool l) : dispatcher(d), signIn(s), log(l) {}

    void logLine(const std::string &method, qint64 ms, const QString &outcome)
    {
        if (!log)
            return;
        // One write per line keeps lines whole when workers log at once.
        const QByteArray line = QByteArray(method.data(), qsizetype(method.size())) + ' ' + QByteArray::number(ms) + "ms "
                                + outcome.left(300).toUtf8().replace('\n', ' ') + '\n';
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    }
};

// The client's address: the peer's, or from a trusted balancer the one it appended to
// X-Forwarded-For (whatever stands before it came from the client and may be made up).
static std::string clientAddress(const httplib::Request &req, const std::vector<std::string> &trusted)
{
    // Matched as exact strings, so a proxy must be listed in the same notation in which
    // remote_addr shows it.
    if (std::find(trusted.begin(), trusted.end(), req.remote_addr) == trusted.end())
        return req.remote_addr;
    const std::size_t headers = req.get_header_value_count("X-Forwarded-For");
    if (headers == 0)
        return req.remote_addr;
    std::string last = req.get_header_value("X-Forwarded-For", headers - 1);
    if (const std::size_t comma = last.rfind(','); comma != std::string::npos)
        last.erase(0, comma + 1);
    const std::size_t from = last.find_first_not_of(" \t"), to = last.find_last_not_of(" \t");
    last = from == std::string::npos ? std::string() : last.substr(from, to - from + 1);
    unsigned char bytes[sizeof(in6_addr)];
    // A value that is neither an IPv4 nor an IPv6 literal, an empty one included, falls back to
    // the peer address; the buffer is sized for in6_addr so either parse fits.
    if (::inet_pton(AF_INET, last.c_str(), bytes) != 1 && ::inet_pton(AF_INET6, last.c_str(), bytes) != 1)
        return req.remote_addr;
    return last;
}

static void setJson(httplib::Response &res, int status, const QByteArray &body)
{
    res.status = status;
    res.set_content(body.constData(), std::size_t(body.size()), "application/json; charset=utf-8");
}

MethodServer::MethodServer(Dispatcher &dispatcher, SignIn &signIn, int workers, bool log, const Timeouts &timeouts)
    : d(std::make_unique<Private>(dispatcher, signIn, log))
{
    auto &http = d->http;
    http.setWorkers(workers);
    GuardedHttpServer::Limits limits;
    limits.maxBodyBytes = maxBodyBytes;
    // Each limit is clamped: read, request and write to at least 1 second, keep-alive to at least
    // 0, requests per connection to at least 1, so a configured read timeout of 0 becomes 1.
    limits.readTimeoutSec = std::max(1, timeouts.readSec);
    limits.requestTimeoutSec = std::max(1, timeouts.requestSec);
    limits.writeTimeoutSec = std::max(1, timeouts.writeSec);
    limits.keepAliveTimeoutSec = std::max(0, timeouts.keepAliveSec);
    limits.keepAliveMaxCount = std::size_t(std::max(1, timeouts.keepAliveMax));
    http.setLimits(limits);
    // Small answers must not wait for delayed acknowledgements.
    http.set_tcp_nodelay(true);
    // SO_REUSEADDR only: the library's default also sets SO_REUSEPORT, which would let a second
    // server share the port silently instead of failing to bind.
    http.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void *>(&yes), sizeof yes);
    });

    http.Post(R"(/datasnap/rest/TServerMethods1/([^/]*))", [this](const httplib::Request &req, httplib::Response &res) {
        QElapsedTimer timer;
        timer.start();
        // Group 1 of the route is the last path segment, possibly empty; the dispatcher gets the
        // raw body and bearer token and decides status and body, which are sent unchanged.
        const std::string method = req.matches[1];
        const Dispatcher::Reply reply =
            d->dispatcher.call(method, req.body, bearerToken(req.get_header_value("Authorization")));
        setJson(res, reply.status, reply.body);
        d->logLine(method, timer.elapsed(), reply.outcome);
    });

    // The sign-in and the end of a session, outside the method catalogue (docs/protocol.md).
    http.Post(std::string("/datasnap/rest/") + remote::girisYolu, [this](const httplib::Request &req, httplib::Response &res) {
        QElapsedTimer timer;
        timer.start();
        try {
            const SignIn::Outcome out =
                d->signIn.signIn(req.body, QString::fromStdString(clientAddress(req, d->trustedProxies)));
            setJson(res, 200, out.answer.toJson());
            d->logLine("oturum/giris", timer.elapsed(), out.log);
        } catch (const WireError &e) {
            setJson(res, 400, remote::encodeError(e.message()));
            d->logLine("oturum/giris", timer.elapsed(), e.message());
        }
    });
    http.Post(std::string("/datasnap/rest/") + remote::cikisYolu, [this](const httplib::Request &req, httplib::Response &res) {
        QElapsedTimer timer;
        timer.start();
        // Always answered 200; bitti says whether the token named a live session that was ended.
        const bool ended = d->signIn.signOut(bearerToken(req.get_header_value("Authorization")));
        setJson(res, 200, ended ? QByteArray(R"({"bitti":true})") : QByteArray(R"({"bitti":false})"));
        d->logLine("oturum/cikis", timer.elapsed(), ended ? QStringLiteral("ok") : QStringLiteral("no live session"));
    });

    // The handshake a connection opens with: one real round trip, answered at once.
    auto handshake = [](const httplib::Request &, httplib::Response &res) {
        // Answered without the dispatcher; the methods field carries remote::methodCount.
        setJson(res, 200,
                QByteArray(R"({"server":"telmora-server","class":"TServerMethods1","methods":)")
                    + QByteArray::number(remote::methodCount) + "}");
    };
    // Matches /datasnap/rest itself and every path below it.
    http.Get(R"(/datasnap/rest(/.*)?)", handshake);

    http.set_error_handler([](const httplib::Request &req, httplib::Response &res) {
        // A response that already has a body, such as a JSON error written by a handler, is kept
        // as it is.
        if (!res.body.empty())
            return;
        // A request the guarded stream gave up on reaches here as the library's 400.
        switch (GuardedHttpServer::lastRefusal()) {
        case GuardedHttpServer::Refusal::TooLarge:
            res.status = 413;
            break;
        case GuardedHttpServer::Refusal::TooSlow:
            res.status = 408;
            break;
        case GuardedHttpServer::Refusal::None:
            break;
        }
        QString text;
        if (res.status == 413)
            text = QStringLiteral("request too large (the limit is %1 bytes of body)").arg(maxBodyBytes);
        else if (res.status == 408)
            text = QStringLiteral("request not received in time");
        else if (res.status == 404)
            text = u"no such path: " + QString::fromStdString(req.path);
        else
            text = QStringLiteral("HTTP error %1").arg(res.status);
        setJson(res, res.status, remote::encodeError(text));
    });
    // Exceptions not derived from std::exception answer the bare text "internal error".
    http.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr ep) {
        QString text = QStringLiteral("internal error");
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception &e) {
            text += u": " + QString::fromUtf8(e.what());
        } catch (...) {
        }
        setJson(res, 500, remote::encodeError(text));
    });
}

MethodServer::~MethodServer()
{
    // The listener thread captures this, so it is stopped and joined before Private is destroyed.
    stop();
}

bool MethodServer::setTls(const std::string &certFile, const std::string &keyFile, std::string *error)
{
    return d->http.setTls(certFile, keyFile, error);
}

void MethodServer::setTrustedProxies(std::vector<std::string> addresses)
{
    d->trustedProxies = std::move(addresses);
}

void MethodServer::setPortal(Portal &portal)
{
    // TLS is read when the routes are made, so setTls must come before setPortal for portal
    // answers to carry Strict-Transport-Security.
    const bool tls = d->http.tls();
    auto answer = [tls](httplib::Response &res, const Portal::Answer &a) {
        for (const auto &[name, value] : Portal::securityHeaders())
            res.set_header(name, value);
        if (tls)
            res.set_header("Strict-Transport-Security", "max-age=31536000");
        res.set_header("Cache-Control", "no-cache");
        if (!a.disposition.empty())
            res.set_header("Content-Disposition", a.disposition);
        res.status = a.status;
        res.set_content(a.body.constData(), std::size_t(a.body.size()), a.contentType);
    };
    // Wraps a portal call so each answer gets the shared headers and one log line under name; work
    // is copied into the returned handler.
    auto served = [this, answer](const char *name, auto &&work) {
        return [this, answer, name, work](const httplib::Request &req, httplib::Response &res) {
            QElapsedTimer timer;
            timer.start();
            const Portal::Answer a = work(req);
            answer(res, a);
            d->logLine(name, timer.elapsed(), a.log);
        };
    };
    d->http.Get("/b2b", [answer](const httplib::Request &, httplib::Response &res) {
        Portal::Answer a;
        a.status = 301;
        a.contentType = "text/plain; charset=utf-8";
        answer(res, a);
        // The redirect goes through answer for the shared headers, then Location sends the browser
        // to the trailing-slash path the files are served under.
        res.set_header("Location", "/b2b/");
    });
    // Everything after /b2b/ is handed to portal.file; the api routes below are POST only, so a
    // GET to those paths also reaches portal.file.
    d->http.Get(R"(/b2b/(.*))", served("b2b", [&portal](const httplib::Request &req) { return portal.file(req.matches[1].str()); }));
    d->http.Post("/b2b/api/giris", served("b2b/giris", [this, &portal](const httplib::Request &req) {
        return portal.signIn(req.body, QString::fromStdString(clientAddress(req, d->trustedProxies)));
    }));
    d->http.Post("/b2b/api/sepettoplam", served("b2b/sepettoplam", [&portal](const httplib::Request &req) {
        return portal.basketTotals(req.body, bearerToken(req.get_header_value("Authorization")));
    }));
    d->http.Post("/b2b/api/ekstrepdf", served("b2b/ekstrepdf", [&portal](const httplib::Request &req) {
        return portal.statementPdf(req.body, bearerToken(req.get_header_value("Authorization")));
    }));
}

bool MethodServer::listen(const std::string &host, int port)
{
    if (port == 0) {
        // Port 0 lets the library pick a free port and return it, kept for port(); a result of 0
        // or less counts as failure.
        const int bound = d->http.bind_to_any_port(host);
        if (bound <= 0)
            return false;
        d->port = bound;
    } else {
        if (!d->http.bind_to_port(host, port))
            return false;
        d->port = port;
    }
    // The listen queue is widened after binding and before the loop starts; if that fails no
    // thread is started.
    if (!d->http.widenListenQueue())
        return false;
    // listen returns once the thread is started, before any request has been served.
    d->listener = std::thread([this] { d->http.listen_after_bind(); });
    return true;
}

int MethodServer::port() const
{
    return d->port;
}

void MethodServer::stop()
{
    d->http.stop();
    // A second stop finds the thread no longer joinable and only repeats http.stop.
    if (d->listener.joinable())
        d->listener.join();
}

} // namespace telmora::server
