/*
 * Tests how the station identity is built from injectable sources. bos() gives sources that return
 * nothing; each case replaces one or two of them and installs the set through an
 * IstasyonKaynakKancasi held for the whole case, and the Ver functions read through it.
 * Data-driven cases cover the computer name, the internal IPv4 address, the MAC address, the
 * identity with its fallback and substitution rules, and the sysfs and udev scan for a disk
 * serial. Further cases cover the settings read by KurulumAyarlari and the folders the program
 * creates. cleanup() resets the global settings file after every case, and the last case runs the
 * real sources once and checks only the shape of their answers.
 */
#include "core/istasyon.h"
#include "core/kurulumayarlari.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Sources that fail everywhere unless a test sets them.
IstasyonKaynaklari bos()
{
    IstasyonKaynaklari k;
    // Empty answers, never exceptions, so only the source a case overrides decides the result.
    k.hostName = [] { return QString(); };
    k.userName = [] { return QString(); };
    k.ipv4Resolve = [](const QString &) { return QStringList(); };
    k.adapters = [] { return QStringList(); };
    k.diskSerial = [] { return QString(); };
    return k;
}

void writeFile(const QString &path, const QByteArray &data)
{
    // Creates parent folders first so nested fake sysfs paths can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

class TstIstasyon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void bilgisayarAdi_data();
    void bilgisayarAdi();
    void icIp_data();
    void icIp();
    void macAdresi_data();
    void macAdresi();
    void bilgisayarId_data();
    void bilgisayarId();

    void diskSeriNoOku_data();
    void diskSeriNoOku();

    void kurulum_missingFileGivesDefaults();
    void kurulum_readsValues();
    void kurulum_shippedFileReads();

    void klasorler_createdWithoutTrailingSlash();
    void gercekKaynaklar_runOnce();

private:
    QTemporaryDir m_tmp;
};

void TstIstasyon::initTestCase()
{
    // Test mode moves QStandardPaths to separate test locations, so the folder case can delete and
    // recreate its folder freely.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_tmp.isValid());
}

void TstIstasyon::cleanup()
{
    // An empty name returns to the default settings file, so a conf chosen by one case does not
    // reach the next.
    KurulumAyarlari::setDosya(QString());
}

void TstIstasyon::bilgisayarAdi_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("expected");
    // The first label of the host name is upper-cased and cut to 15 characters:
    // muhasebe-bilgisayari-2 becomes MUHASEBE-BILGIS.
    QTest::newRow("first label upper") << u"depo-pc.telmora.local"_s << u"DEPO-PC"_s;
    QTest::newRow("cut at 15") << u"muhasebe-bilgisayari-2"_s << u"MUHASEBE-BILGIS"_s;
    QTest::newRow("cut after first label") << u"kasa.example.com"_s << u"KASA"_s;
    QTest::newRow("unreadable") << QString() << QString();
}

void TstIstasyon::bilgisayarAdi()
{
    QFETCH(QString, host);
    QFETCH(QString, expected);
    IstasyonKaynaklari k = bos();
    k.hostName = [host] { return host; };
    // The hook installs k only for its lifetime, so the Ver call must run while it exists.
    IstasyonKaynakKancasi kanca(k);
    QCOMPARE(BilgisayarAdiVer(), expected);
}

void TstIstasyon::icIp_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first address") << u"depo-pc.telmora.local"_s
                                   << QStringList{u"192.168.1.20"_s, u"10.0.0.5"_s} << u"192.168.1.20"_s;
    // With no resolved address, or no host name to resolve, the answer falls back to 127.0.0.1.
    QTest::newRow("not resolvable") << u"depo-pc"_s << QStringList{} << u"127.0.0.1"_s;
    QTest::newRow("no host name") << QString() << QStringList{u"10.0.0.5"_s} << u"127.0.0.1"_s;
}

void TstIstasyon::icIp()
{
    QFETCH(QString, host);
    QFETCH(QStringList, answer);
    QFETCH(QString, expected);
    QString asked;
    IstasyonKaynaklari k = bos();
    k.hostName = [host] { return host; };
    k.ipv4Resolve = [&asked, answer](const QString &h) {
        asked = h;
        return answer;
    };
    IstasyonKaynakKancasi kanca(k);
    QCOMPARE(IcIpVer(), expected);
    if (!host.isEmpty())
        QCOMPARE(asked, host); // the whole name, not the 15-character computer name
}

void TstIstasyon::macAdresi_data()
{
    QTest::addColumn<QStringList>("adapters");
    QTest::addColumn<QString>("expected");
    const QString zero = u"00:00:00:00:00:00"_s;
    // Colons become hyphens and hex letters become upper case.
    QTest::newRow("one adapter") << QStringList{u"00:1a:2b:3c:4d:5e"_s} << u"00-1A-2B-3C-4D-5E"_s;
    QTest::newRow("first real one wins") << QStringList{u"00:1a:2b:3c:4d:5e"_s, u"aa:bb:cc:dd:ee:ff"_s}
                                         << u"00-1A-2B-3C-4D-5E"_s;
    // An all-zero adapter is passed over when a later real one exists, but is returned when it is
    // the only one.
    QTest::newRow("all-zero first, second used") << QStringList{zero, u"aa:bb:cc:dd:ee:01"_s}
                                                 << u"AA-BB-CC-DD-EE-01"_s;
    QTest::newRow("only all-zero") << QStringList{zero} << u"00-00-00-00-00-00"_s;
    QTest::newRow("no adapter") << QStringList{} << QString();
    // An unreadable or malformed first entry gives an empty result even when a good one follows;
    // after an all-zero first entry, an unreadable one is passed over instead.
    QTest::newRow("first unreadable stops") << QStringList{QString(), u"00:1a:2b:3c:4d:5e"_s} << QString();
    QTest::newRow("first not six pairs stops") << QStringList{u"00:1a:2b:3c"_s, u"00:1a:2b:3c:4d:5e"_s}
                                               << QString();
    QTest::newRow("zero, unreadable, real")
        << QStringList{zero, QString(), u"11:22:33:44:55:66"_s} << u"11-22-33-44-55-66"_s;
    QTest::newRow("hyphenated input") << QStringList{u"00-1A-2B-3C-4D-5E"_s} << u"00-1A-2B-3C-4D-5E"_s;
}

void TstIstasyon::macAdresi()
{
    QFETCH(QStringList, adapters);
    QFETCH(QString, expected);
    IstasyonKaynaklari k = bos();
    k.adapters = [adapters] { return adapters; };
    IstasyonKaynakKancasi kanca(k);
    QCOMPARE(MacAdresiVer(), expected);
}

void TstIstasyon::bilgisayarId_data()
{
    QTest::addColumn<QString>("disk");       // "!" = the source throws
    QTest::addColumn<QStringList>("adapters");
    QTest::addColumn<QString>("expected");
    const QStringList mac{u"00:1a:2b:3c:4d:5e"_s};
    // Spaces anywhere are removed and letters upper-cased: the padded WD-123 456 gives WD-123456.
    QTest::newRow("serial, spaces removed") << u"  WD-123 456  "_s << mac << u"WD-123456"_s;
    QTest::newRow("serial upper case") << u"wd-abc123"_s << mac << u"WD-ABC123"_s;
    // An empty, blank or throwing disk serial falls back to the MAC address, and with no MAC
    // either the id is empty.
    QTest::newRow("no serial, mac") << QString() << mac << u"00-1A-2B-3C-4D-5E"_s;
    QTest::newRow("blank serial, mac") << u"   "_s << mac << u"00-1A-2B-3C-4D-5E"_s;
    QTest::newRow("serial error, mac") << u"!"_s << mac << u"00-1A-2B-3C-4D-5E"_s;
    QTest::newRow("nothing readable") << u"!"_s << QStringList{} << QString();
    // An id found in the bilinen list, compared after upper-casing and space removal, is replaced
    // by yerine; 0000 0000 becomes 00000000 and matches.
    QTest::newRow("known serial substituted") << u"ToBeFilledByO.E.M."_s << mac << u"ORTAK-ID"_s;
    QTest::newRow("known after space removal") << u"0000 0000"_s << mac << u"ORTAK-ID"_s;
    // The list also holds a MAC in hyphenated form, which is replaced the same way.
    QTest::newRow("known mac substituted") << QString() << QStringList{u"de:ad:be:ef:00:01"_s}
                                           << u"ORTAK-ID"_s;
}

void TstIstasyon::bilgisayarId()
{
    QFETCH(QString, disk);
    QFETCH(QStringList, adapters);
    QFETCH(QString, expected);

    const QString conf = m_tmp.filePath(u"id.conf"_s);
    writeFile(conf, "[istasyon]\nbilinen=\"TOBEFILLEDBYO.E.M., 00000000, DE-AD-BE-EF-00-01\"\nyerine=ORTAK-ID\n");
    KurulumAyarlari::setDosya(conf);

    IstasyonKaynaklari k = bos();
    k.diskSerial = [disk]() -> QString {
        // A value of ! makes the source throw, which must count as having no serial.
        if (disk == u"!"_s)
            throw std::runtime_error("disk okunamadı");
        return disk;
    };
    k.adapters = [adapters] { return adapters; };
    IstasyonKaynakKancasi kanca(k);
    QCOMPARE(BilgisayarIdVer(), expected);
}

void TstIstasyon::diskSeriNoOku_data()
{
    // Each entry of `tree`: "path=content" below a fake root with sys/block and udev.
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("expected");
    const QString sda = u"sys/block/sda/device/model=disk"_s;
    // loop0 and sr0 are skipped. sda's dev number 8:0 names the udev file b8:0, whose
    // ID_SERIAL_SHORT gives the answer with its inner space kept.
    QTest::newRow("udev serial of sda, loop and optical skipped")
        << QStringList{u"sys/block/loop0/device/x=1"_s, u"sys/block/sr0/device/x=1"_s, sda,
                       u"sys/block/sda/dev=8:0"_s, u"sys/block/sda/removable=0"_s,
                       u"udev/b8:0=S:disk/by-id/x\nE:ID_SERIAL=Maker_Disk_WD-123 456\nE:ID_SERIAL_SHORT=WD-123 456\n"_s}
        << u"WD-123 456"_s;
    // The NVMe serial is read from device/serial; the line end is dropped but trailing spaces are
    // kept for the identity step to remove.
    QTest::newRow("nvme serial from sysfs")
        << QStringList{u"sys/block/nvme0n1/dev=259:0"_s, u"sys/block/nvme0n1/device/serial=S4EWNX0R123456  \n"_s}
        << u"S4EWNX0R123456  "_s;
    QTest::newRow("virtio serial") << QStringList{u"sys/block/vda/device/x=1"_s, u"sys/block/vda/serial=qemu-disk-1"_s}
                                   << u"qemu-disk-1"_s;
    // removable=1 rules out sda, so sdb's serial is used.
    QTest::newRow("removable stick skipped")
        << QStringList{u"sys/block/sda/device/x=1"_s, u"sys/block/sda/removable=1"_s,
                       u"sys/block/sda/device/serial=STICK"_s, u"sys/block/sdb/device/serial=FIXED"_s}
        << u"FIXED"_s;
    // The first usable disk decides: sda has no serial, and the scan does not move on to sdb.
    QTest::newRow("first disk without serial gives empty")
        << QStringList{sda, u"sys/block/sdb/device/serial=SECOND"_s} << QString();
    // Plain name order would put sdaa first; the expected answer needs sdb ahead of it.
    QTest::newRow("sdb before sdaa") << QStringList{u"sys/block/sdaa/device/serial=LATE"_s,
                                                    u"sys/block/sdb/device/serial=EARLY"_s}
                                     << u"EARLY"_s;
    // dm and zram devices are not counted as disks, so nothing is found.
    QTest::newRow("virtual devices only") << QStringList{u"sys/block/dm-0/x=1"_s, u"sys/block/zram0/device/x=1"_s}
                                          << QString();
    QTest::newRow("no sysfs") << QStringList{} << QString();
}

void TstIstasyon::diskSeriNoOku()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, expected);
    QTemporaryDir root;
    for (const QString &entry : tree) {
        // Splits at the first = only, so udev content may itself contain = signs.
        const qsizetype eq = entry.indexOf(u'=');
        writeFile(root.filePath(entry.left(eq)), entry.mid(eq + 1).toUtf8());
    }
    QCOMPARE(DiskSeriNoOku(root.filePath(u"sys/block"_s), root.filePath(u"udev"_s)), expected);
}

void TstIstasyon::kurulum_missingFileGivesDefaults()
{
    const KurulumAyarlari a = KurulumAyarlari::oku(m_tmp.filePath(u"yok.conf"_s));
    QCOMPARE(a.sunucuHost, u"127.0.0.1"_s);
    QCOMPARE(a.webSitesi, u"http://127.0.0.1:9091/"_s);
    QCOMPARE(a.ipServisi, u"http://127.0.0.1:9091"_s);
    QCOMPARE(a.kurulumHost, u"http://127.0.0.1:9091"_s);
    QVERIFY(a.bilinenIdler.isEmpty());
    QVERIFY(a.yerineId.isEmpty());
    QVERIFY(a.adresSatirlari.isEmpty());

    // Default file beside the executable.
    QCOMPARE(KurulumAyarlari::dosya(), QCoreApplication::applicationDirPath() + u"/telmora.conf"_s);
}

void TstIstasyon::kurulum_readsValues()
{
    const QString conf = m_tmp.filePath(u"tam.conf"_s);
    // Values are trimmed, an empty ipservis keeps its default, and bilinen is split at commas and
    // trimmed. Address lines stop at the first missing number, so adres5 after a missing adres4 is
    // not read, and the quoted adres3 keeps its commas.
    writeFile(conf, "[sunucu]\nhost = b2b.telmora.example \n"
                    "[web]\nsite=http://www.telmora.example/\nipservis=\nkurulum=http://indir.telmora.example\n"
                    "[istasyon]\nbilinen=AAA, BBB ,CCC\nyerine=ORTAK\n"
                    "[toptanci]\nadres1=Telmora Otomotiv A.Ş.\nadres2=Sanayi Mah. Motor Cad. No: 12, İstanbul\n"
                    "adres3=\"Tel: 0 (212) 555 01 00, Faks: 0 (212) 555 01 01\"\nadres5=atlanmış satır\n");
    KurulumAyarlari::setDosya(conf);
    const KurulumAyarlari a = KurulumAyarlari::ver();
    QCOMPARE(a.sunucuHost, u"b2b.telmora.example"_s);
    QCOMPARE(a.webSitesi, u"http://www.telmora.example/"_s);
    QCOMPARE(a.ipServisi, u"http://127.0.0.1:9091"_s); // empty value: default
    QCOMPARE(a.kurulumHost, u"http://indir.telmora.example"_s);
    QCOMPARE(a.bilinenIdler, (QStringList{u"AAA"_s, u"BBB"_s, u"CCC"_s}));
    QCOMPARE(a.yerineId, u"ORTAK"_s);
    QCOMPARE(a.adresSatirlari,
             (QStringList{u"Telmora Otomotiv A.Ş."_s, u"Sanayi Mah. Motor Cad. No: 12, İstanbul"_s,
                          u"Tel: 0 (212) 555 01 00, Faks: 0 (212) 555 01 01"_s}));
}

void TstIstasyon::kurulum_shippedFileReads()
{
    // Reads the settings file kept in the source tree, so a change to it that the reader
    // mishandles fails here.
    const QString shipped = QStringLiteral(TELMORA_SOURCE_DIR) + u"/app/telmora.conf"_s;
    if (!QFile::exists(shipped))
        QSKIP("no installation settings file in the source tree");
    const KurulumAyarlari a = KurulumAyarlari::oku(shipped);
    QVERIFY(!a.sunucuHost.isEmpty());
    QVERIFY(a.webSitesi.endsWith(u'/'));
    for (const QString &id : a.bilinenIdler) {
        QVERIFY2(id == id.trimmed() && !id.isEmpty() && !id.contains(u','), qPrintable(id));
    }
    // Whenever the file lists known ids, it must also name their replacement.
    QVERIFY(a.bilinenIdler.isEmpty() || !a.yerineId.isEmpty());
    for (const QString &line : a.adresSatirlari)
        QVERIFY2(!line.isEmpty(), "an address line read as empty (a comma split it?)");
}

void TstIstasyon::klasorler_createdWithoutTrailingSlash()
{
    // Removes the folder first so UygulamaKlasoru has to create it; the second call then finds it
    // already there.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir(config + u"/telmora"_s).removeRecursively();

    const QString app = UygulamaKlasoru();
    QCOMPARE(app, QDir::cleanPath(config + u"/telmora"_s));
    QVERIFY(QFileInfo(app).isDir());
    QVERIFY(!app.endsWith(u'/'));
    QCOMPARE(UygulamaKlasoru(), app); // existing folder: same answer

    const QString down = IndirmeKlasoru();
    QVERIFY(down.endsWith(u"/telmora"_s));
    QVERIFY(QFileInfo(down).isDir());
    // The download folder lies under the generic data location, not the config one.
    QVERIFY(down.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));

    const QString docs = BelgelerKlasoru();
    QVERIFY(!docs.isEmpty());
    QVERIFY(!docs.endsWith(u'/'));
}

void TstIstasyon::gercekKaynaklar_runOnce()
{
    const QString name = BilgisayarAdiVer();
    // Only the shape is checked, since real values differ by machine: at most 15 characters, no
    // dot, upper case.
    QVERIFY2(name.size() <= 15 && !name.contains(u'.') && name == name.toUpper(), qPrintable(name));

    QHostAddress ip;
    // setAddress fails on text that is not an address, so this also checks IcIpVer returns
    // something parsable.
    QVERIFY(ip.setAddress(IcIpVer()));
    QCOMPARE(ip.protocol(), QAbstractSocket::IPv4Protocol);

    const QString mac = MacAdresiVer();
    QVERIFY2(mac.isEmpty() || QRegularExpression(u"^[0-9A-F]{2}(-[0-9A-F]{2}){5}$"_s).match(mac).hasMatch(),
             qPrintable(mac));

    QString disk;
    // An exception here fails the case with its message; the real source is expected not to throw.
    try {
        disk = DiskSeriNoVer();
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    QCOMPARE(disk, disk.toUpper());
    const QString id = BilgisayarIdVer();
    QVERIFY(!id.contains(u' '));
    // When a serial exists, the id is expected to be that serial trimmed and with spaces removed.
    if (!disk.trimmed().isEmpty())
        QCOMPARE(id, disk.trimmed().remove(u' '));

    // The user name as the system's own tool reads it.
    QProcess p;
    // id -un prints the current user name; the comparison runs only where that tool exists and
    // exits cleanly.
    p.start(u"id"_s, {u"-un"_s});
    if (p.waitForFinished(5000) && p.exitCode() == 0)
        QCOMPARE(KullaniciAdiVer(), QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed());
}

QTEST_GUILESS_MAIN(TstIstasyon)
#include "tst_istasyon.moc"
