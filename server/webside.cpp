/*
 * Runs a small HTTP server on a thread of its own, serving a Turkish home page, an echo of the
 * caller's address, a setup download and a request form whose submission is passed as a subject
 * and body to an OutboxSink. Handlers run on the server's threads while a caller may reconfigure
 * at any time, so the setup body and the fixed address answer are read and replaced under one
 * shared mutex. listen() binds and then starts the thread; stop(), also called by the destructor,
 * stops the server and joins that thread.
 */
#include "server/webside.h"

#include "server/guardedhttpserver.h"

#include <httplib.h>

#include <QStringList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const char *const kHtml = "text/html; charset=utf-8";
const char *const kText = "text/plain; charset=utf-8";

// A missing parameter gives a null QString, and values are trimmed, so a whitespace-only field
// counts as empty in the required-field checks.
QString param(const httplib::Request &req, const char *name)
{
    return req.has_param(name) ? QString::fromStdString(req.get_param_value(name)).trimmed() : QString();
}

// Only the title is escaped here; the body goes in as given, so callers escape any request text
// they place in it, as requestFormPage does.
std::string page(const QString &title, const QString &body)
{
    const QString html = u"<!DOCTYPE html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\"><title>"_s
        + title.toHtmlEscaped()
        + u"</title><style>body{font-family:Tahoma,sans-serif;margin:24px;color:#223}"
          "label{display:block;margin-top:8px}input,textarea{width:100%;max-width:420px}"
          "</style></head><body>\n"_s
        + body + u"\n</body></html>\n"_s;
    return html.toStdString();
}

std::string rootPage()
{
    return page(u"Telmora Otomotiv"_s,
                u"<h1>Telmora Otomotiv</h1><p>Otomotiv yedek parça toptancısı.</p>"
                "<p>B2B programı ile stok arayabilir, sipariş verebilir ve cari hesabınızı izleyebilirsiniz.</p>"_s);
}

std::string requestFormPage(const httplib::Request &req)
{
    const QString id = param(req, "id");
    const QString carino = param(req, "carino");
    const QString kullanici = param(req, "kullanici");
    // Carries id, carino and kullanici from the query string into the form, so they come back in
    // the POST; values are HTML-escaped because they come from the request.
    auto hidden = [](const char *name, const QString &v) -> QString {
        return u"<input type=\"hidden\" name=\""_s + QLatin1String(name) + u"\" value=\""_s
            + v.toHtmlEscaped() + u"\">"_s;
    };
    return page(u"Telmora Otomotiv B2B İstek Formu"_s,
                u"<h2>B2B Kullanım İsteği</h2>"
                "<p>Bu bilgisayar sistemimizde kayıtlı değil. Bilgilerinizi gönderin, size dönelim.</p>"
                "<p>Bilgisayar No: <b id=\"bilgisayarid\">"_s
                    + id.toHtmlEscaped()
                    + u"</b></p><form method=\"post\" action=\"formmailgonder.aspx\">"_s
                    + hidden("id", id) + hidden("carino", carino) + hidden("kullanici", kullanici)
                    + u"<label>Firma Adı<input name=\"firma\" required></label>"
                      "<label>Yetkili<input name=\"yetkili\" required></label>"
                      "<label>Telefon<input name=\"telefon\"></label>"
                      "<label>E-posta<input name=\"eposta\" type=\"email\"></label>"
                      "<label>Açıklama<textarea name=\"aciklama\" rows=\"4\"></textarea></label>"
                      "<p><button type=\"submit\">Gönder</button></p></form>"_s);
}

} // namespace

struct WebSide::Private {
    OutboxSink sink;
    telmora::server::GuardedHttpServer server;
    std::thread thread;
    std::atomic<int> port{0};
    std::mutex mutex; // guards the two answers below against a reconfiguring caller
    // Starts as the demo script, so the download works before setSetupBody is called; setting it
    // to nothing makes the route answer 404.
    std::optional<QByteArray> setup = WebSide::demoSetupScript();
    // When empty, /ip answers with the connecting peer's address instead.
    std::optional<QString> fixedIp;
};

WebSide::WebSide(OutboxSink sink) : d(std::make_unique<Private>())
{
    d->sink = std::move(sink);
    auto &srv = d->server;
    // SO_REUSEADDR only: the library's default also sets SO_REUSEPORT, which would let a second
    // server share the port silently instead of failing to bind.
    srv.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void *>(&yes), sizeof yes);
    });
    telmora::server::GuardedHttpServer::Limits limits;
    // Bodies are capped at 64 KiB, which is ample for the form's six text fields.
    limits.maxBodyBytes = 64 * 1024;
    limits.readTimeoutSec = 10;
    limits.requestTimeoutSec = 30;
    limits.writeTimeoutSec = 10;
    srv.setLimits(limits);

    srv.Get("/", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(rootPage(), kHtml);
    });
    srv.Get("/ip", [this](const httplib::Request &req, httplib::Response &res) {
        std::lock_guard lock(d->mutex);
        res.set_content(d->fixedIp ? d->fixedIp->toStdString() : req.remote_addr, kText);
    });
    srv.Get("/exe/TelmoraSetup.exe", [this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard lock(d->mutex);
        if (!d->setup) {
            res.status = 404;
            res.set_content("Not Found", kText);
            return;
        }
        res.set_content(d->setup->toStdString(), "application/octet-stream");
    });
    srv.Get("/formmailgonder.aspx", [](const httplib::Request &req, httplib::Response &res) {
        res.set_content(requestFormPage(req), kHtml);
    });
    srv.Post("/formmailgonder.aspx", [this](const httplib::Request &req, httplib::Response &res) {
        const QString firma = param(req, "firma");
        const QString yetkili = param(req, "yetkili");
        // Only the firm name and contact person are required; the other fields may be empty and
        // still appear as labelled lines.
        if (firma.isEmpty() || yetkili.isEmpty()) {
            res.status = 400;
            res.set_content(page(u"İstek Formu"_s, u"<p>Firma adı ve yetkili zorunludur.</p>"_s), kHtml);
            return;
        }
        const QStringList lines{
            u"Bilgisayar No: "_s + param(req, "id"),
            u"Firma: "_s + firma,
            u"Yetkili: "_s + yetkili,
            u"Telefon: "_s + param(req, "telefon"),
            u"E-posta: "_s + param(req, "eposta"),
            u"Açıklama: "_s + param(req, "aciklama"),
        };
        // With no sink set, the request is still acknowledged to the browser but is not passed
        // anywhere.
        if (d->sink)
            d->sink(u"B2B İstek Formu: "_s + firma, lines.join(u'\n'));
        res.set_content(page(u"İstek Formu"_s, u"<p>İsteğiniz alındı. Teşekkür ederiz.</p>"_s), kHtml);
    });
}

WebSide::~WebSide()
{
    stop();
}

bool WebSide::listen(const std::string &host, int port)
{
    // A joinable thread means an earlier listen() is still in effect, so a second call fails
    // without binding.
    if (d->thread.joinable())
        return false;
    int bound = -1;
    if (port == 0) {
        bound = d->server.bind_to_any_port(host);
    } else if (d->server.bind_to_port(host, port)) {
        bound = port;
    }
    // Covers both a failed bind_to_any_port, which gives a negative number, and a failed
    // bind_to_port, which leaves -1.
    if (bound <= 0)
        return false;
    d->port = bound;
    // The thread uses this, which stays valid because the destructor stops and joins it. The wait
    // that follows gives up after about 2000 one-millisecond sleeps and returns true even if the
    // server is not yet running.
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // stop() only reaches a server that is already running.
    for (int i = 0; i < 2000 && !d->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

int WebSide::port() const
{
    return d->port;
}

void WebSide::stop()
{
    d->server.stop();
    // Joining only a joinable thread lets stop() run again after an earlier stop or when listen()
    // was never called.
    if (d->thread.joinable())
        d->thread.join();
}

void WebSide::setSetupBody(std::optional<QByteArray> body)
{
    std::lock_guard lock(d->mutex);
    d->setup = std::move(body);
}

void WebSide::setFixedIpAnswer(std::optional<QString> answer)
{
    std::lock_guard lock(d->mutex);
    d->fixedIp = std::move(answer);
}

// The demo script appends a line with its arguments to the file named by TELMORA_SETUP_LOG, or
// else to TelmoraSetup.log beside the script.
QByteArray WebSide::demoSetupScript()
{
    return QByteArrayLiteral(
        "#!/bin/sh\n"
        "# Telmora B2B demo setup: records that it was started and with which arguments.\n"
        "log=\"${TELMORA_SETUP_LOG:-$(dirname \"$0\")/TelmoraSetup.log}\"\n"
        "echo \"TelmoraSetup $*\" >> \"$log\"\n");
}
