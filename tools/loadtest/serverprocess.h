#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// The reference server as a child process, started and killed from any thread (plain fork/exec, no
// event loop). Standard error goes to a log file; standard output is read for "listening on N".
class ServerProcess
{
public:
    ServerProcess(QString program, QString logPath);
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    // Starts the server with `args` and waits until it listens; returns the port, or 0 (see error()).
    int start(const QStringList &args, int timeoutMs);
    void kill9();                   // SIGKILL, then reaps the process
    bool terminate(int timeoutMs);  // SIGTERM and wait; SIGKILL when it does not end in time
    bool running() const { return m_pid > 0; }
    QString error() const { return m_error; }

private:
    void reap();

    QString m_program;
    QString m_logPath;
    pid_t m_pid = -1;
    int m_stdout = -1;
    QString m_error;
};
