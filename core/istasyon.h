#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Workstation identity and the per-user folders. Plain functions without state; any thread.
// Failures give empty texts ("127.0.0.1" for the local address); only DiskSeriNoVer lets the
// errors of its source through, and BilgisayarIdVer turns them into the MAC fallback.

QString BilgisayarAdiVer();  // host name's first label, upper case, at most 15 characters
QString KullaniciAdiVer();   // the user the program runs as, whole
QString IcIpVer();           // first IPv4 address the host name resolves to; else "127.0.0.1"
QString MacAdresiVer();      // "00-1A-2B-3C-4D-5E"; empty when the first adapter cannot be read
QString DiskSeriNoVer();     // first physical disk's serial, upper case; may throw
QString BilgisayarIdVer();   // disk serial, else MAC; spaces removed; known IDs substituted

// The program's own folders are owner-only (0700), created so when missing and narrowed when looser.
QString UygulamaKlasoru();   // XDG config home + "/telmora", created when missing
QString BelgelerKlasoru();   // the user's documents folder
QString IndirmeKlasoru();    // XDG data home + "/telmora" (setup download), created when missing

// The machine-dependent sources behind the functions above. The rules that compose them
// (upper case, trimming, fallbacks, substitution) live in the functions and are the same for
// injected sources.
struct IstasyonKaynaklari {
    std::function<QString()> hostName;   // the full host name; empty when unreadable
    std::function<QString()> userName;   // from the password database; empty when unreadable
    // IPv4 addresses the name resolves to, dotted, in the resolver's order; empty when it does not.
    std::function<QStringList(const QString &host)> ipv4Resolve;
    // Hardware addresses of the network adapters in the kernel's order, loopback left out, as
    // the kernel prints them ("00:1a:2b:3c:4d:5e"). An entry that is not six hex pairs stands
    // for an adapter whose status could not be read.
    std::function<QStringList()> adapters;
    std::function<QString()> diskSerial; // the serial as stored (untrimmed); may throw

    static IstasyonKaynaklari gercek();
};

// Replaces the sources while it lives (tests). Install before the code under test runs.
class IstasyonKaynakKancasi
{
public:
    explicit IstasyonKaynakKancasi(const IstasyonKaynaklari &k);
    ~IstasyonKaynakKancasi();
    IstasyonKaynakKancasi(const IstasyonKaynakKancasi &) = delete;
    IstasyonKaynakKancasi &operator=(const IstasyonKaynakKancasi &) = delete;

private:
    IstasyonKaynaklari m_previous;
};

// The Linux disk source, readable against another tree: the first physical disk under
// `sysBlock` (normally /sys/block; loop, RAM, device-mapper, RAID, optical and removable
// devices left out), its serial from the udev database under `udevData` (/run/udev/data,
// ID_SERIAL_SHORT) or else from sysfs. Empty when there is none.
QString DiskSeriNoOku(const QString &sysBlock, const QString &udevData);
