/*
 * Runs a server program as a forked child. Its standard output goes through a pipe to the parent
 * and its standard error is appended to a log file. The parent scans that output for a "listening
 * on" line to learn the port. start stores the child's pid and the pipe's read end, and kill9,
 * reap and terminate reset both to -1, which makes running() false.
 */
#include "serverprocess.h"

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

ServerProcess::ServerProcess(QString program, QString logPath) : m_program(std::move(program)), m_logPath(std::move(logPath)) {}

ServerProcess::~ServerProcess()
{
    if (running())
        kill9();
}

int ServerProcess::start(const QStringList &args, int timeoutMs)
{
    if (running()) {
        m_error = QStringLiteral("already running");
        return 0;
    }
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        m_error = QString::fromUtf8(std::strerror(errno));
        return 0;
    }
    // storage keeps the byte arrays alive so the argv pointers stay valid until execv. argv[0] is
    // the program path itself, since execv does no PATH search.
    std::vector<QByteArray> storage{m_program.toLocal8Bit()};
    for (const QString &a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const QByteArray log = m_logPath.toLocal8Bit();

    const pid_t pid = ::fork();
    if (pid < 0) {
        m_error = QString::fromUtf8(std::strerror(errno));
        ::close(out[0]);
        ::close(out[1]);
        return 0;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        ::dup2(out[1], STDOUT_FILENO);
        // If the log cannot be opened, the child keeps the inherited standard error.
        const int err = ::open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (err >= 0)
            ::dup2(err, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    m_pid = pid;
    m_stdout = out[0];

    QElapsedTimer clock;
    clock.start();
    QByteArray text;
    while (!clock.hasExpired(timeoutMs)) {
        pollfd p{m_stdout, POLLIN, 0};
        // The 100 ms poll timeout lets the loop recheck the deadline while the child is silent.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buf[512];
        const ssize_t n = ::read(m_stdout, buf, sizeof buf);
        // A read of 0 means the child closed its output, so startup counts as failed.
        if (n <= 0)
            break;
        text.append(buf, n);
        const qsizetype at = text.indexOf("listening on ");
        // For "listening on 8080\n", at is 0 and the newline is at 17, so mid(13, 4) yields
        // "8080". Text that does not parse as a number returns 0.
        if (at >= 0 && text.indexOf('\n', at) > at)
            return text.mid(at + 13, text.indexOf('\n', at) - at - 13).trimmed().toInt();
    }
    m_error = QStringLiteral("the server did not come up: %1").arg(QString::fromLocal8Bit(text));
    kill9();
    return 0;
}

void ServerProcess::kill9()
{
    if (!running())
        return;
    ::kill(m_pid, SIGKILL);
    reap();
}

bool ServerProcess::terminate(int timeoutMs)
{
    if (!running())
        return true;
    ::kill(m_pid, SIGTERM);
    QElapsedTimer clock;
    clock.start();
    while (!clock.hasExpired(timeoutMs)) {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r < 0 && errno == ECHILD) {   // reaped elsewhere (SIGCHLD ignored by whoever started us)
            m_pid = -1;
            ::close(m_stdout);
            m_stdout = -1;
            return true;
        }
        if (r == m_pid) {
            m_pid = -1;
            ::close(m_stdout);
            m_stdout = -1;
            // A nonzero exit code or death by signal returns false.
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        ::usleep(20000);
    }
    kill9();
    return false;
}

void ServerProcess::reap()
{
    int status = 0;
    // Retries only on EINTR and blocks until the child exits.
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    if (m_stdout >= 0)
        ::close(m_stdout);
    m_stdout = -1;
}
