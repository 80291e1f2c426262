#pragma once

#include <QString>

#include <memory>
#include <string>

namespace telmora::server {

class Dispatcher;

// The method endpoint over HTTP/1.1: POST /datasnap/rest/TServerMethods1/<Method> with
// {"_parameters":[...]}; GET anywhere under /datasnap/rest/ is the connection handshake.
// One log line per call on standard error (method, milliseconds, outcome).
//
// Thread contract: listen() binds and starts one listener thread; requests run on a pool of
// `workers` threads, each calling the dispatcher. stop() (also run by the destructor) ends the
// listener and waits for it.
class MethodServer
{
public:
    static constexpr std::size_t maxBodyBytes = 8 * 1024 * 1024;

    explicit MethodServer(Dispatcher &dispatcher, int workers = 8, bool log = true);
    ~MethodServer();
    MethodServer(const MethodServer &) = delete;
    MethodServer &operator=(const MethodServer &) = delete;

    bool listen(const std::string &host, int port); // port 0 picks a free port
    int port() const;
    void stop();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace telmora::server
