#pragma once

#include <QString>
#include <QStringList>

class DSConnection;

// The installation's configuration: the INI file telmora.conf beside the executable, supplied
// with the installation. Every missing or empty value falls back to its default, so a missing
// file gives a client that talks to a server on this machine.
//
//   [sunucu]    host=127.0.0.1                      server host (the port is 9090), or an address:
//                                                   https://b2b.example[:port] for TLS
//               ca=/etc/telmora/ca.pem              authorities trusted for the server's certificate
//                                                   (default: the system's store)
//   [web]       site=http://127.0.0.1:9091/         the wholesaler's web site (kept with one trailing slash)
//               ipservis=http://127.0.0.1:9091      public IP-echo service ("/ip" is added)
//               kurulum=http://127.0.0.1:9091       setup download host
//   [istasyon]  bilinen=ID1, ID2                    known workstation IDs ...
//               yerine=ID                           ... and the ID sent in their place
//   [toptanci]  adres1=..., adres2=..., ...         the wholesaler's address lines, in order
//
// Values are UTF-8; a value holding commas may be written in double quotes.
struct KurulumAyarlari {
    QString sunucuHost = QStringLiteral("127.0.0.1");
    QString sunucuCa;
    QString webSitesi = QStringLiteral("http://127.0.0.1:9091/");
    QString ipServisi = QStringLiteral("http://127.0.0.1:9091");
    QString kurulumHost = QStringLiteral("http://127.0.0.1:9091");
    QStringList bilinenIdler;
    QString yerineId;
    QStringList adresSatirlari;

    // Reads `path`; defaults for whatever is missing (also when the file does not exist).
    static KurulumAyarlari oku(const QString &path);

    // An address on the web site: `yol` after the site's root, one slash between them however
    // the two were written.
    QString webAdresi(const QString &yol) const { return SiteAdresi(webSitesi, yol); }
    static QString SiteAdresi(const QString &kok, const QString &yol);

    // Points a connection at the configured server: host, scheme and port of the address, the CA file.
    void sunucuyaYonelt(DSConnection &bag) const;

    // The current installation's values: oku(dosya()). Read afresh on every call (the file is
    // tiny), so pointing at another file takes effect at once. Any thread.
    static KurulumAyarlari ver();

    // telmora.conf beside the executable, unless another file was set.
    static QString dosya();
    // Points ver() at another file (tests, tools); an empty path restores the default.
    static void setDosya(const QString &path);
};
