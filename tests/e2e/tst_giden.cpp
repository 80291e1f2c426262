// The outbox goes out over SMTP: a mail queued through the server reaches a real SMTP sink on
// loopback (aiosmtpd writing a maildir), read back by Python's own mail parser; a relay that is
// not there yet means a later try, and a delivered mail is never sent twice.
#include "common/demogiris.h"
#include "common/testserver.h"
#include "core/baglantiac.h"
#include "remote/baglantiu.h"
#include "remote/connection.h"
#include "remote/servermethods1client.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Debian's interpreter, which has the aiosmtpd package, before any other on the path.
QString python()
{
    return QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s;
}

QStringList teslimEdilenler(const QString &maildir)
{
    return QDir(maildir + u"/new"_s).entryList(QDir::Files, QDir::Name);
}

// Subject and body of a delivered mail as Python's mail parser reads them.
QString oku(const QString &dosya)
{
    QProcess p;
    p.start(python(), {u"-c"_s,
                           u"import email, email.policy, sys\n"
                           "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
                           "sys.stdout.buffer.write(('SUBJECT:' + m['subject'] + '\\nBODY:' + m.get_content().replace('\\r\\n', '\\n')).encode())\n"_s,
                           dosya});
    if (!p.waitForFinished(20000))
        return u"python did not finish"_s;
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

QString gidenListesi(const TestServer &s)
{
    QProcess p;
    p.start(QString::fromUtf8(TM_TEST_SERVER_BIN), {u"--db"_s, s.databasePath(), u"--outbox"_s});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class tst_Giden : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void smtpIleTeslimVeTekrarDeneme()
    {
        QTemporaryDir klasor;
        QVERIFY(klasor.isValid());
        // The sink makes the maildir itself (new/, cur/, tmp/) only where nothing exists yet.
        struct {
            QString yol;
            QString path() const { return yol; }
        } maildir{klasor.filePath(u"maildir"_s)};
        const int smtpPort = TestServer::freePort();
        TestServer sunucu;
        QVERIFY2(sunucu.start(true, {u"--smtp"_s, u"127.0.0.1:"_s + QString::number(smtpPort), u"--smtp-interval"_s,
                                     u"1"_s}),
                 qPrintable(sunucu.errorString()));

        DSConnection bag;
        bag.setHostName(sunucu.host());
        bag.setPort(sunucu.port());
        TSonucBilgisi bilgi;
        QString hata;
        QVERIFY2(demoGirisi(bag, bilgi, u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s, &hata), qPrintable(hata));
        QVERIFY(BaglantiAc(bag, false));
        const QString konu = u"Sipariş hakkında: ĞÜŞİÖÇ ğüşıöç — uzun bir konu satırı, kodlanmış kelimelere bölünür"_s;
        const QString metin = u"\"Merhaba dünya\",Test,çalışıyor ığüşöç"_s;
        {
            TServerMethods1Client c(&bag);
            QCOMPARE(c.MailGonserCariNormal(u"DEMO-MUSTERI"_s, konu, u"ÖZ OTO"_s, u"Sanayi Mah."_s, {}, u"Kadıköy"_s,
                                            u"İstanbul"_s, u"0216"_s, {}, {}, {}, u"Ayşe"_s, u"MUSTERI"_s, {}, {}, {},
                                            metin),
                     1);
        }

        // No relay yet: the mail stays queued and is tried again.
        QTRY_VERIFY_WITH_TIMEOUT(sunucu.log().count(u"not sent"_s) >= 2, 20000);
        QVERIFY(gidenListesi(sunucu).contains(u"1 queued"_s));
        QVERIFY(gidenListesi(sunucu).contains(konu));

        QProcess sink;
        sink.start(python(), {u"-m"_s, u"aiosmtpd"_s, u"-n"_s, u"-l"_s, u"127.0.0.1:"_s + QString::number(smtpPort),
                                  u"-c"_s, u"aiosmtpd.handlers.Mailbox"_s, maildir.path()});
        QVERIFY(sink.waitForStarted(10000));
        QTRY_VERIFY2_WITH_TIMEOUT(teslimEdilenler(maildir.path()).size() == 1,
                                  qPrintable(sunucu.log().right(2000) + QString::fromUtf8(sink.readAll())), 30000);

        const QString okunan = oku(maildir.path() + u"/new/"_s + teslimEdilenler(maildir.path()).first());
        QVERIFY2(okunan.startsWith(u"SUBJECT:"_s + konu + u"\nBODY:"_s), qPrintable(okunan));
        QVERIFY2(okunan.contains(u"konu: "_s + metin + u'\n'), qPrintable(okunan));
        QVERIFY(okunan.contains(u"ilce: Kadıköy\n"_s));
        QVERIFY(okunan.contains(u"sehir: İstanbul\n"_s));

        // Sent once: later looks at the outbox send nothing again.
        QTRY_VERIFY_WITH_TIMEOUT(gidenListesi(sunucu).contains(u"0 queued"_s), 10000);
        QTest::qWait(2500);
        QCOMPARE(teslimEdilenler(maildir.path()).size(), 1);
        QCOMPARE(sunucu.log().count(u" sent\n"_s), 1);

        sink.terminate();
        sink.waitForFinished(5000);
    }
};

QTEST_MAIN(tst_Giden)
#include "tst_giden.moc"
