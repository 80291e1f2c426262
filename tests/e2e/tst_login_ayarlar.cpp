// The login's settings file ayar.ini: what is written, how it reads back, what it keeps.
#include "app/girisayarlari.h"
#include "core/istasyon.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// Drives GirisAyarlari::oku and kaydet against files in throwaway QTemporaryDir folders, and
// UygulamaKlasoru and IndirmeKlasoru with the XDG variables redirected. Three helpers support the
// checks: one reads a file back as UTF-8, one writes raw bytes, and one fetches the permission
// bits through stat, so each slot can check content, round trips and modes. Every slot builds its
// own file or folder, so the slots share no state and can run in any order.
class TstLoginAyarlar : public QObject
{
    Q_OBJECT

private:
    // Returns the whole file decoded as UTF-8, or a null QString when it cannot be opened, so a
    // missing file fails the later contains checks instead of failing inside the helper.
    static QString icerik(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // QVERIFY in a void helper returns only from this helper, not from the calling slot; a failed
    // open still marks the test as failed.
    static void yaz(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Masking st_mode with 07777 keeps the permission, setuid, setgid and sticky bits and drops
    // the file-type bits, so a regular owner-only file compares as 0600; -1 means stat failed.
    static int mode(const QString &path)
    {
        struct stat st{};
        return ::stat(path.toUtf8().constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

private Q_SLOTS:
    // The file holds the password in plain text: one an older version left readable by others is
    // narrowed as soon as it is read.
    void looseFile_narrowedWhenRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"ayar.ini"_s);
        yaz(path, "[kullanici]\r\nisim=ALI\r\nsifre=GIZLI\r\n");
        // The file is widened to 0644 before reading, so the 0600 checked next can only come from
        // oku itself.
        QCOMPARE(::chmod(path.toUtf8().constData(), 0644), 0);
        QCOMPARE(GirisAyarlari::oku(path)->sifre, u"GIZLI"_s);
        QCOMPARE(mode(path), 0600);
        // Saving over the file must keep it at 0600, not reopen it wider.
        QVERIFY(GirisAyarlari::kaydet(path, {u"ALI"_s, u"YENI"_s, true}));
        QCOMPARE(mode(path), 0600);
    }

    // The per-user folders are the program's own: made owner-only, and narrowed when looser.
    void programFolders_ownerOnly()
    {
        QTemporaryDir home;
        // Both variables are saved so their original values can be put back at the end.
        const QByteArray eskiConfig = qgetenv("XDG_CONFIG_HOME"), eskiData = qgetenv("XDG_DATA_HOME");
        // The config folder sits under a yeni subfolder that does not exist yet, so the 0700 check
        // below also needs the missing parents to have been created.
        qputenv("XDG_CONFIG_HOME", home.filePath(u"yeni/config"_s).toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(u"data"_s).toUtf8());
        const QString ayarlar = UygulamaKlasoru();
        const QString indirme = IndirmeKlasoru();
        QCOMPARE(ayarlar, home.filePath(u"yeni/config/telmora"_s));
        QCOMPARE(mode(ayarlar), 0700);
        QCOMPARE(mode(indirme), 0700);
        QCOMPARE(::chmod(ayarlar.toUtf8().constData(), 0755), 0);
        QCOMPARE(::chmod(indirme.toUtf8().constData(), 0777), 0);
        // These calls are made again only for their side effect: after the chmod calls widened
        // both folders, each call must narrow its folder back to 0700.
        UygulamaKlasoru();
        IndirmeKlasoru();
        QCOMPARE(mode(ayarlar), 0700);
        QCOMPARE(mode(indirme), 0700);
        qputenv("XDG_CONFIG_HOME", eskiConfig);
        qputenv("XDG_DATA_HOME", eskiData);
    }

    void missingFile_readsAsAbsent()
    {
        QTemporaryDir dir;
        // A missing file yields an empty optional, not a set of default values.
        QVERIFY(!GirisAyarlari::oku(dir.filePath(u"ayar.ini"_s)).has_value());
    }

    void save_writesUtf8KeysOwnerOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"ayar.ini"_s);
        QVERIFY(GirisAyarlari::kaydet(path, {u"AHMET"_s, u"ŞİFRE1"_s, false}));
        const QString text = icerik(path);
        QVERIFY2(text.contains(u"[kullanici]"_s), qPrintable(text));
        QVERIFY(text.contains(u"isim=AHMET"_s));
        QVERIFY(text.contains(u"sifre=ŞİFRE1"_s));
        QVERIFY(text.contains(u"hatırla=0"_s));
        // The user read and write flags are masked out, and exactly owner read and write must
        // remain, so any group or other bit makes this fail.
        QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void saveThenLoad_roundTrip_data()
    {
        QTest::addColumn<QString>("isim");
        QTest::addColumn<QString>("sifre");
        QTest::addColumn<bool>("hatirla");
        QTest::newRow("remembered") << u"AHMET"_s << u"123"_s << true;
        QTest::newRow("not remembered") << u"MEHMET"_s << u"X"_s << false;
        QTest::newRow("turkish letters") << u"ÇAĞRI ÖZTÜRK"_s << u"ĞÜŞİÖÇ"_s << true;
        // Leading and trailing blanks, and the characters =, ;, # and quotes that are special in
        // INI files, must come back unchanged.
        QTest::newRow("blanks and separators kept") << u" AD "_s << u" =;#\"A\" "_s << true;
        // Null strings with hatirla false, which is the opposite of the value a missing key reads
        // as.
        QTest::newRow("empty") << QString() << QString() << false;
    }
    void saveThenLoad_roundTrip()
    {
        QFETCH(QString, isim);
        QFETCH(QString, sifre);
        QFETCH(bool, hatirla);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"ayar.ini"_s);
        QVERIFY(GirisAyarlari::kaydet(path, {isim, sifre, hatirla}));
        const auto back = GirisAyarlari::oku(path);
        QVERIFY(back.has_value());
        QCOMPARE(back->isim, isim);
        QCOMPARE(back->sifre, sifre);
        QCOMPARE(back->hatirla, hatirla);
    }

    void read_missingKeys_defaults()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"ayar.ini"_s);
        // Only isim is written, so sifre and hatırla must take their defaults.
        yaz(path, "[kullanici]\r\nisim=ALI\r\n");
        const auto a = GirisAyarlari::oku(path);
        QVERIFY(a.has_value());
        QCOMPARE(a->isim, u"ALI"_s);
        QCOMPARE(a->sifre, QString());
        QVERIFY(a->hatirla);   // a missing "hatırla" counts as checked
    }

    void save_overExistingFile_keepsOtherContent()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"ayar.ini"_s);
        // Another section, an extra key inside [kullanici] and a following section surround the
        // user's keys; the save must replace only its own keys and leave the rest.
        yaz(path, "[diger]\nanahtar=deger\n[kullanici]\nisim=ESKI\nrenk=mavi\nsifre=ESKI\n[son]\nx=1\n");
        QVERIFY(GirisAyarlari::kaydet(path, {u"YENI"_s, u"S"_s, true}));
        const QString text = icerik(path);
        // With no ESKI left anywhere, the old isim and sifre values were both overwritten in place
        // and not kept beside the new ones.
        QVERIFY2(!text.contains(u"ESKI"_s), qPrintable(text));
        QCOMPARE(text.count(u"isim="_s), 1);
        QCOMPARE(text.count(u"hatırla="_s), 1);
        for (const QString &kept : {u"anahtar=deger"_s, u"renk=mavi"_s, u"[son]"_s, u"x=1"_s})
            QVERIFY2(text.contains(kept), qPrintable(kept));
        const auto a = GirisAyarlari::oku(path);
        QCOMPARE(a->isim, u"YENI"_s);
        QCOMPARE(a->sifre, u"S"_s);
    }

    void save_unwritableFolder_fails()
    {
        // The parent folder does not exist, so kaydet must report failure.
        QVERIFY(!GirisAyarlari::kaydet(u"/nonexistent-dir/ayar.ini"_s, {u"A"_s, u"B"_s, true}));
    }
};

QTEST_GUILESS_MAIN(TstLoginAyarlar)
#include "tst_login_ayarlar.moc"
