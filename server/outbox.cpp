#include "outbox.h"

#include "database.h"
#include "storage.h"

#include <QLocale>
#include <QStringList>

#include <condition_variable>
#include <cstring>
#include <optional>
#include <cstdio>
#include <mutex>
#include <thread>

#include <curl/curl.h>

using namespace Qt::StringLiterals;

namespace telmora::server {

namespace {

// RFC 2047 words of at most 75 characters, each holding whole UTF-8 characters.
QByteArray encodedWords(const QString &text)
{
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString one(text.at(i));
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            one += text.at(++i);
        const QByteArray bytes = one.toUtf8();
        if ((chunk.size() + bytes.size() + 2) / 3 * 4 > 60)
            flush();
        chunk += bytes;
    }
    flush();
    return out.isEmpty() ? QByteArray("=?UTF-8?B??=") : out;
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + "\r\n";
    return out;
}

struct Upload {
    QByteArray data;
    qsizetype pos = 0;
};

size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    const size_t n = std::min(size * count, size_t(u->data.size() - u->pos));
    std::memcpy(buffer, u->data.constData() + u->pos, n);
    u->pos += qsizetype(n);
    return n;
}

// One delivery; the error text when it failed.
QString deliver(const SmtpTarget &t, const QByteArray &message)
{
    CURL *c = curl_easy_init();
    if (!c)
        return u"curl_easy_init failed"_s;
    const QByteArray url = "smtp://" + t.host.toUtf8() + ':' + QByteArray::number(t.port) + "/telmora-server";
    const QByteArray from = QByteArray('<' + t.from.toUtf8() + '>');
    const QByteArray to = QByteArray('<' + t.to.toUtf8() + '>');
    curl_slist *rcpt = curl_slist_append(nullptr, to.constData());
    Upload upload{message, 0};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 60L);
    const CURLcode rc = curl_easy_perform(c);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(c);
    return rc == CURLE_OK ? QString() : QString::fromUtf8(curl_easy_strerror(rc));
}

struct Queued {
    qint64 id = 0;
    double day = 0;
    QString subject, body;
};

QDateTime fromDayNumber(double day)
{
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    return base.addMSecs(qint64(day * 86400000.0));
}

} // namespace

bool parseSmtpTarget(const QString &text, SmtpTarget *target)
{
    const QString t = text.trimmed();
    const qsizetype colon = t.lastIndexOf(u':');
    QString host = colon < 0 ? t : t.left(colon);
    int port = 25;
    if (colon >= 0) {
        bool ok = false;
        port = t.mid(colon + 1).toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return false;
    }
    if (host.isEmpty() || host.contains(u'/') || host.contains(u' '))
        return false;
    target->host = host;
    target->port = port;
    return true;
}

QByteArray mailMessage(const SmtpTarget &target, qint64 id, const QString &subject, const QString &body,
                       const QDateTime &date)
{
    QString text = body;
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\n', u"\r\n"_s);
    QByteArray m;
    m += "Date: " + QLocale::c().toString(date.toUTC(), u"ddd, dd MMM yyyy HH:mm:ss"_s).toLatin1() + " +0000\r\n";
    m += "From: " + target.from.toUtf8() + "\r\n";
    m += "To: " + target.to.toUtf8() + "\r\n";
    m += "Message-ID: <giden-" + QByteArray::number(id) + '.' + QByteArray::number(date.toSecsSinceEpoch())
         + "@telmora-server>\r\n";
    m += "Subject: " + encodedWords(subject) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "\r\n";
    m += base64Lines(text.toUtf8());
    return m;
}

QString outboxListing(Database &db)
{
    Statement st(db, "SELECT sirano, tarih, konu, govde FROM giden WHERE durum <> 1 ORDER BY sirano");
    QString out;
    int n = 0;
    while (st.step()) {
        ++n;
        out += u"#%1  %2  %3\n"_s.arg(st.int64(0))
                   .arg(fromDayNumber(st.real(1)).toString(u"yyyy-MM-dd HH:mm:ss"_s), st.text(2));
        for (const QString &line : st.text(3).split(u'\n'))
            out += u"    "_s + line + u'\n';
    }
    out += u"%1 queued\n"_s.arg(n);
    return out;
}

struct OutboxSender::Private {
    Storage &storage;
    SmtpTarget target;
    std::chrono::milliseconds retry;
    std::mutex mutex;
    std::condition_variable cv;
    bool stop = false;
    std::thread thread;

    Private(Storage &s, SmtpTarget t, std::chrono::milliseconds r) : storage(s), target(std::move(t)), retry(r) {}

    // The oldest queued mail, claimed (durum 2) so no other sender takes it.
    std::optional<Queued> claim()
    {
        // One statement: of two senders that pick the same mail, the second finds it claimed
        // (durum is checked again on the row it waited for) and takes nothing this time.
        return storage.writeOne([](Database &db) -> std::optional<Queued> {
            Statement st(db, "UPDATE giden SET durum = 2 WHERE durum = 0 AND sirano = "
                             "(SELECT sirano FROM giden WHERE durum = 0 ORDER BY sirano LIMIT 1) "
                             "RETURNING sirano, tarih, konu, govde");
            if (!st.step())
                return std::nullopt;
            Queued q{st.int64(0), st.real(1), st.text(2), st.text(3)};
            st.run();
            return q;
        });
    }

    void mark(qint64 id, int durum)
    {
        storage.writeOne([&](Database &db) {
            Statement up(db, "UPDATE giden SET durum = ? WHERE sirano = ?");
            up.bindAll(durum, id);
            up.run();
        });
    }

    void run()
    {
        try {
            // Claimed by a sender that did not finish: queued again.
            storage.write([](Database &db) { db.execScript("UPDATE giden SET durum = 0 WHERE durum = 2"); });
        } catch (const std::exception &e) {
            std::fprintf(stderr, "outbox: %s\n", e.what());
        }
        for (;;) {
            try {
                while (!stopping()) {
                    const std::optional<Queued> q = claim();
                    if (!q)
                        break;
                    const QByteArray message = mailMessage(target, q->id, q->subject, q->body, fromDayNumber(q->day));
                    const QString error = deliver(target, message);
                    if (error.isEmpty()) {
                        mark(q->id, 1);
                        std::fprintf(stderr, "outbox: mail %lld sent\n", q->id);
                    } else {
                        mark(q->id, 0);
                        std::fprintf(stderr, "outbox: mail %lld not sent (%s), tried again later\n", q->id,
                                     qPrintable(error));
                        break;
                    }
                }
            } catch (const std::exception &e) {
                std::fprintf(stderr, "outbox: %s\n", e.what());
            }
            std::unique_lock lock(mutex);
            if (cv.wait_for(lock, retry, [this] { return stop; }))
                return;
        }
    }

    bool stopping()
    {
        std::lock_guard lock(mutex);
        return stop;
    }
};

OutboxSender::OutboxSender(Storage &storage, SmtpTarget target, std::chrono::milliseconds retry)
    : d(std::make_unique<Private>(storage, std::move(target), retry))
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    d->thread = std::thread([p = d.get()] { p->run(); });
}

OutboxSender::~OutboxSender()
{
    {
        std::lock_guard lock(d->mutex);
        d->stop = true;
    }
    d->cv.notify_all();
    d->thread.join();
}

} // namespace telmora::server
