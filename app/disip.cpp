/*
 * Fetches the workstation's public IP address with a blocking HTTP GET. DisIpDene makes one
 * attempt inside its own event loop, using one timer that guards first the connection and then
 * each pause between arriving data. DisIpAl builds the "/ip" address and repeats attempts, pausing
 * between them, until one succeeds, the attempt limit is reached or the cancel flag is set.
 */
#include "app/disip.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A null flag means the caller can never cancel.
bool iptalMi(const std::atomic_bool *iptal)
{
    return iptal && iptal->load();
}

} // namespace

std::optional<QString> DisIpDene(const QUrl &adres, const DisIpSureleri &sureler, const std::atomic_bool *iptal)
{
    QNetworkAccessManager nam;
    QNetworkRequest req(adres);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = nam.get(req);

    QEventLoop loop;
    QTimer sure;   // first the connect timeout, then, once the request is out, the read timeout
    sure.setSingleShot(true);
    QTimer iptalDenetimi;
    bool zamanAsimi = false;
    // zamanAsimi is set before the abort so the aborted reply is not taken as an answer.
    QObject::connect(&sure, &QTimer::timeout, reply, [&] {
        zamanAsimi = true;
        reply->abort();
    });
    // Each sign of progress restarts the timer with the read timeout; with the defaults, a server
    // that connects and then stays silent for 1.5 s is cut off.
    QObject::connect(reply, &QNetworkReply::requestSent, &sure, [&] { sure.start(sureler.okumaMs); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &sure, [&] { sure.start(sureler.okumaMs); });
    QObject::connect(reply, &QNetworkReply::readyRead, &sure, [&] { sure.start(sureler.okumaMs); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // An atomic flag emits no signal, so it is polled every 50 ms.
    QObject::connect(&iptalDenetimi, &QTimer::timeout, reply, [&] {
        if (iptalMi(iptal))
            reply->abort();
    });
    sure.start(sureler.baglanmaMs);
    if (iptal)
        iptalDenetimi.start(50);
    // The reply may already have finished, and then quit would never reach the loop.
    if (!reply->isFinished())
        loop.exec();

    std::optional<QString> sonuc;
    if (!zamanAsimi && !iptalMi(iptal) && reply->error() == QNetworkReply::NoError)
        sonuc = QString::fromUtf8(reply->readAll()).trimmed();
    return sonuc;
}

std::optional<QString> DisIpAl(const QUrl &servis, const std::atomic_bool *iptal, int denemeSiniri,
                               const DisIpSureleri &sureler)
{
    QUrl adres = servis;
    QString yol = adres.path();
    // Chopping the slash makes "/base/" and "/base" both give "/base/ip".
    if (yol.endsWith(u'/'))
        yol.chop(1);
    adres.setPath(yol + u"/ip"_s);

    for (int deneme = 1;; ++deneme) {
        if (iptalMi(iptal))
            return std::nullopt;
        if (auto ip = DisIpDene(adres, sureler, iptal))
            return ip;
        if (denemeSiniri > 0 && deneme >= denemeSiniri)
            return std::nullopt;
        QElapsedTimer bekleme;
        bekleme.start();
        // The pause is polled in 20 ms steps, so a cancel ends it within about that time.
        while (bekleme.elapsed() < sureler.beklemeMs) {
            if (iptalMi(iptal))
                return std::nullopt;
            QThread::msleep(20);
        }
    }
}
