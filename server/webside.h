#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The wholesaler's small web side, served beside the method endpoint on its own port:
//   GET  /                        the web-site root page
//   GET  /ip                      the caller's address as plain text (the public IP echo)
//   GET  /exe/TelmoraSetup.exe    the program setup (a demo shell script by default)
//   GET  /formmailgonder.aspx     the request page shown to an unknown workstation
//   POST /formmailgonder.aspx     stores the filled request through the outbox sink
//
// Thread contract: listen() starts one listener thread with cpp-httplib's worker pool; the sink is
// called on those workers, so it must be thread-safe. Configure before listen(); stop() (also run by
// the destructor) waits for the listener to end.
class WebSide
{
public:
    using OutboxSink = std::function<void(const QString &subject, const QString &body)>;

    explicit WebSide(OutboxSink sink);
    ~WebSide();
    WebSide(const WebSide &) = delete;
    WebSide &operator=(const WebSide &) = delete;

    // Binds and starts serving in the background; port 0 picks a free port. False when the
    // address cannot be bound.
    bool listen(const std::string &host, int port);
    int port() const;                         // the bound port, 0 before listen()
    void stop();

    // The setup served at /exe/TelmoraSetup.exe; std::nullopt answers 404.
    void setSetupBody(std::optional<QByteArray> body);
    // A fixed answer for /ip instead of the caller's address (an empty text is a valid answer).
    void setFixedIpAnswer(std::optional<QString> answer);

    // The demo setup: a shell script that appends "TelmoraSetup <arguments>" to the file named by
    // TELMORA_SETUP_LOG, or to TelmoraSetup.log beside itself.
    static QByteArray demoSetupScript();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
