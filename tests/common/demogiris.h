#pragma once

#include <QString>

class DSConnection;
class TSonucBilgisi;

// The session of a demo account as the program's sign-in leaves it: `bilgi` filled from the
// server's sign-in for workstation `istasyon` and `bag` carrying the session token, so its calls
// (and those of its clones) are made as that account. `adi` and `sifre` are
// the account's user name and password (README.md lists the demo accounts); `bag` must point at
// the server. False (with *hata) when the server refuses or cannot be reached.
//
//   TSonucBilgisi bilgi;
//   QVERIFY2(demoGirisi(form.bagc(), bilgi, u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s, &hata), ...);
bool demoGirisi(DSConnection &bag, TSonucBilgisi &bilgi, const QString &istasyon, const QString &adi,
                const QString &sifre, QString *hata = nullptr);
