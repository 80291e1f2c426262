#include "guardedhttpserver.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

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
// time) and within the current request's byte budget and deadline. An answer is gathered and goes
// out in one send when the request is done (flush()), or before anything more is read.
class GuardedStream final : public httplib::Stream
{
public:
    GuardedStream(socket_t sock, const GuardedHttpServer::Limits &limits, SSL *ssl)
        : m_sock(sock), m_limits(limits), m_ssl(ssl)
    {
    }

    void startRequest()
    {
        // Bytes read ahead while waiting belong to this request.
        m_budget = m_limits.maxHeadBytes + m_limits.maxBodyBytes - (m_end - m_begin);
        m_deadline = Clock::now() + std::chrono::seconds(m_limits.requestTimeoutSec);
        refusal = GuardedHttpServer::Refusal::None;
        closeAfter = false;
    }
    bool hasBuffered() const { return m_begin < m_end || (m_ssl && SSL_pending(m_ssl) > 0); }

    // Takes what has already arrived without waiting (plain connections); true when there is some.
    bool readAhead()
    {
        if (hasBuffered())
            return true;
        if (m_ssl)
            return false;
        ssize_t n;
        do
            n = ::recv(m_sock, m_buffer, sizeof m_buffer, MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        if (n <= 0)
            return false;
        m_begin = 0;
        m_end = size_t(n);
        return true;
    }

    bool is_readable() const override { return hasBuffered() || waitFor(m_sock, POLLIN, readWaitMs()) > 0; }
    bool is_writable() const override
    {
        return waitFor(m_sock, POLLOUT, int(m_limits.writeTimeoutSec * 1000)) > 0;
    }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_begin >= m_end && !fill())
            return -1;
        const size_t n = std::min(size, m_end - m_begin);
        std::memcpy(ptr, m_buffer + m_begin, n);
        m_begin += n;
        return ssize_t(n);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (m_out.size() + size <= kGather) {
            m_out.append(ptr, size);
            return ssize_t(size);
        }
        if (!flush())
            return -1;
        if (size <= kGather) {
            m_out.append(ptr, size);
            return ssize_t(size);
        }
        return sendSome(ptr, size);
    }

    // Sends what write() gathered; false when the client stopped taking it.
    bool flush()
    {
        size_t done = 0;
        while (done < m_out.size()) {
            const ssize_t n = sendSome(m_out.data() + done, m_out.size() - done);
            if (n <= 0) {
                m_out.clear();
                return false;
            }
            done += size_t(n);
        }
        m_out.clear();
        return true;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        if (m_remotePort < 0)
            addressOf(m_sock, true, m_remoteIp, m_remotePort);
        ip = m_remoteIp;
        port = m_remotePort;
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        if (m_localPort < 0)
            addressOf(m_sock, false, m_localIp, m_localPort);
        ip = m_localIp;
        port = m_localPort;
    }
    socket_t socket() const override { return m_sock; }

    GuardedHttpServer::Refusal refusal = GuardedHttpServer::Refusal::None;
    bool closeAfter = false;

private:
    static constexpr size_t kGather = 64 * 1024;

    int readWaitMs() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
        return int(std::min<long long>(m_limits.readTimeoutSec * 1000, std::max<long long>(left, 0)));
    }

    // One send, waiting at most the write timeout for room; -1 when that passed or the peer is gone.
    ssize_t sendSome(const char *ptr, size_t size)
    {
        if (m_ssl) {
            if (!is_writable())
                return -1;
            // A blocking socket with a send time-out (set with the TLS handshake) bounds the wait.
            const int n = SSL_write(m_ssl, ptr, int(std::min<size_t>(size, INT_MAX)));
            return n > 0 ? n : -1;
        }
        for (;;) {
            const ssize_t n = ::send(m_sock, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0)
                return n;
            if (errno == EINTR)
                continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !is_writable())
                return -1;
        }
    }

    bool fill()
    {
        // An answer gathered so far goes out first: the client may wait for it (100 Continue).
        if (!m_out.empty() && !flush())
            return false;
        if (m_budget == 0) {
            refusal = GuardedHttpServer::Refusal::TooLarge;
            return false;
        }
        if (Clock::now() >= m_deadline) {
            refusal = GuardedHttpServer::Refusal::TooSlow;
            return false;
        }
        ssize_t n;
        if (m_ssl) {
            const int ready = SSL_pending(m_ssl) > 0 ? 1 : waitFor(m_sock, POLLIN, readWaitMs());
            if (ready <= 0) {
                // Silent for the read timeout, or past the whole request's deadline.
                if (ready == 0)
                    refusal = GuardedHttpServer::Refusal::TooSlow;
                return false;
            }
            // Part of a record may be all that arrived: the receive time-out bounds the wait for the rest.
            n = SSL_read(m_ssl, m_buffer, int(std::min(sizeof m_buffer, m_budget)));
        } else {
            // Read what is there; wait only when nothing is.
            for (;;) {
                n = ::recv(m_sock, m_buffer, std::min(sizeof m_buffer, m_budget), MSG_DONTWAIT);
                if (n >= 0)
                    break;
                if (errno == EINTR)
                    continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    return false;
                const int ready = waitFor(m_sock, POLLIN, readWaitMs());
                if (ready <= 0) {
                    if (ready == 0)
                        refusal = GuardedHttpServer::Refusal::TooSlow;
                    return false;
                }
            }
        }
        if (n <= 0)
            return false;
        m_budget -= size_t(n);
        m_begin = 0;
        m_end = size_t(n);
        return true;
    }

    socket_t m_sock;
    const GuardedHttpServer::Limits &m_limits;
    SSL *m_ssl;
    char m_buffer[16 * 1024];
    size_t m_begin = 0;
    size_t m_end = 0;
    size_t m_budget = 0;
    Clock::time_point m_deadline;
    std::string m_out;
    mutable std::string m_remoteIp, m_localIp;
    mutable int m_remotePort = -1, m_localPort = -1;
};

thread_local GuardedStream *tCurrent = nullptr;

// Waits up to 200 microseconds, in two slices, for the socket to be readable (a client calling again
// at once, over loopback or a fast network); gives up as soon as a connection waits for a worker.
bool lingerForNextRequest(socket_t sock, const std::atomic<int> &waiting)
{
    pollfd p{sock, POLLIN, 0};
    const timespec slice{0, 100 * 1000};
    for (int i = 0; i < 2 && waiting == 0; ++i) {
        const int r = ::ppoll(&p, 1, &slice, nullptr);
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
    }
    return false;
}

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

// A client's connection and what lasts beyond one request on it; closing it ends the connection.
struct ServedConnection {
    ServedConnection(socket_t s, const GuardedHttpServer::Limits &limits, SSL *tls, std::size_t maxRequests)
        : sock(s), ssl(tls), strm(s, limits, tls), count(maxRequests)
    {
    }
    ~ServedConnection()
    {
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
            ERR_clear_error();
        }
        if (strm.refusal != GuardedHttpServer::Refusal::None)
            lingerAfterRefusal(sock);
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
    }
    ServedConnection(const ServedConnection &) = delete;
    ServedConnection &operator=(const ServedConnection &) = delete;

    socket_t sock;
    SSL *ssl;
    GuardedStream strm;
    std::size_t count;      // requests it may still send
    bool answered = false;  // one of them was answered
    bool arrived = false;   // unparked: bytes came (TLS records are read by the request itself)
};

// cpp-httplib's pool, counting the connections that wait for a worker, with a parking place for
// connections between requests: a parked connection holds no worker; one thread watches the parked
// sockets (epoll) and queues a connection again when its next request arrives. A connection parked
// longer than the keep-alive time-out, or still parked when the pool shuts down, is closed.
class ConnectionPool final : public httplib::ThreadPool
{
public:
    using Resume = std::function<void(std::unique_ptr<ServedConnection>)>;

    ConnectionPool(std::size_t n, std::shared_ptr<std::atomic<int>> waiting, Resume resume)
        : ThreadPool(n), m_waiting(std::move(waiting)), m_resume(std::move(resume)),
          m_epoll(::epoll_create1(EPOLL_CLOEXEC)), m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        if (m_epoll >= 0 && m_wake >= 0) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.fd = m_wake;
            if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &ev) == 0)
                m_watcher = std::thread([this] { watch(); });
        }
    }
    ~ConnectionPool() override
    {
        stopParking();
        if (m_epoll >= 0)
            ::close(m_epoll);
        if (m_wake >= 0)
            ::close(m_wake);
    }

    void enqueue(std::function<void()> fn) override
    {
        ++*m_waiting;
        ThreadPool::enqueue([waiting = m_waiting, fn = std::move(fn)] {
            --*waiting;
            fn();
        });
    }

    void shutdown() override
    {
        stopParking();
        ThreadPool::shutdown();
    }

    // Keeps conn without a worker until its next request arrives or `until`. False (conn kept by
    // the caller) when parking is not possible or has ended.
    bool park(std::unique_ptr<ServedConnection> &conn, Clock::time_point until)
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped || !m_watcher.joinable())
            return false;
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP;
        ev.data.fd = conn->sock;
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, conn->sock, &ev) != 0)
            return false;
        const socket_t sock = conn->sock;
        m_parked[sock] = Parked{std::move(conn), until};
        return true;
    }

private:
    struct Parked {
        std::unique_ptr<ServedConnection> conn;
        Clock::time_point until;
    };

    void watch()
    {
        epoll_event events[64];
        auto nextSweep = Clock::now();
        for (;;) {
            const int n = ::epoll_wait(m_epoll, events, 64, 100);
            std::vector<std::unique_ptr<ServedConnection>> ready, expired;
            {
                std::lock_guard lock(m_mutex);
                if (m_stopped)
                    return;
                for (int i = 0; i < n; ++i) {
                    const auto it = m_parked.find(events[i].data.fd);
                    if (it == m_parked.end())
                        continue;
                    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, it->first, nullptr);
                    it->second.conn->arrived = true;
                    ready.push_back(std::move(it->second.conn));
                    m_parked.erase(it);
                }
                const auto now = Clock::now();
                if (now >= nextSweep) {
                    nextSweep = now + std::chrono::milliseconds(100);
                    for (auto it = m_parked.begin(); it != m_parked.end();) {
                        if (it->second.until > now) {
                            ++it;
                            continue;
                        }
                        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, it->first, nullptr);
                        expired.push_back(std::move(it->second.conn));
                        it = m_parked.erase(it);
                    }
                }
            }
            for (auto &conn : ready) {
                // std::function must be copyable: the connection travels as a pointer.
                ServedConnection *raw = conn.release();
                enqueue([resume = &m_resume, raw] { (*resume)(std::unique_ptr<ServedConnection>(raw)); });
            }
            // expired ones close here, outside the lock
        }
    }

    // Ends the watching thread and closes the parked connections; a connection parked later stays
    // with its worker, which closes it.
    void stopParking()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopped)
                return;
            m_stopped = true;
        }
        if (m_wake >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
        }
        if (m_watcher.joinable())
            m_watcher.join();
        std::unordered_map<socket_t, Parked> parked;
        {
            std::lock_guard lock(m_mutex);
            parked.swap(m_parked);
        }
    }

    std::shared_ptr<std::atomic<int>> m_waiting;
    Resume m_resume;
    int m_epoll;
    int m_wake;
    std::mutex m_mutex;
    bool m_stopped = false;
    std::unordered_map<socket_t, Parked> m_parked;
    std::thread m_watcher;
};

GuardedHttpServer::GuardedHttpServer()
{
    setLimits(m_limits);
    // Every server parks its idle connections, with the library's number of workers until told.
    setWorkers(int(CPPHTTPLIB_THREAD_POOL_COUNT));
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

GuardedHttpServer::~GuardedHttpServer()
{
    SSL_CTX_free(m_tls);
}

bool GuardedHttpServer::setTls(const std::string &certFile, const std::string &keyFile, std::string *error)
{
    auto sslError = [](const std::string &what) {
        const unsigned long e = ERR_get_error();
        char text[256] = {};
        if (e)
            ERR_error_string_n(e, text, sizeof text);
        ERR_clear_error();
        return what + (e ? std::string(": ") + text : std::string());
    };
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) {
        *error = sslError("cannot create a TLS context");
        return false;
    }
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1) {
        *error = sslError("cannot use the certificate " + certFile);
    } else if (SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        *error = sslError("cannot use the private key " + keyFile);
    } else if (SSL_CTX_check_private_key(ctx) != 1) {
        *error = sslError("the private key does not belong to the certificate");
    } else {
        SSL_CTX_free(m_tls);
        m_tls = ctx;
        return true;
    }
    SSL_CTX_free(ctx);
    return false;
}

void GuardedHttpServer::setWorkers(int workers)
{
    new_task_queue = [this, n = std::size_t(std::max(1, workers))] {
        auto *pool = new ConnectionPool(n, m_waiting, [this](std::unique_ptr<ServedConnection> c) { serve(std::move(c)); });
        m_pool.store(pool);
        return pool;
    };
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

// The server side of a TLS handshake within the read time-out; nullptr when it failed.
static SSL *acceptTls(SSL_CTX *ctx, socket_t sock, const GuardedHttpServer::Limits &limits)
{
    // Reads and writes of TLS records block on the socket: these bound every wait.
    const timeval rcv{limits.readTimeoutSec, 0}, snd{limits.writeTimeoutSec, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &rcv, sizeof rcv);
    ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &snd, sizeof snd);
    SSL *ssl = SSL_new(ctx);
    if (ssl && SSL_set_fd(ssl, sock) == 1 && waitFor(sock, POLLIN, int(limits.readTimeoutSec * 1000)) > 0
        && SSL_accept(ssl) == 1)
        return ssl;
    ERR_clear_error();
    SSL_free(ssl);
    return nullptr;
}

bool GuardedHttpServer::widenListenQueue(int backlog)
{
    // listen() again on a listening socket only changes its queue.
    const socket_t sock = svr_sock_;
    return sock != INVALID_SOCKET && ::listen(sock, backlog) == 0;
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock)
{
    SSL *ssl = nullptr;
    if (m_tls && !(ssl = acceptTls(m_tls, sock, m_limits))) {
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return false;
    }
    serve(std::make_unique<ServedConnection>(sock, m_limits, ssl, std::max<std::size_t>(m_limits.keepAliveMaxCount, 1)));
    return true;
}

void GuardedHttpServer::serve(std::unique_ptr<ServedConnection> c)
{
    GuardedStream &strm = c->strm;
    ConnectionPool *pool = m_pool.load();
    while (svr_sock_ != INVALID_SOCKET && c->count > 0) {
        bool ready = std::exchange(c->arrived, false) || strm.readAhead();
        if (!ready && pool && m_limits.keepAliveTimeoutSec > 0) {
            // A client that keeps calling sends its next request within a moment: while no other
            // connection waits for a worker, it is waited for here a little (the round through the
            // parking costs a few tens of microseconds); otherwise, and after that, the connection
            // waits parked, without a worker.
            if (c->answered)
                ready = lingerForNextRequest(c->sock, *m_waiting);
            if (!ready && pool->park(c, Clock::now() + std::chrono::seconds(m_limits.keepAliveTimeoutSec)))
                return;
        }
        if (!ready) {
            // When parking is not possible (the server is stopping, or no epoll): wait for the next
            // request in short steps, so that stop() is not held up by idle clients.
            const auto idleSince = Clock::now();
            const auto idleUntil = idleSince + std::chrono::seconds(m_limits.keepAliveTimeoutSec);
            // While others wait for a worker: a client that keeps calling sends its next request
            // within a few milliseconds; a new connection's first request follows the connect at
            // once, but a busy machine (or a balancer) may take longer to send it, and dropping it
            // unanswered would fail a call that was never idle.
            const auto yieldAfter = c->answered ? std::chrono::milliseconds(20) : std::chrono::milliseconds(1000);
            int polled = 0;
            while (polled == 0 && svr_sock_ != INVALID_SOCKET && Clock::now() < idleUntil) {
                if (*m_waiting > 0 && Clock::now() - idleSince >= yieldAfter)
                    break;
                polled = waitFor(c->sock, POLLIN, *m_waiting > 0 ? 5 : 100);
            }
            if (polled <= 0)
                return;
        }
        strm.startRequest();
        tCurrent = &strm;
        bool connectionClosed = false;
        bool ret = process_request(strm, c->count == 1, connectionClosed, nullptr);
        tCurrent = nullptr;
        if (!strm.flush())
            ret = false;
        if (!ret || connectionClosed || strm.closeAfter || strm.refusal != Refusal::None)
            return;
        c->answered = true;
        --c->count;
    }
}

} // namespace telmora::server
