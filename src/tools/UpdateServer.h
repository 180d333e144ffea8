// A static file server for development: serves a packer output folder as an update server.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tools {

class UpdateServer {
public:
    using LogFn = std::function<void(const std::string&)>;
    // Serves the files under `root`; `log` receives one line per request (standard error by default).
    explicit UpdateServer(std::string root, LogFn log = {});
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    // Binds `host`:`port` (0: a free port) and serves on a thread of its own; returns the port.
    // Throws std::runtime_error when the address cannot be bound.
    int Start(const std::string& host = "127.0.0.1", int port = 0);
    // Binds and serves on the calling thread until Stop is called from elsewhere.
    void Serve(const std::string& host, int port, const std::function<void(int)>& onListening = {});
    void Stop();

    int port() const { return port_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace tools
