/*
 * Gathers the workstation's identity (host name, user, IPv4 address, MAC address, disk serial) and
 * the program's folders. Every reader goes through an IstasyonKaynaklari record of functions kept
 * behind a mutex. The real record reads the system, while IstasyonKaynakKancasi swaps in another
 * record for its lifetime and puts the previous one back when destroyed. BilgisayarIdVer builds
 * the machine id from the disk serial, falls back to the MAC address, then maps known ids to a
 * replacement from the installation settings.
 */
#include "core/istasyon.h"

#include "core/kurulumayarlari.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QMutex kaynakKilidi;

IstasyonKaynaklari &kaynakDeposu()
{
    static IstasyonKaynaklari k = IstasyonKaynaklari::gercek();
    return k;
}

// A copy is taken under the lock, so callers run the functions without holding it, and a hook
// installed meanwhile does not disturb a read in progress.
IstasyonKaynaklari kaynaklar()
{
    QMutexLocker lock(&kaynakKilidi);
    return kaynakDeposu();
}

QString realUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // A non-positive answer from sysconf falls back to a 16384-byte buffer.
    std::vector<char> buf(size > 0 ? size_t(size) : 16384);
    passwd pw{};
    passwd *res = nullptr;
    // The effective user id is looked up, so the name is that of the account the process runs as;
    // a missing entry gives an empty name.
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &res) != 0 || !res)
        return {};
    return QString::fromLocal8Bit(res->pw_name);
}

QStringList realResolve(const QString &host)
{
    QStringList out;
    const QByteArray name = host.toLocal8Bit();
    addrinfo hints{};
    // Only IPv4 addresses are asked for, in resolver order; an empty host or a failed lookup gives
    // an empty list.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    if (name.isEmpty() || getaddrinfo(name.constData(), nullptr, &hints, &res) != 0)
        return out;
    for (addrinfo *p = res; p; p = p->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        const auto *in = reinterpret_cast<const sockaddr_in *>(p->ai_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            out << QString::fromLatin1(text);
    }
    freeaddrinfo(res);
    return out;
}

QStringList realAdapters()
{
    QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    // Sorting by interface index makes the first listed adapter the lowest-numbered one, which is
    // the one MacAdresiVer tries first.
    std::sort(all.begin(), all.end(),
              [](const QNetworkInterface &a, const QNetworkInterface &b) { return a.index() < b.index(); });
    QStringList out;
    for (const QNetworkInterface &i : all) {
        // Only adapters with a hardware address count, as LAN adapters do.
        if (i.flags().testFlag(QNetworkInterface::IsLoopBack) || i.hardwareAddress().isEmpty())
            continue;
        out << i.hardwareAddress();
    }
    return out;
}

QString readLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = f.readAll();
    // Trailing newlines and NULs are stripped, so a sysfs value of "1\n" reads as "1".
    while (data.endsWith('\n') || data.endsWith('\0'))
        data.chop(1);
    return QString::fromUtf8(data);
}

bool virtualDisk(const QString &name)
{
    // Devices whose names start with these prefixes are skipped as disks, for example loop0, zram0
    // and dm-1.
    static const QStringList prefixes = {u"loop"_s, u"ram"_s, u"zram"_s, u"dm-"_s, u"md"_s,
                                         u"sr"_s,   u"fd"_s,  u"nbd"_s};
    return std::any_of(prefixes.cbegin(), prefixes.cend(),
                       [&name](const QString &p) { return name.startsWith(p); });
}

// Six hex pairs separated by ':' or '-', upper case and hyphenated; empty when not an address.
QString macText(const QString &raw)
{
    static const QRegularExpression re(u"^[0-9A-Fa-f]{2}([:-][0-9A-Fa-f]{2}){5}$"_s);
    const QString t = raw.trimmed();
    if (!re.match(t).hasMatch())
        return {};
    // For example, "aa:bb:cc:dd:ee:ff" becomes "AA-BB-CC-DD-EE-FF".
    QString out = t.toUpper();
    out.replace(u':', u'-');
    return out;
}

QString klasor(QStandardPaths::StandardLocation loc, const QString &sub)
{
    const QString base = QStandardPaths::writableLocation(loc);
    if (base.isEmpty())
        return {};
    const QString path = QDir::cleanPath(base + u'/' + sub);
    // The folder is the program's own and holds the remembered password: owner-only, also when an
    // older version made it readable by others. A failure shows when the file in it cannot be written.
    const QFileDevice::Permissions sahip = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, sahip);
    else if (QDir().mkpath(base))
        QDir().mkdir(path, sahip);
    return path;
}

} // namespace

IstasyonKaynaklari IstasyonKaynaklari::gercek()
{
    IstasyonKaynaklari k;
    k.hostName = [] { return QSysInfo::machineHostName(); };
    k.userName = realUserName;
    k.ipv4Resolve = realResolve;
    k.adapters = realAdapters;
    // Read once: the program asks at start-up (session, login) and again at every sign-in.
    k.diskSerial = [] {
        // The static inside the lambda means the disks are scanned once per process, whichever
        // copy of the record calls it.
        static const QString seri = DiskSeriNoOku(u"/sys/block"_s, u"/run/udev/data"_s);
        return seri;
    };
    return k;
}

IstasyonKaynakKancasi::IstasyonKaynakKancasi(const IstasyonKaynaklari &k)
{
    QMutexLocker lock(&kaynakKilidi);
    // The previous record is saved for the destructor, so nested hooks restore correctly only when
    // destroyed in reverse order of creation.
    m_previous = kaynakDeposu();
    kaynakDeposu() = k;
}

IstasyonKaynakKancasi::~IstasyonKaynakKancasi()
{
    QMutexLocker lock(&kaynakKilidi);
    kaynakDeposu() = m_previous;
}

QString BilgisayarAdiVer()
{
    const auto src = kaynaklar().hostName;
    const QString host = src ? src() : QString();
    // Keeps the first label of the name, upper-cased, at most 15 characters:
    // "kasa-bilgisayari.ofis" becomes "KASA-BILGISAYAR".
    return host.section(u'.', 0, 0).toUpper().left(15);
}

QString KullaniciAdiVer()
{
    const auto src = kaynaklar().userName;
    return src ? src() : QString();
}

QString IcIpVer()
{
    const IstasyonKaynaklari k = kaynaklar();
    const QString host = k.hostName ? k.hostName() : QString();
    // A missing host name or resolver, or a host that resolves to nothing, gives the loopback
    // address; otherwise the resolver's first address is used.
    if (host.isEmpty() || !k.ipv4Resolve)
        return u"127.0.0.1"_s;
    const QStringList addresses = k.ipv4Resolve(host);
    return addresses.isEmpty() ? u"127.0.0.1"_s : addresses.first();
}

QString MacAdresiVer()
{
    static const QString allZero = u"00-00-00-00-00-00"_s;
    const auto src = kaynaklar().adapters;
    const QStringList adapters = src ? src() : QStringList();
    // The first adapter is tried even when there is none (and then fails). A later adapter is
    // only asked while every one before it gave the all-zero address.
    QString result;
    qsizetype i = 0;
    do {
        // An unreadable address leaves the result as it was. With adapters {all-zero, "bad",
        // "11:22:33:44:55:66"} the loop passes over the first two and returns 11-22-33-44-55-66;
        // with {"bad"} the result is empty.
        const QString mac = i < adapters.size() ? macText(adapters.at(i)) : QString();
        if (!mac.isEmpty())
            result = mac;
        ++i;
    } while (i < adapters.size() && result == allZero);
    return result;
}

QString DiskSeriNoVer()
{
    const auto src = kaynaklar().diskSerial;
    return src ? src().toUpper() : QString();
}

QString BilgisayarIdVer()
{
    QString id;
    // Each source is wrapped in a try, so a throwing source counts as empty: a failed serial read
    // falls back to the MAC address, and a failed MAC read gives an empty id.
    try {
        id = DiskSeriNoVer().trimmed();
    } catch (...) {
        id.clear();
    }
    if (id.isEmpty()) {
        try {
            id = MacAdresiVer().trimmed();
        } catch (...) {
            id.clear();
        }
    }
    // Inner spaces are removed after trimming ("WD 123" becomes "WD123"), and this form is what
    // gets compared against the known ids.
    id.remove(u' ');
    if (!id.isEmpty()) {
        const KurulumAyarlari ayar = KurulumAyarlari::ver();
        if (ayar.bilinenIdler.contains(id, Qt::CaseInsensitive))
            id = ayar.yerineId;
    }
    return id;
}

QString UygulamaKlasoru()
{
    return klasor(QStandardPaths::GenericConfigLocation, u"telmora"_s);
}

QString BelgelerKlasoru()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Unlike the other two folders, Documents is neither created here nor given restricted
    // permissions.
    return docs.isEmpty() ? QString() : QDir::cleanPath(docs);
}

QString IndirmeKlasoru()
{
    return klasor(QStandardPaths::GenericDataLocation, u"telmora"_s);
}

QString DiskSeriNoOku(const QString &sysBlock, const QString &udevData)
{
    QStringList names = QDir(sysBlock).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    // sda before sdb before sdaa; nvme2n1 before nvme10n1.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QString &name : names) {
        const QString dir = sysBlock + u'/' + name;
        // A block device counts only when it has a device link, is not virtual by name, and is not
        // marked removable.
        if (virtualDisk(name) || !QFileInfo::exists(dir + u"/device"_s)
            || readLine(dir + u"/removable"_s) == u"1"_s)
            continue;
        // The first physical disk answers, with or without a serial.
        const QString dev = readLine(dir + u"/dev"_s);
        if (!dev.isEmpty()) {
            // udev keeps a block device's properties in a file named b followed by the major:minor
            // pair read from dev, such as b8:0.
            QFile udev(udevData + u"/b"_s + dev);
            if (udev.open(QIODevice::ReadOnly)) {
                const QByteArray key = "E:ID_SERIAL_SHORT=";
                while (!udev.atEnd()) {
                    const QByteArray line = udev.readLine().trimmed();
                    if (line.startsWith(key))
                        return QString::fromUtf8(line.mid(key.size()));
                }
            }
        }
        // When udev has no short serial, the device's serial file is tried and then the block's;
        // an empty answer still ends the search here.
        const QString serial = readLine(dir + u"/device/serial"_s);
        return serial.isEmpty() ? readLine(dir + u"/serial"_s) : serial;
    }
    return {};
}
