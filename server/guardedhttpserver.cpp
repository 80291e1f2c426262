#include "guardedhttpserver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace telmora::server {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the socket to be ready for `events`; 1 ready, 0 timed out, -1 failed.
int waitFor(socket_t sock, short events, int ms)
{
    pollfd p{sock, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, std::max(ms, 0));
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0 ? 1 : r;
    }
}

void addressOf(socket_t sock, bool peer, std::string &ip, int &port)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    const int r = peer ? ::getpeername(sock, reinterpret_cast<sockaddr *>(&addr), &len)
                       : ::getsockname(sock, reinterpret_cast<sockaddr *>(&addr), &len);
    if (r != 0)
        return;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<sockaddr *>(&addr), len, host, sizeof host, service, sizeof service,
                      NI_NUMERICHOST | NI_NUMERICSERV)
        == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

// The socket of one connection, read through a small buffer (the library reads lines a byte at a
// time) and within the current request's byte budget and deadline.
class GuardedStream final : public httplib::Stream
{
public:
    GuardedStream(socket_t sock, const GuardedHttpServer::Limits &limits) : m_sock(sock), m_limits(limits) {}

    void startRequest()
    {
        m_budget = m_limits.maxHeadBytes + m_limits.maxBodyBytes;
        m_deadline = Clock::now() + std::chrono::seconds(m_limits.requestTimeoutSec);
        refusal = GuardedHttpServer::Refusal::None;
        closeAfter = false;
    }
    bool hasBuffered() const { return m_begin < m_end; }

    bool is_readable() const override { return hasBuffered() || waitFor(m_sock, POLLIN, readWaitMs()) > 0; }
    bool is_writable() const override
    {
        return waitFor(m_sock, POLLOUT, int(m_limits.writeTimeoutSec * 1000)) > 0;
    }

    ssize_t read(char *ptr, size_t size) override
    {
        if (!hasBuffered() && !fill())
            return -1;
        const size_t n = std::min(size, m_end - m_begin);
        std::memcpy(ptr, m_buffer + m_begin, n);
        m_begin += n;
        return ssize_t(n);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        for (;;) {
            const ssize_t n = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            return n;
        }
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { addressOf(m_sock, true, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { addressOf(m_sock, false, ip, port); }
    socket_t socket() const override { return m_sock; }

    GuardedHttpServer::Refusal refusal = GuardedHttpServer::Refusal::None;
    bool closeAfter = false;

private:
    int readWaitMs() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
        return int(std::min<long long>(m_limits.readTimeoutSec * 1000, std::max<long long>(left, 0)));
    }

    bool fill()
    {
        if (m_budget == 0) {
            refusal = GuardedHttpServer::Refusal::TooLarge;
            return false;
        }
        if (Clock::now() >= m_deadline) {
            refusal = GuardedHttpServer::Refusal::TooSlow;
            return false;
        }
        const int ready = waitFor(m_sock, POLLIN, readWaitMs());
        if (ready <= 0) {
            // Silent for the read timeout, or past the whole request's deadline.
            if (ready == 0)
                refusal = GuardedHttpServer::Refusal::TooSlow;
            return false;
        }
        ssize_t n;
        do
            n = ::recv(m_sock, m_buffer, std::min(sizeof m_buffer, m_budget), 0);
        while (n < 0 && errno == EINTR);
        if (n <= 0)
            return false;
        m_budget -= size_t(n);
        m_begin = 0;
        m_end = size_t(n);
        return true;
    }

    socket_t m_sock;
    const GuardedHttpServer::Limits &m_limits;
    char m_buffer[16 * 1024];
    size_t m_begin = 0;
    size_t m_end = 0;
    size_t m_budget = 0;
    Clock::time_point m_deadline;
};

thread_local GuardedStream *tCurrent = nullptr;

// After refusing a request the client may still be sending it. Closing at once would reset the
// connection under the client before it reads the refusal; the rest is read and thrown away for a
// short while instead (the answer is already out, the write side is shut so the client sees its end).
void lingerAfterRefusal(socket_t sock)
{
    ::shutdown(sock, SHUT_WR);
    const auto until = Clock::now() + std::chrono::seconds(10);
    char sink[16 * 1024];
    while (Clock::now() < until && waitFor(sock, POLLIN, 2000) > 0) {
        const ssize_t n = ::recv(sock, sink, sizeof sink, 0);
        if (n == 0 || (n < 0 && errno != EINTR))
            break;
    }
}

} // namespace

GuardedHttpServer::GuardedHttpServer()
{
    setLimits(m_limits);
    // A declared body beyond the limit is refused from the headers, before any of it is read, and
    // the connection ends with the answer so the body is never read either.
    set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        if (req.has_header("Content-Length")
            && req.get_header_value<uint64_t>("Content-Length") > m_limits.maxBodyBytes) {
            if (tCurrent)
                tCurrent->refusal = Refusal::TooLarge;
            res.status = 413;
            res.set_header("Connection", "close");
            return HandlerResponse::Handled;
        }
        return HandlerResponse::Unhandled;
    });
}

void GuardedHttpServer::setLimits(const Limits &limits)
{
    m_limits = limits;
    // The library's own checks stay on as a second line.
    set_payload_max_length(limits.maxBodyBytes);
    set_read_timeout(limits.readTimeoutSec, 0);
    set_write_timeout(limits.writeTimeoutSec, 0);
    set_keep_alive_timeout(limits.keepAliveTimeoutSec);
    set_keep_alive_max_count(std::max<std::size_t>(limits.keepAliveMaxCount, 1));
}

GuardedHttpServer::Refusal GuardedHttpServer::lastRefusal()
{
    return tCurrent ? tCurrent->refusal : Refusal::None;
}

void GuardedHttpServer::closeAfterAnswer()
{
    if (tCurrent)
        tCurrent->closeAfter = true;
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock)
{
    GuardedStream strm(sock, m_limits);
    std::size_t count = std::max<std::size_t>(m_limits.keepAliveMaxCount, 1);
    bool ret = false;
    while (svr_sock_ != INVALID_SOCKET && count > 0) {
        // Wait for the next request in short steps, so that stop() is not held up by idle clients.
        if (!strm.hasBuffered()) {
            const auto idleUntil = Clock::now() + std::chrono::seconds(m_limits.keepAliveTimeoutSec);
            int ready = 0;
            while (ready == 0 && svr_sock_ != INVALID_SOCKET && Clock::now() < idleUntil)
                ready = waitFor(sock, POLLIN, 100);
            if (ready <= 0)
                break;
        }
        strm.startRequest();
        tCurrent = &strm;
        bool connectionClosed = false;
        ret = process_request(strm, count == 1, connectionClosed, nullptr);
        tCurrent = nullptr;
        if (!ret || connectionClosed || strm.closeAfter || strm.refusal != Refusal::None)
            break;
        --count;
    }
    if (strm.refusal != Refusal::None)
        lingerAfterRefusal(sock);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ret;
}

} // namespace telmora::server
