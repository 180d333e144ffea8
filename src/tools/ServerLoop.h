// The skeleton the development servers share: an io context run by a few threads, one acceptor on
// the configured address, the accept loop and the log sink.
#pragma once

#include <asio.hpp>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Net {

class ServerLoop {
public:
    using Accepted = std::function<void(asio::ip::tcp::socket)>;

    ServerLoop() = default;
    ServerLoop(const ServerLoop&) = delete;
    ServerLoop& operator=(const ServerLoop&) = delete;
    ~ServerLoop() { Stop(); }

    // Where lines go; standard error when empty. Declared first: sessions destroyed with the io
    // context may still log.
    std::function<void(const std::string&)> log;
    void Log(const std::string& line) const;

    // Binds and listens (port 0 picks a free one); returns the port.
    int Listen(const std::string& bind, int port);
    // Accepts on `threads` threads; `onAccept` gets each connection, and what it throws is logged
    // under `name` without stopping the server.
    void Run(int threads, std::string name, Accepted onAccept);
    void Stop();
    int port() const { return port_; }

private:
    void Accept();

    std::string name_;
    Accepted onAccept_;
    int port_ = 0;
    asio::io_context io_;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
    asio::ip::tcp::acceptor acceptor_{io_};
    std::vector<std::thread> threads_;
};

}  // namespace Net
