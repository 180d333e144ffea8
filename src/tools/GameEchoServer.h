// Development game server: accepts framed connections (two-byte big-endian length, then the body)
// and echoes every frame to its sender.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Net {

struct GameEchoServerOptions {
    std::string bind = "127.0.0.1";
    int port = 0;
    int stallTimeoutMs = 5000;           // a frame begun but not finished in this time is garbage
    size_t maxBacklog = size_t{8} * 1024 * 1024;  // echoes a client does not read before it is dropped
    int threads = 2;
};

class GameEchoServer {
public:
    explicit GameEchoServer(GameEchoServerOptions options);
    ~GameEchoServer();
    GameEchoServer(const GameEchoServer&) = delete;
    GameEchoServer& operator=(const GameEchoServer&) = delete;

    int Start();
    void Stop();
    int port() const;
    size_t Clients() const;
    std::function<void(const std::string&)> log;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Net
