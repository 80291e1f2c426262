// TLS between the client and the real server (--cert, --key): certificates made here with the
// openssl program, a good connection with a real sign-in and call, and the certificates the client
// must refuse, each with its Turkish reason.

#include "common/demogiris.h"
#include "common/testserver.h"
#include "core/kurulumayarlari.h"
#include "remote/baglantiu.h"
#include "remote/connection.h"
#include "remote/errors.h"
#include "remote/servermethods1client.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestTls : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    TestServer m_good;       // a certificate for localhost and 127.0.0.1, signed by the test CA; demo data
    TestServer m_self;       // a self-signed certificate for localhost
    TestServer m_otherName;  // signed by the test CA for another name
    TestServer m_plain;      // no TLS

    QString path(const QString &name) const { return m_dir.filePath(name); }

    bool openssl(const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(u"openssl"_s, args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            qWarning("openssl %s: %s", qPrintable(args.join(u' ')), p.readAllStandardError().constData());
            return false;
        }
        return true;
    }

    // A P-256 key and a certificate for `names` (subjectAltName), signed by the CA or by itself.
    bool certificate(const QString &base, const QString &names, bool byCa)
    {
        const QStringList key{u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s,
                              u"-keyout"_s, base + u".key"_s, u"-subj"_s, u"/CN=Telmora test"_s};
        if (!byCa)
            return openssl(QStringList{u"req"_s, u"-x509"_s, u"-days"_s, u"2"_s, u"-out"_s, base + u".pem"_s,
                                       u"-addext"_s, u"subjectAltName="_s + names}
                           + key);
        QFile ext(path(base + u".ext"_s));
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write("subjectAltName=" + names.toUtf8() + "\n");
        ext.close();
        return openssl(QStringList{u"req"_s, u"-out"_s, base + u".csr"_s} + key)
               && openssl({u"x509"_s, u"-req"_s, u"-in"_s, base + u".csr"_s, u"-CA"_s, u"ca.pem"_s, u"-CAkey"_s,
                           u"ca.key"_s, u"-CAcreateserial"_s, u"-days"_s, u"2"_s, u"-out"_s, base + u".pem"_s,
                           u"-extfile"_s, base + u".ext"_s});
    }

    static QStringList tlsArgs(const QString &base)
    {
        return {u"--cert"_s, base + u".pem"_s, u"--key"_s, base + u".key"_s, u"--read-timeout"_s, u"1"_s,
                u"--workers"_s, u"2"_s};
    }

    static DSConnectionSettings settings(const TestServer &server, bool tls, const QString &ca, const QString &host = u"127.0.0.1"_s)
    {
        DSConnectionSettings s;
        s.HostName = host;
        s.Port = QString::number(server.port());
        s.tls = tls;
        s.caFile = ca;
        s.connectTimeoutMs = 3000;
        s.readTimeoutMs = 5000;
        return s;
    }

    // The error text of opening, empty when it opened.
    static QString openError(const DSConnectionSettings &s)
    {
        DSConnection c(s);
        try {
            c.open();
            return {};
        } catch (const ConnectionError &e) {
            return e.message();
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(openssl({u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s,
                         u"-nodes"_s, u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.pem"_s, u"-days"_s, u"2"_s, u"-subj"_s,
                         u"/CN=Telmora Test CA"_s}));
        QVERIFY(certificate(u"good"_s, u"DNS:localhost,IP:127.0.0.1"_s, true));
        QVERIFY(certificate(u"self"_s, u"DNS:localhost,IP:127.0.0.1"_s, false));
        QVERIFY(certificate(u"other"_s, u"DNS:baska.example"_s, true));
        QVERIFY2(m_good.start(true, tlsArgs(path(u"good"_s))), qPrintable(m_good.errorString()));
        QVERIFY2(m_self.start(false, tlsArgs(path(u"self"_s))), qPrintable(m_self.errorString()));
        QVERIFY2(m_otherName.start(false, tlsArgs(path(u"other"_s))), qPrintable(m_otherName.errorString()));
        QVERIFY2(m_plain.start(false), qPrintable(m_plain.errorString()));
    }

    // The whole road over TLS: handshake, a real sign-in, a method call with the token.
    void trustedCertificate_signInAndCallsWork_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("address") << u"127.0.0.1"_s;
        QTest::newRow("name") << u"localhost"_s;
    }
    void trustedCertificate_signInAndCallsWork()
    {
        QFETCH(QString, host);
        DSConnection bag(settings(m_good, true, path(u"ca.pem"_s), host));
        TSonucBilgisi bilgi;
        QString hata;
        QVERIFY2(demoGirisi(bag, bilgi, u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s, &hata), qPrintable(hata));
        bag.open();
        TServerMethods1Client client(&bag);
        QCOMPARE(client.EchoString(u"güvenli"_s), u"güvenli"_s);
        const std::unique_ptr<ClientDataSet> sepet = client.SepetVer2(bilgi.FCARINO);
        QVERIFY(sepet->fieldIndex(u"STOKNO"_s) >= 0);
    }

    // telmora.conf names the https address and the CA file; the connection follows them.
    void configuration_httpsAddressAndCaFile()
    {
        const QString conf = path(u"telmora.conf"_s);
        QFile f(conf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[sunucu]\nhost=https://localhost:" + QByteArray::number(m_good.port()) + "\nca=" + path(u"ca.pem"_s).toUtf8() + "\n");
        f.close();
        const KurulumAyarlari ayar = KurulumAyarlari::oku(conf);
        DSConnection bag;
        bag.setPort(9090);
        ayar.sunucuyaYonelt(bag);
        QCOMPARE(bag.settings().HostName, u"localhost"_s);
        QCOMPARE(bag.settings().Port, QString::number(m_good.port()));
        QVERIFY(bag.settings().tls);
        QCOMPARE(bag.settings().caFile, path(u"ca.pem"_s));
        QCOMPARE(openError(bag.settings()), QString());

        // A plain host name keeps the fixed port and no TLS.
        DSConnection duz;
        duz.setPort(9090);
        QVERIFY(duz.setServerAddress(u"b2b.telmora.example"_s));
        QCOMPARE(duz.settings().Port, u"9090"_s);
        QVERIFY(!duz.settings().tls);
        QVERIFY(duz.setServerAddress(u"https://b2b.telmora.example"_s));
        QCOMPARE(duz.settings().Port, u"9090"_s);
        QVERIFY(duz.settings().tls);
        QVERIFY(!duz.setServerAddress(u"ftp://b2b.telmora.example"_s));
    }

    // Each refusal names the server and says why, in Turkish; no connection is made.
    void untrustedCertificates_refused_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("ca");
        QTest::addColumn<QString>("reason");
        QTest::newRow("our CA not trusted (system store)") << 0 << true << QString()
                                                           << u"sertifikayı imzalayan kuruluş güvenilir değil"_s;
        QTest::newRow("self-signed") << 1 << true << u"ca.pem"_s << u"sertifikayı kendisi imzalamış"_s;
        QTest::newRow("another server's name") << 2 << true << u"ca.pem"_s << u"sertifika bu sunucunun adına verilmemiş"_s;
        QTest::newRow("CA file missing") << 0 << true << u"yok.pem"_s << u"CA dosyası"_s;
        QTest::newRow("TLS client, plain server") << 3 << true << u"ca.pem"_s << u"güvenli bağlantı (TLS) kurulamadı"_s;
    }
    void untrustedCertificates_refused()
    {
        QFETCH(int, which);
        QFETCH(bool, tls);
        QFETCH(QString, ca);
        QFETCH(QString, reason);
        const TestServer *servers[] = {&m_good, &m_self, &m_otherName, &m_plain};
        const QString text = openError(settings(*servers[which], tls, ca.isEmpty() ? QString() : path(ca)));
        QVERIFY2(text.startsWith(u"Sunucuya bağlanılamadı (127.0.0.1:"_s), qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        QVERIFY2(!text.contains(u"SSL"_s) && !text.contains(u"error"_s), qPrintable(text));
    }

    // A plain client at the TLS port fails at once (no hang); a client that connects and never
    // starts its handshake holds a worker for the read time-out only.
    void plainOrSilentClients_doNotHoldTheServer()
    {
        QVERIFY(!openError(settings(m_good, false, {})).isEmpty());
        int silent[2];
        for (int &fd : silent) {
            fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(quint16(m_self.port()));
            ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
            QCOMPARE(::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
        }
        // Both workers are held by silent handshakes; the next client is served after the time-out.
        DSConnectionSettings s = settings(m_good, true, path(u"ca.pem"_s));
        s.Port = QString::number(m_self.port());
        const QString text = openError(s);
        QVERIFY2(text.contains(u"sertifikayı kendisi imzalamış"_s), qPrintable(text));   // served, and refused by us
        for (int fd : silent)
            ::close(fd);
    }

    void serverOptions_badKeyOrHalfAPair_refusedAtStart()
    {
        TestServer a;
        QVERIFY(!a.start(false, {u"--cert"_s, path(u"good.pem"_s), u"--key"_s, path(u"other.key"_s)}, 30000));
        QVERIFY2(a.log().contains(u"cannot use the private key"_s), qPrintable(a.log()));
        TestServer b;
        QVERIFY(!b.start(false, {u"--cert"_s, path(u"good.pem"_s)}, 30000));
        QVERIFY2(b.log().contains(u"--cert and --key go together"_s), qPrintable(b.log()));
    }
};

QTEST_MAIN(TestTls)
#include "tst_tls.moc"
