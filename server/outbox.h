#pragma once

// The outbox: mails to the wholesaler wait in the table `giden` (durum 0 queued, 2 being sent,
// 1 sent). With an SMTP relay configured, one sender thread delivers them in order; a mail that
// fails stays queued and is tried again at the next look. A mail is marked sent as soon as the relay has
// accepted it and is never taken again; one claimed by a sender that died is queued again when
// the next sender starts.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <memory>

namespace telmora::server {

class Database;
class Storage;

struct SmtpTarget {
    QString host;
    int port = 25;
    QString from = QStringLiteral("b2b@telmora.example");
    QString to = QStringLiteral("siparis@telmora.example");
};

// "host:port" (the port may be left out: 25). False for anything else.
bool parseSmtpTarget(const QString &text, SmtpTarget *target);

// The message as sent: RFC 5322 headers (the subject encoded for UTF-8 as RFC 2047 words), a
// plain-text UTF-8 body in base64; lines end with CR LF.
QByteArray mailMessage(const SmtpTarget &target, qint64 id, const QString &subject, const QString &body,
                       const QDateTime &date);

// The queued mails as text, one block each: number, date, subject, then the body indented.
QString outboxListing(Database &db);

class OutboxSender
{
public:
    // Starts the sender thread at once; it looks at the table every `interval` (and a failed
    // delivery waits that long for its next try).
    OutboxSender(Storage &storage, SmtpTarget target, std::chrono::milliseconds interval);
    ~OutboxSender();
    OutboxSender(const OutboxSender &) = delete;
    OutboxSender &operator=(const OutboxSender &) = delete;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace telmora::server
