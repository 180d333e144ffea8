// Development game server: accepts framed connections (two-byte big-endian length, then the body)
// and echoes every frame to its sender, or hands each frame to a handler that answers it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tools/ServerClock.h"

namespace Net {

// Answers one frame body with a reply body, or with nothing. What it throws is logged and the
// frame gets no reply; the connection goes on.
using GameFrameHandler = std::function<std::optional<std::string>(const std::string& body)>;

struct GameEchoServerOptions {
    std::string bind = "127.0.0.1";
    int port = 0;
    int stallTimeoutMs = 5000;                    // a frame begun but not finished in this time is garbage
    int idleSeconds = 300;                        // a client that sends nothing this long is dropped
    ServerClock clock;                            // the clock the idle limit runs on
    size_t maxBacklog = size_t{8} * 1024 * 1024;  // echoes one client does not read before it is dropped
    // Echoes waiting for all clients together; past it, a client holding more than its share
    // (this over the number of clients) is dropped.
    size_t maxBuffered = size_t{64} * 1024 * 1024;
    int threads = 2;
    // Makes the handler of one connection when it is accepted (each connection has its own, and a
    // connection's frames are handled one at a time, so a handler needs no lock). Empty: echo.
    std::function<GameFrameHandler()> handlerFactory;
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
    // Bytes of echoes waiting to be sent, over all clients.
    size_t Buffered() const;
    std::function<void(const std::string&)> log;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Net
