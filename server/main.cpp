// telmora-server: the reference wholesaler server.

#include "demodata.h"
#include "dispatcher.h"
#include "methodserver.h"
#include "outbox.h"
#include "passwords.h"
#include "portal.h"
#include "schema.h"
#include "sessions.h"
#include "signin.h"
#include "storage.h"
#include "webside.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <pthread.h>

#include <arpa/inet.h>

using namespace telmora::server;
using namespace Qt::StringLiterals;

namespace {

// Writes the message to stderr behind the program's name and returns 1, so that each `return
// fail(...)` in main ends the process with exit status 1.
int fail(const QString &text)
{
    std::fprintf(stderr, "telmora-server: %s\n", qPrintable(text));
    return 1;
}

} // namespace

// Every option is read and checked before the database is opened. The one-shot commands (--outbox,
// --web-access, --register-workstation) then run and exit. Otherwise the servers start and the
// main thread sleeps in sigwait() until SIGTERM or SIGINT.
int main(int argc, char *argv[])
{
    // SIGTERM and SIGINT are taken by sigwait() below; every thread started from here on inherits the
    // blocked mask, so no worker is interrupted by them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Under POSIX, sigwait() only receives a signal that is blocked in every thread. A thread with
    // these signals unblocked would take the default action and end the process, skipping the
    // orderly stop below.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Pictures and PDF documents need fonts, hence a GUI application without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is picked while this constructor runs, so QT_QPA_PLATFORM must already
    // be set here; a value given in the environment is kept as it is.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("telmora-server"));
    QGuiApplication::setApplicationVersion(QStringLiteral(TELMORA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Telmora B2B reference wholesaler server"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dbOpt(QStringLiteral("db"),
                                   QStringLiteral("SQLite database file (created when missing), or a PostgreSQL database "
                                                  "as postgresql://user@host:port/dbname (schema created when empty)."),
                                   QStringLiteral("file|uri"));
    const QCommandLineOption dbReadOpt(QStringLiteral("db-read"),
                                       QStringLiteral("A streaming replica of the PostgreSQL --db for pure reads (searches, the "
                                                      "catalogue's lists and pictures); writes and what must see them use --db."),
                                       QStringLiteral("uri"));
    const QCommandLineOption demoOpt(QStringLiteral("demo"), QStringLiteral("Fill demo data into an empty database."));
    const QCommandLineOption scaleOpt(QStringLiteral("scale"), QStringLiteral("Catalogue size multiplier for --demo (20,000 items each)."),
                                      QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Method port (0 = any free port)."),
                                     QStringLiteral("port"), QStringLiteral("9090"));
    const QCommandLineOption webOpt(QStringLiteral("web-port"), QStringLiteral("Also serve the web side on this port."),
                                    QStringLiteral("port"));
    const QCommandLineOption hostOpt(QStringLiteral("host"), QStringLiteral("Address to listen on."), QStringLiteral("address"),
                                     QStringLiteral("127.0.0.1"));
    const QCommandLineOption workersOpt(QStringLiteral("workers"), QStringLiteral("Worker threads."), QStringLiteral("n"),
                                        QStringLiteral("8"));
    const QCommandLineOption readTimeoutOpt(QStringLiteral("read-timeout"),
                                            QStringLiteral("Seconds of silence allowed while a request is received."),
                                            QStringLiteral("s"), QStringLiteral("15"));
    const QCommandLineOption requestTimeoutOpt(QStringLiteral("request-timeout"),
                                               QStringLiteral("Seconds a whole request may take to arrive."),
                                               QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption writeTimeoutOpt(QStringLiteral("write-timeout"),
                                             QStringLiteral("Seconds of silence allowed while an answer is sent."),
                                             QStringLiteral("s"), QStringLiteral("30"));
    const QCommandLineOption keepAliveOpt(QStringLiteral("keep-alive-timeout"),
                                          QStringLiteral("Seconds an idle connection is kept between requests."),
                                          QStringLiteral("s"), QStringLiteral("5"));
    const QCommandLineOption keepAliveMaxOpt(QStringLiteral("keep-alive-max"),
                                             QStringLiteral("Requests served on one connection."), QStringLiteral("n"),
                                             QStringLiteral("1000"));
    const QCommandLineOption quietOpt(QStringLiteral("quiet"), QStringLiteral("No log line per call."));
    const QCommandLineOption registerOpt(QStringLiteral("register-workstation"),
                                         QStringLiteral("Register a workstation ID for --account, then exit."), QStringLiteral("id"));
    const QCommandLineOption accountOpt(QStringLiteral("account"), QStringLiteral("User name for --register-workstation."),
                                        QStringLiteral("user"));
    const QCommandLineOption limitOpt(QStringLiteral("signin-limit"),
                                      QStringLiteral("Failed sign-ins per workstation and per address within the window."),
                                      QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption windowOpt(QStringLiteral("signin-window"),
                                       QStringLiteral("Seconds over which failed sign-ins are counted."), QStringLiteral("s"),
                                       QStringLiteral("60"));
    const QCommandLineOption smtpOpt(QStringLiteral("smtp"), QStringLiteral("Send the outbox's mails to this SMTP relay."),
                                     QStringLiteral("host:port"));
    const QCommandLineOption smtpIntervalOpt(QStringLiteral("smtp-interval"),
                                             QStringLiteral("Seconds between looks at the outbox (and retries)."),
                                             QStringLiteral("s"), QStringLiteral("30"));
    const QCommandLineOption mailFromOpt(QStringLiteral("mail-from"), QStringLiteral("Sender address of the outbox's mails."),
                                         QStringLiteral("address"), QStringLiteral("b2b@telmora.example"));
    const QCommandLineOption mailToOpt(QStringLiteral("mail-to"), QStringLiteral("The wholesaler's address the mails go to."),
                                       QStringLiteral("address"), QStringLiteral("siparis@telmora.example"));
    const QCommandLineOption outboxOpt(QStringLiteral("outbox"), QStringLiteral("List the mails still queued, then exit."));
    const QCommandLineOption setupOpt(QStringLiteral("setup"),
                                      QStringLiteral("Program setup served at /exe/TelmoraSetup.exe; its size and SHA-256 "
                                                     "go out with every version answer (default: the demo setup)."),
                                      QStringLiteral("file"));
    const QCommandLineOption certOpt(QStringLiteral("cert"), QStringLiteral("Serve the methods over TLS with this PEM certificate chain."),
                                     QStringLiteral("file"));
    const QCommandLineOption proxyOpt(QStringLiteral("trusted-proxy"),
                                      QStringLiteral("A balancer in front: on its connections the client's address (for the "
                                                     "failed sign-in limit) is the last one in X-Forwarded-For. May be repeated."),
                                      QStringLiteral("address"));
    const QCommandLineOption keyOpt(QStringLiteral("key"), QStringLiteral("The PEM private key of --cert."), QStringLiteral("file"));
    const QCommandLineOption portalOpt(QStringLiteral("portal"),
                                       QStringLiteral("Folder of the built browser portal served under /b2b/ (default: "
                                                      "portal/ beside the program, or ../share/telmora-server/portal)."),
                                       QStringLiteral("folder"));
    const QCommandLineOption webAccessOpt(QStringLiteral("web-access"),
                                          QStringLiteral("Turn sign-in from a browser on or off for --account, then exit."),
                                          QStringLiteral("on|off"));
    parser.addOptions({portalOpt, webAccessOpt});
    parser.addOptions({certOpt, keyOpt, setupOpt, dbOpt, dbReadOpt, demoOpt, scaleOpt, portOpt, webOpt, hostOpt, workersOpt, readTimeoutOpt,
                       requestTimeoutOpt, writeTimeoutOpt, keepAliveOpt, keepAliveMaxOpt, quietOpt, registerOpt, accountOpt, limitOpt,
                       windowOpt, smtpOpt, smtpIntervalOpt, mailFromOpt, mailToOpt, outboxOpt, proxyOpt});
    // process() prints the help or version text and exits for --help and --version; it also exits
    // with an error message on an unknown option or a missing option value.
    parser.process(app);

    // --db is required even for the one-shot commands, since each of them reads or writes the
    // database.
    if (!parser.isSet(dbOpt))
        return fail(QStringLiteral("--db FILE or --db postgresql://... is required"));
    // A replica is accepted only when both --db and --db-read are PostgreSQL locations. An SQLite
    // --db together with any --db-read is refused.
    if (parser.isSet(dbReadOpt)
        && !(isPostgreSqlLocation(parser.value(dbOpt)) && isPostgreSqlLocation(parser.value(dbReadOpt))))
        return fail(QStringLiteral("--db-read needs a PostgreSQL --db and a PostgreSQL replica (postgresql://...)"));
    bool ok = false;
    // toInt() sets ok to false on empty or non-numeric text, so "abc" and "" fail here just as 0
    // or 1001 do.
    const int scale = parser.value(scaleOpt).toInt(&ok);
    if (!ok || scale < 1 || scale > 1000)
        return fail(QStringLiteral("--scale must be a whole number from 1 to 1000"));
    // Port 0 is allowed. The port actually bound is reported later through server.port().
    const int port = parser.value(portOpt).toInt(&ok);
    if (!ok || port < 0 || port > 65535)
        return fail(QStringLiteral("--port must be a port number"));
    // -1 stands for "no web side": the WebSide is created only when webPort >= 0.
    int webPort = -1;
    if (parser.isSet(webOpt)) {
        webPort = parser.value(webOpt).toInt(&ok);
        if (!ok || webPort < 0 || webPort > 65535)
            return fail(QStringLiteral("--web-port must be a port number"));
    }
    const int workers = parser.value(workersOpt).toInt(&ok);
    if (!ok || workers < 1 || workers > 256)
        return fail(QStringLiteral("--workers must be from 1 to 256"));
    // Each row ties an option to a field of timeouts and to its allowed range. The loop stops at
    // the first value out of range and names it by the option's first name. For example,
    // --read-timeout 0 gives "--read-timeout must be from 1 to 3600", while --keep-alive-timeout 0
    // passes because its minimum is 0.
    MethodServer::Timeouts timeouts;
    const struct {
        const QCommandLineOption &option;
        int *value;
        int min, max;
    } bounded[] = {{readTimeoutOpt, &timeouts.readSec, 1, 3600},
                   {requestTimeoutOpt, &timeouts.requestSec, 1, 3600},
                   {writeTimeoutOpt, &timeouts.writeSec, 1, 3600},
                   {keepAliveOpt, &timeouts.keepAliveSec, 0, 3600},
                   {keepAliveMaxOpt, &timeouts.keepAliveMax, 1, 1000000}};
    for (const auto &b : bounded) {
        *b.value = parser.value(b.option).toInt(&ok);
        if (!ok || *b.value < b.min || *b.value > b.max)
            return fail(QStringLiteral("--%1 must be from %2 to %3").arg(b.option.names().first()).arg(b.min).arg(b.max));
    }
    const std::string host = parser.value(hostOpt).toStdString();
    // The same limits go to both SignIn and Portal, so sign-ins from the methods and from the
    // browser are held to the same counts.
    SignIn::Limits limits;
    limits.failures = parser.value(limitOpt).toInt(&ok);
    if (!ok || limits.failures < 1 || limits.failures > 1000)
        return fail(QStringLiteral("--signin-limit must be from 1 to 1000"));
    const int window = parser.value(windowOpt).toInt(&ok);
    if (!ok || window < 1 || window > 86400)
        return fail(QStringLiteral("--signin-window must be from 1 to 86400 seconds"));
    limits.window = std::chrono::seconds(window);
    SmtpTarget smtp;
    if (parser.isSet(smtpOpt) && !parseSmtpTarget(parser.value(smtpOpt), &smtp))
        return fail(QStringLiteral("--smtp must be host:port"));
    smtp.from = parser.value(mailFromOpt).trimmed();
    smtp.to = parser.value(mailToOpt).trimmed();
    if (!smtp.from.contains(u'@') || !smtp.to.contains(u'@') || smtp.from.contains(u'>') || smtp.to.contains(u'>'))
        return fail(QStringLiteral("--mail-from and --mail-to must be mail addresses"));
    const int smtpInterval = parser.value(smtpIntervalOpt).toInt(&ok);
    if (!ok || smtpInterval < 1 || smtpInterval > 86400)
        return fail(QStringLiteral("--smtp-interval must be from 1 to 86400 seconds"));
    // Each address is parsed and printed again, so that the text matches the server's form of a
    // peer address. For example, "::0001" becomes "::1". IPv4 is tried first, then IPv6; a host
    // name or an address with a port fails.
    std::vector<std::string> trustedProxies;
    for (const QString &a : parser.values(proxyOpt)) {
        // In the form the server reports a peer's address in.
        unsigned char bytes[sizeof(in6_addr)];
        char text[INET6_ADDRSTRLEN];
        const std::string address = a.trimmed().toStdString();
        const int family = ::inet_pton(AF_INET, address.c_str(), bytes) == 1    ? AF_INET
                           : ::inet_pton(AF_INET6, address.c_str(), bytes) == 1 ? AF_INET6
                                                                                : 0;
        if (!family || !::inet_ntop(family, bytes, text, sizeof text))
            return fail(u"--trusted-proxy must be an IP address: " + a);
        trustedProxies.emplace_back(text);
    }
    // Either both --cert and --key are given or neither is; one of them alone is refused before
    // anything is opened.
    if (parser.isSet(certOpt) != parser.isSet(keyOpt))
        return fail(QStringLiteral("--cert and --key go together"));
    // Without --setup the demo script is served. A given file must be readable and not empty, and
    // its bytes are read once here. They are then used both by SignIn and by the web side.
    QByteArray setup = WebSide::demoSetupScript();
    if (parser.isSet(setupOpt)) {
        QFile f(parser.value(setupOpt));
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read the setup %1: %2").arg(f.fileName(), f.errorString()));
        setup = f.readAll();
        if (setup.isEmpty())
            return fail(QStringLiteral("the setup %1 is empty").arg(f.fileName()));
    }

    // Any std::exception thrown while opening storage or serving ends up in the handler at the
    // bottom, which reports it through fail(). Objects declared in this block are destroyed in
    // reverse order on every return.
    try {
        Storage storage(parser.value(dbOpt), parser.value(dbReadOpt));
        if (parser.isSet(demoOpt)) {
            // Demo data is filled only when no stock exists yet, so starting again with --demo
            // leaves an existing catalogue alone.
            if (hasStock(storage.db())) {
                std::fprintf(stderr, "demo data already present, not filled again\n");
            } else {
                QElapsedTimer t;
                t.start();
                fillDemoData(storage.db(), scale);
                std::fprintf(stderr, "demo data filled (%d items) in %lld ms\n", demoBaseItems * scale, t.elapsed());
            }
        }
        // This runs on every start, including the one-shot commands. A count of 0 prints nothing.
        if (const int n = storage.write([](Database &db) { return hashPlainPasswords(db); }))
            std::fprintf(stderr, "%d plain-text passwords replaced by their hashes\n", n);
        // When several one-shot options are given, only the first in this order runs: --outbox,
        // then --web-access, then --register-workstation.
        if (parser.isSet(outboxOpt)) {
            std::fputs(outboxListing(storage.db()).toUtf8().constData(), stdout);
            return 0;
        }
        if (parser.isSet(webAccessOpt)) {
            const QString value = parser.value(webAccessOpt).trimmed();
            const QString user = parser.value(accountOpt).trimmed();
            // Only the exact words "on" or "off" are accepted after trimming, and --account must
            // not be empty.
            if ((value != u"on" && value != u"off") || user.isEmpty())
                return fail(QStringLiteral("--web-access needs on or off and --account USERNAME"));
            if (!storage.write([&](Database &db) { return setWebAccess(db, user, value == u"on"); }))
                return fail(u"no account named " + user);
            std::printf("web access %s for %s\n", qPrintable(value), qPrintable(user));
            return 0;
        }
        if (parser.isSet(registerOpt)) {
            const QString id = parser.value(registerOpt).trimmed();
            const QString user = parser.value(accountOpt).trimmed();
            if (id.isEmpty() || user.isEmpty())
                return fail(QStringLiteral("--register-workstation needs an ID and --account USERNAME"));
            if (!registerWorkstation(storage.db(), id, user))
                return fail(u"no account named " + user);
            std::printf("workstation %s registered for %s\n", qPrintable(id), qPrintable(user));
            return 0;
        }

        // Sessions, Dispatcher and SignIn all work on the same storage. SignIn also shares its
        // session table with Portal.
        Sessions sessions(storage);
        Dispatcher dispatcher(storage, sessions);
        SignIn signIn(storage, sessions, limits);
        signIn.setSetup(remote::KurulumOzeti::hesapla(setup));
        // Before the server, which serves it until it stops.
        Portal portal(storage, sessions, dispatcher, limits);
        {
            QString error;
            const QString folder = parser.isSet(portalOpt) ? parser.value(portalOpt) : Portal::defaultFolder();
            // The portal is optional by default: a missing default folder only logs a line, and
            // the server runs without /b2b/. A folder named with --portal that cannot be loaded
            // ends the program.
            if (!portal.loadFiles(folder, &error)) {
                if (parser.isSet(portalOpt))
                    return fail(u"--portal: "_s + error);
                std::fprintf(stderr, "no browser portal: %s\n", qPrintable(error));
            }
        }
        // A log line is written per call unless --quiet is given. The timeouts checked above go to
        // the server here.
        MethodServer server(dispatcher, signIn, workers, !parser.isSet(quietOpt), timeouts);
        server.setTrustedProxies(trustedProxies);
        // TLS is set up before listen(); a certificate or key that cannot be used ends the program
        // with OpenSSL's reason.
        if (parser.isSet(certOpt)) {
            std::string error;
            if (!server.setTls(parser.value(certOpt).toStdString(), parser.value(keyOpt).toStdString(), &error))
                return fail(QString::fromStdString(error));
        }
        server.setPortal(portal);
        // With --port 0 this binds any free port, which is printed further down.
        if (!server.listen(host, port))
            return fail(QStringLiteral("cannot listen on %1:%2").arg(QString::fromStdString(host)).arg(port));

        std::unique_ptr<WebSide> web;
        if (webPort >= 0) {
            // Each mail from the web side becomes one row of giden, holding today's day number,
            // the subject and the body. It is written through storage.writeOne.
            web = std::make_unique<WebSide>([&storage](const QString &subject, const QString &body) {
                storage.writeOne([&](Database &db) {
                    Statement st(db, "INSERT INTO giden (tarih, konu, govde) VALUES (?, ?, ?)");
                    st.bindAll(dayNumberNow(), subject, body);
                    st.run();
                });
            });
            // The web side serves the same setup bytes whose summary SignIn was given.
            web->setSetupBody(setup);
            if (!web->listen(host, webPort))
                return fail(QStringLiteral("cannot listen on %1:%2 for the web side").arg(QString::fromStdString(host)).arg(webPort));
            // web->port() is the bound port, which differs from webPort when 0 was given.
            std::printf("web side on %d\n", web->port());
        }
        std::unique_ptr<OutboxSender> outbox;
        // Without --smtp nothing sends the queued mails.
        if (parser.isSet(smtpOpt))
            outbox = std::make_unique<OutboxSender>(storage, smtp, std::chrono::seconds(smtpInterval));
        if (parser.isSet(certOpt))
            std::printf("methods over TLS\n");
        if (portal.loaded())
            std::printf("portal under /b2b/\n");
        std::printf("listening on %d\n", server.port());
        // When stdout is a pipe it is fully buffered. Flushing makes the "listening on" line
        // visible at once to whatever reads it.
        std::fflush(stdout);

        int sig = 0;
        // Blocks the main thread until SIGTERM or SIGINT arrives; both were blocked at the start
        // for this call.
        sigwait(&stopSignals, &sig);
        std::fprintf(stderr, "stopping (signal %d)\n", sig);
        // The web side stops first, then the method server. Leaving the block then destroys
        // outbox, web, server, portal and the rest in reverse order of creation.
        if (web)
            web->stop();
        server.stop();
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return 0;
}
