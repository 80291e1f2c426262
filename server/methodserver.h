#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace telmora::server {

class Dispatcher;
class Portal;
class SignIn;

// How long a client may keep a worker or its connection (see GuardedHttpServer). A worker serves one
// request at a time and an idle connection waits parked, without a worker, for keepAliveSec; the
// read, request and write limits bound how long a slow client can keep a worker from others.
struct MethodServerTimeouts {
    int readSec = 15;        // silence while a request is being received
    int requestSec = 60;     // a whole request
    int writeSec = 30;       // silence while an answer is being sent
    int keepAliveSec = 5;    // an idle connection between requests
    int keepAliveMax = 1000; // requests on one connection
};

// The method endpoint over HTTP/1.1: POST /datasnap/rest/TServerMethods1/<Method> with
// {"_parameters":[...]} and "Authorization: Bearer <token>"; POST /datasnap/rest/oturum/giris and
// /oturum/cikis sign in and out; GET anywhere under /datasnap/rest/ is the connection handshake.
// One log line per call on standard error (method, milliseconds, outcome).
//
// Requests are read within the bounds of GuardedHttpServer: the body limit, the timeouts below; a
// refused request is answered 413 or 408 and its connection closed.
//
// Thread contract: listen() binds and starts one listener thread; requests run on a pool of
// `workers` threads, each calling the dispatcher. stop() (also run by the destructor) ends the
// listener and waits for it.
class MethodServer
{
public:
    static constexpr std::size_t maxBodyBytes = 8 * 1024 * 1024;

    using Timeouts = MethodServerTimeouts;

    MethodServer(Dispatcher &dispatcher, SignIn &signIn, int workers = 8, bool log = true, const Timeouts &timeouts = {});
    ~MethodServer();
    MethodServer(const MethodServer &) = delete;
    MethodServer &operator=(const MethodServer &) = delete;

    // Serves TLS (PEM certificate chain and key); before listen(). False with *error when unusable.
    bool setTls(const std::string &certFile, const std::string &keyFile, std::string *error);
    // Failed sign-ins are counted per client address. Connections from these addresses (balancers
    // in front) name the client in X-Forwarded-For: the address the balancer appended last is taken
    // instead of theirs. Before listen().
    void setTrustedProxies(std::vector<std::string> addresses);
    // Serves the browser portal under /b2b/ on this port (portal.h). Before listen().
    void setPortal(Portal &portal);
    bool listen(const std::string &host, int port); // port 0 picks a free port
    int port() const;
    void stop();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace telmora::server
