#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Every test target defines TELMORA_SERVER_BIN; this header reads it where it is included.
#ifdef TELMORA_SERVER_BIN
#define TM_TEST_SERVER_BIN TELMORA_SERVER_BIN
#else
#define TM_TEST_SERVER_BIN ""
#endif

// The real reference server (TELMORA_SERVER_BIN) on a free loopback port (it picks one and reports it), with a fresh database in a
// temporary folder; stopped when the object goes.
//
//   TestServer server;
//   QVERIFY2(server.start(), qPrintable(server.errorString()));
//   bagc.setHostName(server.host());
//   bagc.setPort(server.port());
class TestServer
{
public:
    TestServer();
    ~TestServer();

    // Starts `telmora-server --db <tmp>/telmora.db [--demo] --host 127.0.0.1 --port 0 <extraArgs>` and
    // waits until it prints "listening on <port>". False (see errorString()) when it did not come up in time.
    bool start(bool demo = true, const QStringList &extraArgs = {}, int timeoutMs = 180000,
               const QString &program = QString::fromUtf8(TM_TEST_SERVER_BIN));
    void stop();
    bool isRunning() const;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    QString databasePath() const; // the SQLite file, or the PostgreSQL URI (see testdatabase.h)
    QString errorString() const { return m_error; }
    QString log() const;              // what the server wrote to standard error so far

    // A loopback port nothing listens on (for connection failures).
    static int freePort();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_location;
    QString m_error;
    mutable QByteArray m_stderr;
};
