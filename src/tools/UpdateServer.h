// A static file server for development: serves a packer output folder as an update server.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tools {

struct UpdateServerOptions {
    std::string root;  // the folder served
    std::string bind = "127.0.0.1";
    int port = 0;  // 0: a free port
    // A request must have arrived whole this long after the connection (or the previous answer)
    // was ready for it; a client that dribbles its request is dropped.
    int requestDeadlineMs = 10000;
    // An answer whose client takes nothing for this long is abandoned.
    int writeStallMs = 30000;
    int threads = 2;
};

class UpdateServer {
public:
    using LogFn = std::function<void(const std::string&)>;
    // Serves the files under `root`; `log` receives one line per request (standard error by default).
    explicit UpdateServer(std::string root, LogFn log = {});
    explicit UpdateServer(UpdateServerOptions options, LogFn log = {});
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    // Binds the options' address and serves on threads of its own; returns the port. Throws
    // std::runtime_error when the address cannot be bound.
    int Start();
    int Start(const std::string& host, int port);
    void Stop();

    int port() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tools
