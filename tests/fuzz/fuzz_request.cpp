// Request bodies as the server turns them into a call: the first byte picks the method (catalogue
// index modulo the method count), the rest is the body given to Dispatcher::call over an empty
// in-memory database, with the session token of its one account (customer type 2, so every
// customer is within reach and the bodies get past the authorization into the methods). The dispatcher never throws; its answer is either a 200 that the client's own
// decoder reads back, or a failure status with an {"error":"text"} body.

#include "server/dispatcher.h"
#include "server/sessions.h"
#include "server/database.h"
#include "server/storage.h"

#include "remote/catalogue.h"
#include "remote/wire.h"

#include <QGuiApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using telmora::server::Database;
using telmora::server::Dispatcher;
using telmora::server::Sessions;
using telmora::server::Storage;

namespace {

void check(bool ok, const char *what, const QByteArray &body)
{
    if (!ok) {
        std::fprintf(stderr, "request property broken: %s\nanswer: %.400s\n", what, body.constData());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Documents are drawn with fonts, so the server runs a GUI application without a display.
    static int argc = 1;
    static char name[] = "fuzz_request";
    static char *argv[] = {name, nullptr};
    static const QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    static Storage storage(QStringLiteral(":memory:"));
    static Sessions sessions(storage);
    static Dispatcher dispatcher(storage, sessions);
    static const QString token = [] {
        storage.write([](Database &db) {
            db.execScript("INSERT INTO kullanici (sirano, adi, sifre, musteritipi) VALUES (1, 'FUZZ', '', 2)");
        });
        return sessions.open(1, QStringLiteral("FUZZ"));
    }();
    if (size == 0)
        return 0;
    const auto methods = remote::serverMethods();
    const remote::MethodInfo &m = methods[data[0] % methods.size()];
    const std::string_view body(reinterpret_cast<const char *>(data + 1), size - 1);

    const Dispatcher::Reply reply = dispatcher.call(m.name, body, token);
    const std::string_view answer(reply.body.constData(), std::size_t(reply.body.size()));
    if (reply.status == 200) {
        try {
            const remote::Answer a = remote::decodeAnswer(m, answer);
            check(a.values.size() == m.params.size() + 1, "one value per ordinal", reply.body);
        } catch (const RemoteError &e) {
            std::fprintf(stderr, "%s\n", e.what());
            check(false, "the client reads every 200 answer", reply.body);
        }
        return 0;
    }
    check(reply.status == 400 || reply.status == 403 || reply.status == 404 || reply.status == 500 || reply.status == 503,
          "a failure status the protocol names", reply.body);
    const QString text = remote::decodeError(answer, reply.status);
    check(!text.startsWith(QStringLiteral("Sunucu hatası (HTTP")) && !text.isEmpty(),
          "a failure carries its text", reply.body);
    return 0;
}
