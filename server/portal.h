#pragma once

#include "signin.h"
#include "signinlimit.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <string>
#include <string_view>

namespace telmora::server {

class Dispatcher;
class Sessions;
class Storage;

// The browser portal on the method port (docs/portal.md): its built files under /b2b/, the sign-in
// of a browser, and two answers the portal reads instead of computing them itself (the basket's
// totals, the statement as PDF). Everything else the portal does goes through the method calls with
// the session token, checked by the same access table as the program's calls.
//
// A browser has no workstation ID: an account signs in from a browser only when its web-access
// switch (kullanici.webgiris) is on. The password check, the failed-attempt limit (per user name and
// per remote address, in the same table as the program's) and the session tokens are the program's.
//
// Thread-safe after loadFiles(): the files are read once and only read afterwards.
class Portal
{
public:
    Portal(Storage &storage, Sessions &sessions, Dispatcher &dispatcher, SignIn::Limits limits);

    // Reads the built portal (index.html and what it loads) from `folder`. False with *error when
    // there is no index.html there.
    bool loadFiles(const QString &folder, QString *error);
    bool loaded() const { return !m_files.isEmpty(); }
    // Where the server looks when no folder is named: beside the program (portal/), then the
    // installed share folder (../share/telmora-server/portal).
    static QString defaultFolder();

    struct Answer {
        int status = 200;
        QByteArray body;
        std::string contentType = "application/json; charset=utf-8";
        std::string disposition;   // Content-Disposition, for a download
        QString log;               // one word or the error, for the call log
    };

    // GET /b2b/<path> ("" is index.html).
    Answer file(std::string_view path) const;
    // POST /b2b/api/giris {"adi":..,"sifre":..}: 200 {"token","sure","bilgi"} or an error answer
    // with the Turkish text the page shows.
    Answer signIn(std::string_view body, const QString &remoteAddress);
    // POST /b2b/api/sepettoplam {"carino":N}: the selected lines' totals as the program shows them.
    Answer basketTotals(std::string_view body, const QString &token);
    // POST /b2b/api/ekstrepdf {"carino":N}: the customer's statement as a PDF document.
    Answer statementPdf(std::string_view body, const QString &token);

    // The headers every portal answer carries (policy for scripts, frames, referrers, ...).
    static const std::vector<std::pair<std::string, std::string>> &securityHeaders();

    static const QString &noWebAccessText();
    static const QString &wrongPasswordText();

private:
    struct File {
        QByteArray body;
        std::string contentType;
    };
    Storage &m_storage;
    Sessions &m_sessions;
    Dispatcher &m_dispatcher;
    FailureLimiter m_byUser;
    FailureLimiter m_byAddress;
    QHash<QString, File> m_files;
};

} // namespace telmora::server
