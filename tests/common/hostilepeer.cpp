/*
 * A loopback HTTP server for tests. start binds a port the kernel picks and runs an accept thread,
 * and each accepted socket gets its own thread running serve. serve answers any GET with a fixed
 * JSON reply and passes the first other request to the callback given to setAnswer, then closes.
 * m_mutex guards the callback, the socket list and the thread list. m_stopping, set by the
 * destructor, ends every loop within one 100 ms poll.
 */
#include "common/hostilepeer.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// Waits up to ms for the socket to become readable; false on timeout.
bool readable(int socket, int ms)
{
    pollfd p{socket, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

} // namespace

bool PeerConnection::send(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        if (m_stopping)
            return false;
        pollfd p{m_socket, POLLOUT, 0};
        // The 100 ms poll with continue re-checks m_stopping while the send buffer stays full.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        // With MSG_NOSIGNAL, a peer that closed makes send fail instead of raising SIGPIPE in the
        // test process.
        const ssize_t n = ::send(m_socket, bytes.constData() + done, std::size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool PeerConnection::sendSlowly(const QByteArray &bytes, int piece, int pauseMs)
{
    // piece must be above zero, or i never advances.
    for (qsizetype i = 0; i < bytes.size(); i += piece) {
        if (!send(bytes.mid(i, piece)))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return true;
}

void PeerConnection::stall()
{
    char buffer[4096];
    while (!m_stopping) {
        if (!readable(m_socket, 100))
            continue;
        // Readable with nothing to read: the client closed its end.
        if (::recv(m_socket, buffer, sizeof buffer, 0) <= 0)
            return;
    }
}

QByteArray PeerConnection::http(int status, const QByteArray &body, const QByteArray &extraHeaders)
{
    // "X" fills the reason phrase. extraHeaders must end each of its lines with CRLF, since it
    // goes straight before the blank line.
    return QByteArray("HTTP/1.1 ") + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

HostilePeer::HostilePeer() = default;

HostilePeer::~HostilePeer()
{
    // The acceptor is joined first, so no thread or socket is added while the lists are walked.
    // shutdown then wakes any blocked serve threads before they are joined.
    m_stopping = true;
    if (m_acceptor.joinable())
        m_acceptor.join();
    {
        std::lock_guard lock(m_mutex);
        for (int s : m_sockets)
            ::shutdown(s, SHUT_RDWR);
    }
    for (std::thread &t : m_threads)
        t.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

bool HostilePeer::start()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listen < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, and getsockname reads it back for m_port.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(m_listen, 16) != 0
        || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return false;
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
    return true;
}

void HostilePeer::setAnswer(Answer answer)
{
    std::lock_guard lock(m_mutex);
    m_answer = std::move(answer);
}

void HostilePeer::acceptLoop()
{
    while (!m_stopping) {
        if (!readable(m_listen, 100))
            continue;
        const int s = ::accept(m_listen, nullptr, nullptr);
        if (s < 0)
            continue;
        // TCP_NODELAY makes small pieces from sendSlowly leave as written instead of being merged.
        int yes = 1;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::lock_guard lock(m_mutex);
        m_sockets.push_back(s);
        m_threads.emplace_back([this, s] { serve(s); });
    }
}

void HostilePeer::serve(int socket)
{
    PeerConnection c(socket, m_stopping);
    QByteArray pending;
    char buffer[65536];
    for (;;) {
        // One request: its head, then as many body bytes as Content-Length names.
        qsizetype headEnd = -1;
        while ((headEnd = pending.indexOf("\r\n\r\n")) < 0) {
            // Reading the head stops past 1 MiB, on stop, or on close. headEnd then stays −1 and
            // the connection ends.
            if (m_stopping || pending.size() > (1 << 20))
                break;
            if (!readable(socket, 100))
                continue;
            const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            pending.append(buffer, n);
        }
        if (headEnd < 0)
            break;
        const QByteArray head = pending.left(headEnd);
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // With m_readBodies off, a POST body is left unread, so the callback sees an empty
        // requestBody.
        if (head.startsWith("POST ") && !m_readBodies)
            length = 0;
        while (pending.size() < headEnd + 4 + length && !m_stopping) {
            if (!readable(socket, 100))
                continue;
            const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            pending.append(buffer, n);
        }
        c.requestHead = head;
        c.requestBody = pending.mid(headEnd + 4, length);
        // Removing the request just handled leaves any pipelined next request at the front of
        // pending.
        pending.remove(0, headEnd + 4 + length);
        if (head.startsWith("GET ")) {
            c.send(PeerConnection::http(
                200, R"({"server":"telmora-server","class":"TServerMethods1","methods":113})"));
            continue;
        }
        Answer answer;
        {
            std::lock_guard lock(m_mutex);
            // The callback is copied under the lock so a concurrent setAnswer cannot swap it
            // during the call.
            answer = m_answer;
        }
        ++m_posts;
        if (answer)
            answer(c);
        break;
    }
    ::shutdown(socket, SHUT_RDWR);
    std::lock_guard lock(m_mutex);
    // The socket leaves the list under the lock before close, so the destructor never shuts down a
    // descriptor number that has been reused.
    std::erase(m_sockets, socket);
    ::close(socket);
}
