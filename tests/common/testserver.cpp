/*
 * Runs the reference server binary as a child process for one test and keeps its port, database
 * location and standard error. start stops any earlier process, makes a temporary folder and a
 * database location, and launches the server on port 0. It then parses the real port from the
 * "listening on" line on standard output. stop terminates the process and then kills it if needed.
 * Standard error accumulates in m_stderr across reads, so log() and start's error messages see all
 * of it.
 */
#include "testserver.h"

#include "testdatabase.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

TestServer::TestServer() = default;

TestServer::~TestServer()
{
    stop();
}

// The socket is closed before returning, so the port is only likely to be free; nothing reserves
// it.
int TestServer::freePort()
{
    // Bind to port 0 and let the kernel pick one.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    int port = 0;
    socklen_t len = sizeof addr;
    // The port stays 0 when socket, bind or getsockname fails.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

QString TestServer::databasePath() const
{
    return m_location;
}

bool TestServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString TestServer::log() const
{
    // Drains the standard error buffered so far into m_stderr, which is mutable for this const
    // method. After stop, the saved text remains available.
    if (m_process)
        m_stderr += m_process->readAllStandardError();
    return QString::fromUtf8(m_stderr);
}

bool TestServer::start(bool demo, const QStringList &extraArgs, int timeoutMs, const QString &program)
{
    // A restart drops the previous process. Replacing m_dir below also removes the old temporary
    // folder.
    stop();
    m_error.clear();
    m_stderr.clear();
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        m_error = QStringLiteral("server binary not found: ") + program;
        return false;
    }
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir->errorString();
        return false;
    }
    // With PostgreSQL this is a URI rather than a file inside m_dir.
    m_location = testDatabase(m_dir->filePath(QStringLiteral("telmora.db")));
    QStringList args{QStringLiteral("--db"), databasePath(), QStringLiteral("--host"), host(),
                     QStringLiteral("--port"), QStringLiteral("0")};
    if (demo)
        args << QStringLiteral("--demo");
    args << extraArgs;

    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program);
    m_process->setArguments(args);
    m_process->start();
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("server did not start: ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    // The server picks a free port itself and reports it: "listening on <port>".
    QByteArray out;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Reads standard output in 100 ms waits. Standard error is gathered too, so an early exit
        // can show why.
        m_process->waitForReadyRead(100);
        out += m_process->readAllStandardOutput();
        m_stderr += m_process->readAllStandardError();
        const qsizetype at = out.indexOf("listening on ");
        const qsizetype eol = at < 0 ? -1 : out.indexOf('\n', at);
        // Only a line ended by a newline is parsed, so a partly written port is never read.
        // Example: "listening on 41235\n" gives the text after the 13-character prefix, 41235.
        if (eol > at) {
            m_port = out.mid(at + 13, eol - at - 13).trimmed().toInt();
            if (m_port > 0)
                return true;
            m_error = QStringLiteral("unexpected server output: ") + QString::fromUtf8(out);
            stop();
            return false;
        }
        // The loop ends when the process exits or the deadline passes.
        if (m_process->state() != QProcess::Running || deadline.hasExpired())
            break;
    }
    const bool exited = m_process->state() != QProcess::Running;
    m_error = exited ? QStringLiteral("server exited (code %1): ").arg(m_process->exitCode())
                     : QStringLiteral("server not ready within %1 ms: ").arg(timeoutMs);
    // Only the last 2000 bytes of standard error go into the message.
    m_error += QString::fromUtf8(m_stderr.right(2000));
    stop();
    return false;
}

void TestServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        // Asks the process to terminate first, then kills it after 10 seconds.
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    // Saved before the process is destroyed, so log() can still show it.
    m_stderr += m_process->readAllStandardError();
    m_process.reset();
}
