#pragma once

#include "remote/giris.h"
#include "signinlimit.h"

#include <QString>

#include <optional>
#include <string_view>

namespace telmora::server {

class Sessions;
class Storage;

// The sign-in (docs/protocol.md, "Sign-in"): in the login's order, the version the workstation's
// account expects (before any password is looked at), whether the workstation is registered, the
// name and password against the stored hash, the active flag; a session token only when all are
// right. Failed passwords are limited per workstation and per remote address.
class SignIn
{
public:
    struct Limits {
        int failures = 5;                          // per key within the window
        std::chrono::seconds window{60};
    };

    SignIn(Storage &storage, Sessions &sessions, Limits limits);

    struct Outcome {
        remote::GirisCevabi answer;
        QString log;   // one word for the call log: "ok", "version", "unknown", "wrong", "inactive", "blocked"
    };
    // Throws WireError for a body that is not a sign-in request.
    Outcome signIn(std::string_view body, const QString &remoteAddress);
    // The setup published with a version answer (its size and SHA-256); none by default. Set before
    // the server serves.
    void setSetup(std::optional<remote::KurulumOzeti> setup) { m_setup = std::move(setup); }

    // Ends the token's session; false when it was not live.
    bool signOut(const QString &token);

private:
    Storage &m_storage;
    Sessions &m_sessions;
    FailureLimiter m_byWorkstation;
    FailureLimiter m_byAddress;
    std::optional<remote::KurulumOzeti> m_setup;
};

} // namespace telmora::server
