// Helpers for the networking tests: bounded waits that pump the main-thread dispatcher, and a
// scriptable loopback peer.
#pragma once

#include <asio.hpp>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Dispatcher.h"
#include "tools/GameEchoServer.h"
#include "tools/LoginServer.h"

namespace nettest {

// Polls `pred` (running queued main-thread work in between) until true or `seconds` pass.
inline bool WaitUntil(const std::function<bool()>& pred, double seconds = 15) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        platform::MainThreadDispatcher::Instance().Drain();
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    platform::MainThreadDispatcher::Instance().Drain();
    return pred();
}

// The development servers on loopback, quiet: a login server whose gate is `gatePort`, or, when
// none is given, an echo game server started here.
struct DevServers {
    explicit DevServers(int gatePort = 0) {
        if (!gatePort) {
            echo.log = [](const std::string&) {};
            gatePort = gamePort = echo.Start();
        }
        Net::LoginServerOptions o;
        o.gatePort = gatePort;
        login = std::make_unique<Net::LoginServer>(o);
        login->log = [](const std::string&) {};
        loginPort = login->Start();
    }
    Net::GameEchoServer echo{{}};
    std::unique_ptr<Net::LoginServer> login;
    int gamePort = 0;
    int loginPort = 0;
};

// A thread-safe log of strings.
class Recorder {
public:
    void Add(std::string s) {
        std::lock_guard lock(m_);
        items_.push_back(std::move(s));
    }
    std::vector<std::string> Items() const {
        std::lock_guard lock(m_);
        return items_;
    }
    size_t Count(const std::string& needle) const {
        std::lock_guard lock(m_);
        size_t n = 0;
        for (auto& s : items_)
            if (s.find(needle) != std::string::npos) ++n;
        return n;
    }
    size_t Size() const {
        std::lock_guard lock(m_);
        return items_.size();
    }

private:
    mutable std::mutex m_;
    std::vector<std::string> items_;
};

// The kernel's view of a loopback TCP socket (Linux's /proc/net/tcp): the bytes in its receive queue
// that its owner has not read yet, or, for a listener (remotePort 0), the connections in its accept
// queue. Nothing when no such socket exists. Tests use it to hand over at the moment the other side
// has read, instead of sleeping and hoping.
inline std::optional<long> ReceiveQueue(int localPort, int remotePort) {
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line);  // heading
    auto portOf = [](const std::string& addr) { return std::stoi(addr.substr(addr.find(':') + 1), nullptr, 16); };
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        if (!(fields >> slot >> local >> remote >> state >> queues)) continue;
        if (local.rfind("0100007F:", 0) != 0 || portOf(local) != localPort || portOf(remote) != remotePort) continue;
        return std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
    }
    return std::nullopt;
}

// One accepted loopback connection driven synchronously by the test.
class Peer {
public:
    Peer() : acceptor_(io_, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)), socket_(io_) {}
    int port() const { return acceptor_.local_endpoint().port(); }
    void Accept() { acceptor_.accept(socket_); }
    void Write(const std::string& bytes) { asio::write(socket_, asio::buffer(bytes)); }
    // Waits until the other side has read everything written to it so far (bounded), so that the
    // next write reaches it in a receive of its own, however loaded the machine.
    bool WaitUntilRead(double seconds = 15) {
        int theirs = socket_.remote_endpoint().port();
        return WaitUntil([&] { return ReceiveQueue(theirs, port()) == 0L; }, seconds);
    }
    // Reads one line (without its line feed); empty on end of stream.
    std::string ReadLine() {
        std::error_code ec;
        size_t n = asio::read_until(socket_, buf_, '\n', ec);
        if (ec) return {};
        std::string line(asio::buffers_begin(buf_.data()), asio::buffers_begin(buf_.data()) + static_cast<long>(n) - 1);
        buf_.consume(n);
        return line;
    }
    std::string ReadExactly(size_t n) {
        std::string out(n, '\0');
        size_t have = std::min(n, buf_.size());
        asio::buffer_copy(asio::buffer(out.data(), have), buf_.data());
        buf_.consume(have);
        if (have < n) asio::read(socket_, asio::buffer(out.data() + have, n - have));
        return out;
    }
    // Reads `total` bytes (at most `seconds`), noting when each piece arrived.
    struct Piece {
        std::chrono::steady_clock::time_point at;
        size_t bytes;
    };
    std::vector<Piece> ReadTimed(size_t total, double seconds = 15) {
        socket_.non_blocking(true);
        std::vector<Piece> pieces;
        size_t got = 0;
        char tmp[4096];
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (got < total && std::chrono::steady_clock::now() < end) {
            std::error_code ec;
            size_t n = socket_.read_some(asio::buffer(tmp), ec);
            if (n > 0) {
                pieces.push_back({std::chrono::steady_clock::now(), n});
                got += n;
            } else if (ec && ec != asio::error::would_block) {
                break;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        socket_.non_blocking(false);
        return pieces;
    }
    // True when the other side closed (reads until end of stream, at most `seconds`).
    bool WaitClosed(double seconds = 10) {
        socket_.non_blocking(true);
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        char tmp[256];
        while (std::chrono::steady_clock::now() < end) {
            std::error_code ec;
            socket_.read_some(asio::buffer(tmp), ec);
            if (ec == asio::error::eof || ec == asio::error::connection_reset) return true;
            if (ec == asio::error::would_block) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void Close() {
        std::error_code ec;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
        socket_.close(ec);
    }

private:
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    asio::ip::tcp::socket socket_;
    asio::streambuf buf_;
};

// A port with nothing listening on it (bound, then released).
inline int ClosedPort() {
    asio::io_context io;
    asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return a.local_endpoint().port();
}

}  // namespace nettest
