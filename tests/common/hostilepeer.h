#pragma once

// A server that plays the system's server only as far as the handshake: every connection's
// "GET .../handshake" gets the right answer, every POST gets whatever the test scripts, byte for
// byte (malformed answers, lying lengths, stalls, trickles). Plain blocking sockets on a loopback
// port, one thread per connection, so a stalled answer holds nobody else up.
//
//   HostilePeer peer;
//   QVERIFY(peer.start());
//   peer.setAnswer([](PeerConnection &c) { c.send(PeerConnection::http(200, "{\"result\":[1]}")); });

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class PeerConnection
{
public:
    PeerConnection(int socket, const std::atomic<bool> &stopping) : m_socket(socket), m_stopping(stopping) {}

    QByteArray requestHead;   // request line and headers of the POST being answered
    QByteArray requestBody;

    // Writes all bytes; false once the client has gone.
    bool send(const QByteArray &bytes);
    // Writes the bytes in pieces of `piece` with a pause after each; stops when the client goes.
    bool sendSlowly(const QByteArray &bytes, int piece, int pauseMs);
    // Keeps the connection open, sending nothing, until the client closes it or the peer stops.
    void stall();

    // A whole answer: status line, Content-Type, Content-Length and the body.
    static QByteArray http(int status, const QByteArray &body, const QByteArray &extraHeaders = {});

private:
    int m_socket;
    const std::atomic<bool> &m_stopping;
};

class HostilePeer
{
public:
    using Answer = std::function<void(PeerConnection &)>;

    HostilePeer();
    ~HostilePeer();
    HostilePeer(const HostilePeer &) = delete;
    HostilePeer &operator=(const HostilePeer &) = delete;

    bool start();
    int port() const { return m_port; }
    // The answer for every POST from now on; the connection is closed after it.
    void setAnswer(Answer answer);
    // Whether a POST's body is read before the answer (by default it is); without, the answer
    // starts right after the request's head, while the client may still be sending.
    void setReadBodies(bool read) { m_readBodies = read; }
    int posts() const { return m_posts; }

private:
    void acceptLoop();
    void serve(int socket);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_readBodies{true};
    std::atomic<int> m_posts{0};
    std::mutex m_mutex;
    Answer m_answer;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};
