// The skeleton the development servers share: an io context run by a few threads, one acceptor on
// the configured address, the accept loop with its back-off, the log sink, and the part of a
// connection every server has (its socket, timer, peer name and the one way to drop it).
#pragma once

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/ServerClock.h"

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
    // Writes one line. Control bytes are escaped here too, whatever the caller did, so no line built
    // from a peer's bytes can become two.
    void Log(const std::string& line) const;

    // The clock of the servers' time rules; set before Run.
    ServerClock clock;
    std::chrono::steady_clock::time_point Now() const { return clock ? clock() : std::chrono::steady_clock::now(); }
    // Calls `then` once `timer` has waited until the clock reaches `until`; a cancel ends the wait
    // without it. The time left is asked of the clock each time the timer fires, so a clock that
    // keeps its own pace (a test's) decides when the wait is over. `then` keeps the timer's owner.
    template <class Then>
    void WaitUntil(asio::steady_timer& timer, std::chrono::steady_clock::time_point until, Then then) const {
        timer.expires_after(std::max(until - Now(), std::chrono::steady_clock::duration::zero()));
        timer.async_wait([this, &timer, until, then = std::move(then)](std::error_code ec) mutable {
            if (ec) return;
            if (Now() < until)
                WaitUntil(timer, until, std::move(then));
            else
                then();
        });
    }

    // Binds and listens (port 0 picks a free one); returns the port.
    int Listen(const std::string& bind, int port);
    // Accepts on `threads` threads; `onAccept` gets each connection, and what it throws is logged
    // under `name` without stopping the server. A failing accept (no descriptors left) pauses
    // accepting, longer each time up to a second, and is logged at most once a second.
    void Run(int threads, std::string name, Accepted onAccept);
    void Stop();
    int port() const { return port_; }
    const std::string& name() const { return name_; }

private:
    void Accept();
    void AcceptFailed(const std::error_code& ec);

    std::string name_;
    Accepted onAccept_;
    int port_ = 0;
    asio::io_context io_;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
    asio::ip::tcp::acceptor acceptor_{io_};
    asio::steady_timer acceptPause_{io_};
    std::chrono::milliseconds pause_{0};
    std::chrono::steady_clock::time_point lastFailureLog_{};
    size_t failuresUnlogged_ = 0;
    std::vector<std::thread> threads_;
};

// The connection state every server's session has. Handlers of one session run on its strand.
class ServerSession {
public:
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;

protected:
    ServerSession(ServerLoop& loop, asio::ip::tcp::socket socket);
    ~ServerSession() = default;

    // Logs "<server>: <peer> dropped: <why>" the first time and closes the connection.
    void Drop(const std::string& why);
    // Closes the connection without a line (a finished exchange); later Drops say nothing.
    void Close();
    void Log(const std::string& what) const;  // "<server>: <peer> <what>"
    bool closed() const { return closed_; }

    ServerLoop& loop_;
    asio::ip::tcp::socket socket_;
    asio::steady_timer timer_;
    std::string peer_;     // address:port, for the log
    std::string address_;  // address alone, for limits per address

private:
    bool closed_ = false;
};

// "HOST:PORT" -> host and port (0 to 65535); false when malformed. The one parser of addresses the
// servers and probes take.
bool SplitHostPort(const std::string& s, std::string& host, int& port);

}  // namespace Net
