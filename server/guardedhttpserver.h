#pragma once

// cpp-httplib's server with bounds a hostile client cannot push past. The library (0.11) reads a
// request line or a header line of any length into memory, takes a chunked body of any size, waits
// for a declared body it has already refused, and measures its read timeout per read, so a client
// that sends a byte now and then holds a worker for ever. Here every connection is served through
// a socket stream that
//   - lets one request (line, headers and body) read at most maxRequestBytes from the socket;
//   - gives up when the request has not arrived whole within requestTimeoutSec, or when the client
//     sends nothing for readTimeoutSec;
//   - closes the connection after a refused request instead of serving what follows (a body still
//     on its way is read and dropped for a few seconds first, so the client gets to read the answer).
// An over-long request is answered 413, a late one 408 (see lastRefusal()), when the client still
// listens; an idle kept-alive connection is closed after keepAliveTimeoutSec.
//
// setWorkers() serves connections on a pool that counts the connections waiting for a worker and
// parks connections between requests: a connection with no request pending holds no worker (after
// its answer it is waited for up to 200 microseconds first, while no other connection waits); one
// thread watches the parked sockets and queues a connection again when its next request arrives, or
// closes it after keepAliveTimeoutSec. Idle kept-alive clients therefore never keep a request
// waiting for a worker, and a worker serves whichever connection has a request ready.
//
// With setTls() every connection is TLS (OpenSSL on the same guarded stream: the limits hold for the
// decrypted request; the handshake must end within readTimeoutSec). cpp-httplib's SSLServer would
// serve connections through its own stream, without these bounds.
//
// Configure before listening; the limits are read by the worker threads.

#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <ctime>

namespace telmora::server {

class ConnectionPool;
struct ServedConnection;

class GuardedHttpServer : public httplib::Server
{
public:
    struct Limits {
        std::size_t maxBodyBytes = 8 * 1024 * 1024;
        std::size_t maxHeadBytes = 64 * 1024;      // request line and headers
        time_t readTimeoutSec = 15;                // silence while a request is being received
        time_t requestTimeoutSec = 60;             // a whole request, however it trickles in
        time_t writeTimeoutSec = 30;               // silence while an answer is being sent
        time_t keepAliveTimeoutSec = 5;            // an idle connection between requests
        std::size_t keepAliveMaxCount = 1000;      // requests on one connection
    };

    enum class Refusal { None, TooLarge, TooSlow };

    GuardedHttpServer();
    ~GuardedHttpServer() override;
    // Serves TLS with the certificate chain and private key (PEM files). False with *error when
    // they cannot be used.
    bool setTls(const std::string &certFile, const std::string &keyFile, std::string *error);
    bool tls() const { return m_tls != nullptr; }
    // Serves connections on `workers` threads (see above; the library's count until called); before
    // listening.
    void setWorkers(int workers);
    void setLimits(const Limits &limits);
    const Limits &limits() const { return m_limits; }

    // After binding: lets up to `backlog` connections wait to be accepted. cpp-httplib listens with
    // a queue of 5; a balancer opening connections in bursts overflows it, and each connection
    // dropped there is tried again by TCP only a second later.
    bool widenListenQueue(int backlog = SOMAXCONN);

    // Why the request being handled on this thread could not be read whole (for the error handler).
    static Refusal lastRefusal();
    // The connection of the request being handled on this thread ends after its answer.
    static void closeAfterAnswer();

private:
    bool process_and_close_socket(socket_t sock) override;
    // Serves requests on c until it ends, or parks it between requests.
    void serve(std::unique_ptr<ServedConnection> c);

    Limits m_limits;
    SSL_CTX *m_tls = nullptr;
    std::shared_ptr<std::atomic<int>> m_waiting = std::make_shared<std::atomic<int>>(0);
    std::atomic<ConnectionPool *> m_pool{nullptr}; // while listening
};

} // namespace telmora::server
