// The tests' scripted HTTP peer: a cpp-httplib server (plain, or TLS with SSLServer) on a free loopback
// port, served from a thread of its own until it is destroyed.
//
//   testsupport::LoopbackHttpServer<> s;
//   s.server.Get("/res_version", [](const httplib::Request&, httplib::Response& res) { ... });
//   std::string base = s.Start();  // "http://127.0.0.1:PORT"
//
// Handlers that stream or stall check `stopping`, which turns true before the server is stopped.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace testsupport {

template <class Server = httplib::Server>
class LoopbackHttpServer {
public:
    // The arguments are the server's own (an SSLServer's certificate and key files).
    template <class... Args>
    explicit LoopbackHttpServer(Args&&... args) : server(std::forward<Args>(args)...) {
        // One request per connection unless a test says otherwise: our client keeps its connections,
        // and a kept one holds a server thread in its keep-alive wait (5 s) when the server stops.
        server.set_keep_alive_max_count(1);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
    ~LoopbackHttpServer() { Stop(); }

    // Binds a free port, serves, and returns "<scheme>://127.0.0.1:<port>" once connections are taken.
    std::string Start(const char* scheme = "http") {
        port_ = server.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("the loopback HTTP server found no free port");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        // Bounded: httplib's stop() is lost on a server whose loop has not begun yet.
        for (int i = 0; i < 10000 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!server.is_running()) throw std::runtime_error("the loopback HTTP server did not start");
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
    }

    // Sets `stopping`, stops serving and waits for the server's thread; safe to call twice.
    void Stop() {
        stopping = true;
        server.stop();
        if (thread_.joinable()) thread_.join();
    }

    int port() const { return port_; }

    Server server;
    std::atomic<bool> stopping{false};

private:
    int port_ = 0;
    std::thread thread_;
};

}  // namespace testsupport
