/*
 * Answers a workstation's sign-in request in a fixed order. It looks up the account registered for
 * the workstation ID, then compares the client version, then asks both failure limiters
 * (workstation ID and remote address). Only after that does it verify name and password, then the
 * active flag. A session is opened only when all pass. Each refusal returns early, with the answer
 * filled as far as the checks went and a short log text.
 */
#include "signin.h"

#include "accounts.h"
#include "passwords.h"
#include "sessions.h"
#include "storage.h"

namespace telmora::server {

SignIn::SignIn(Storage &storage, Sessions &sessions, Limits limits)
    : m_storage(storage), m_sessions(sessions), m_byWorkstation(storage, limits.failures, limits.window),
      m_byAddress(storage, limits.failures, limits.window)
{
}

SignIn::Outcome SignIn::signIn(std::string_view body, const QString &remoteAddress)
{
    const remote::GirisIstegi req = remote::GirisIstegi::fromJson(body);
    Outcome out;
    remote::GirisCevabi &a = out.answer;
    a.surum = 3;   // an unknown workstation is told the current version, then that it is unknown

    qint32 sirano = 0;
    QString user, hash;
    int active = 0;
    {
        Statement st(m_storage.db(), "SELECT k.sirano, k.adi, k.sifre, k.aktif, k.versiyon FROM istasyon i "
                                     "JOIN kullanici k ON k.sirano = i.kullanici WHERE i.bilgisayarid = ?");
        // The workstation ID alone selects the account, so name and password are checked against
        // that one account only.
        st.bind(1, req.istasyon);
        if (!st.step()) {
            out.log = QStringLiteral("unknown workstation");
            return out;
        }
        sirano = st.int32(0);
        user = st.text(1);
        hash = st.text(2);
        active = st.int32(3);
        a.surum = st.int32(4);
        a.varmi = true;
    }
    // The update comes first: an outdated program gets no session whatever it typed.
    if (a.surum != req.surum) {
        a.kurulum = m_setup;
        out.log = QStringLiteral("version %1 expected").arg(a.surum);
        return out;
    }

    const QString wsKey = u"ws:" + req.istasyon;
    const QString addrKey = u"ip:" + remoteAddress;
    // The longer wait of the two keys wins: a free workstation reached from an address blocked for
    // 12 s gets bekle 12.
    a.bekle = std::max(m_byWorkstation.blockedFor(wsKey), m_byAddress.blockedFor(addrKey));
    if (a.bekle > 0) {
        m_byWorkstation.failed(wsKey);
        m_byAddress.failed(addrKey);
        out.log = QStringLiteral("blocked for %1 s after failed sign-ins").arg(a.bekle);
        return out;
    }
    // The hash is checked whatever the name, so a wrong name takes as long as a wrong password.
    const bool passwordRight = verifyPassword(hash, req.sifre);
    // Both parts must match; a right password under a different name still counts as a failure on
    // both keys.
    a.sifreDogru = passwordRight && user == req.adi;
    if (!a.sifreDogru) {
        m_byWorkstation.failed(wsKey);
        m_byAddress.failed(addrKey);
        out.log = QStringLiteral("wrong name or password");
        return out;
    }
    // Both keys are cleared once name and password are right, even when the account then turns out
    // inactive.
    m_byWorkstation.succeeded(wsKey);
    m_byAddress.succeeded(addrKey);
    a.aktif = active == 1;
    if (!a.aktif) {
        out.log = QStringLiteral("inactive account");
        return out;
    }

    a.bilgi = sessionRecord(m_storage.db(), req.istasyon);
    a.token = m_sessions.open(sirano, req.istasyon);
    // sure tells the client how long the token lives without use, the same lifetime check keeps
    // renewing.
    a.sure = m_sessions.lifetimeSeconds();
    out.log = QStringLiteral("ok");
    return out;
}

bool SignIn::signOut(const QString &token)
{
    return m_sessions.close(token);
}

} // namespace telmora::server
