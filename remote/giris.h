#pragma once

// The sign-in and the end of a session, outside the method catalogue (docs/protocol.md, "Sign-in"):
//
//   POST <rest>/oturum/giris   {"istasyon":..,"adi":..,"sifre":..,"surum":3}
//   POST <rest>/oturum/cikis   with "Authorization: Bearer <token>"
//
// The request and answer forms live here once, for the client and the server alike.

#include "remote/baglantiu.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>

class DSConnection;
struct DSConnectionSettings;

namespace remote {

// Below the connection's rest path ("/datasnap/rest/").
inline constexpr char girisYolu[] = "oturum/giris";
inline constexpr char cikisYolu[] = "oturum/cikis";

struct GirisIstegi {
    QString istasyon;   // workstation ID
    QString adi;        // user name as typed
    QString sifre;      // password as typed
    int surum = 0;      // the program's own version

    QByteArray toJson() const;
    // Throws WireError for a body that is not a sign-in request.
    static GirisIstegi fromJson(std::string_view body);
};

// What the server publishes about the setup of the version it expects: the program starts a
// downloaded setup only when its size and SHA-256 are these.
struct KurulumOzeti {
    qint64 boyut = 0;      // bytes
    QByteArray sha256;     // 64 lower-case hex digits

    static KurulumOzeti hesapla(const QByteArray &kurulum);
    bool uyar(const QByteArray &kurulum) const { return *this == hesapla(kurulum); }
    bool operator==(const KurulumOzeti &) const = default;
};

// What the login needs to keep its order of checks: version, workstation, name and password,
// active flag; the session record and the token only when all of them are right.
struct GirisCevabi {
    int surum = 0;            // the version the server expects from this workstation
    bool varmi = false;       // the workstation is registered
    bool sifreDogru = false;  // name and password are the account's
    bool aktif = false;       // the account is active
    int bekle = 0;            // seconds until another password is looked at (too many failures)
    QString token;            // empty unless every check passed
    qint64 sure = 0;          // seconds the token lives unless used
    std::unique_ptr<TSonucBilgisi> bilgi; // the account's session record (no password), with the token
    // With a version other than the program's: the setup to download, when the server knows it.
    std::optional<KurulumOzeti> kurulum;

    bool basarili() const { return !token.isEmpty() && bilgi != nullptr; }

    QByteArray toJson() const;
    // Throws WireError for a body that is not a sign-in answer.
    static GirisCevabi fromJson(std::string_view body);
};

// The sign-in on an open connection. Throws ConnectionError when the exchange fails, ServerError
// for an error answer, WireError for an answer of another form.
GirisCevabi GirisYap(DSConnection &bag, const GirisIstegi &istek);

// Ends the session of the settings' token on the server, best effort: a fresh connection that gives
// up after about `sureMs` milliseconds. True when the server confirmed the end.
bool OturumuBitir(const DSConnectionSettings &ayarlar, int sureMs);

} // namespace remote
