// Development game server: accepts framed connections (two-byte big-endian length, then the body)
// and echoes every frame to its sender, or hands each frame to a handler that answers it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "tools/ServerClock.h"

namespace Net {

// A handler gave up on a request because it went over its budget (time, memory) or the server
// stops; the message says which. The connection is dropped: its handler's state is whatever the cut
// left.
class HandlerBudgetExceeded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Answers one frame body with a reply body, or with nothing. What it throws is logged and the
// frame gets no reply; the connection goes on, except after HandlerBudgetExceeded.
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
    // Connections served at once; more are closed as they come (each holds a handler's Lua state).
    size_t maxConnections = 1024;
    int threads = 2;  // accept, read and write
    // Run the handlers, so that a slow one holds up no reading, accepting or other connection.
    int handlerThreads = 4;
    // Makes the handler of one connection, on a handler thread before its first frame (each
    // connection has its own, and a connection's frames are handled one at a time, so a handler
    // needs no lock). `stopping` is set when the server stops: a handler running then must end at
    // once. Empty: echo.
    std::function<GameFrameHandler(const std::atomic<bool>& stopping)> handlerFactory;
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
