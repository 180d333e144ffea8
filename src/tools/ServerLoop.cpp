// The development servers' accept loop, log sink and common session part.
#include "tools/ServerLoop.h"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>

#include "util/StringUtils.h"

namespace Net {

void ServerLoop::Log(const std::string& line) const {
    const std::string safe = utils::HasControlBytes(line) ? utils::EscapeForPrinting(line) : line;
    if (log)
        log(safe);
    else
        std::fprintf(stderr, "%s\n", safe.c_str());
}

// bind must be a numeric address, since make_address does not resolve names. Failures throw.
// reuse_address lets a restarted server bind while old connections still linger, and reading back
// the local endpoint gives the real port when 0 was asked for.
int ServerLoop::Listen(const std::string& bind, int port) {
    asio::ip::tcp::endpoint ep(asio::ip::make_address(bind), static_cast<unsigned short>(port));
    acceptor_.open(ep.protocol());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(ep);
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    return port_;
}

// Call Listen first. The name and callback are set before any thread starts, so the threads read
// them without a lock. The work guard keeps run() from returning when nothing is pending, and a
// thread count below 1 still gives one thread.
void ServerLoop::Run(int threads, std::string name, Accepted onAccept) {
    name_ = std::move(name);
    onAccept_ = std::move(onAccept);
    work_.emplace(io_.get_executor());
    Accept();
    for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { io_.run(); });
}

// Only one accept is outstanding at a time, so the members it touches need no lock.
void ServerLoop::Accept() {
    // Each connection gets its own strand, so its handlers do not overlap although several threads
    // run the context.
    acceptor_.async_accept(asio::make_strand(io_), [this](std::error_code ec, asio::ip::tcp::socket s) {
        if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
        if (ec) {
            AcceptFailed(ec);
            return;
        }
        pause_ = std::chrono::milliseconds(0);
        try {
            // An exception that left this handler would pass through io_.run() and end the
            // process.
            onAccept_(std::move(s));
        } catch (const std::exception& e) {
            Log(name_ + ": session failed: " + e.what());
        }
        Accept();
    });
}

// Retrying at once would spin: without descriptors every accept fails until a connection ends.
void ServerLoop::AcceptFailed(const std::error_code& ec) {
    using namespace std::chrono;
    // Doubles from the floor: 10, 20, 40 and so on to 640, then 1000 ms. A successful accept sets
    // it back to 0.
    pause_ = std::clamp(pause_ * 2, milliseconds(10), milliseconds(1000));
    ++failuresUnlogged_;
    const auto now = steady_clock::now();
    if (now - lastFailureLog_ >= seconds(1)) {
        Log(fmt::format("{0}: accept failed: {1} ({2} times since the last report); accepting again in {3} ms", name_,
                        ec.message(), failuresUnlogged_, pause_.count()));
        failuresUnlogged_ = 0;
        lastFailureLog_ = now;
    }
    acceptPause_.expires_after(pause_);
    acceptPause_.async_wait([this](std::error_code waitEc) {
        if (waitEc || !acceptor_.is_open()) return;
        Accept();
    });
}

// Does nothing without running threads, so a second call, or the destructor after it, is harmless.
// It must not be called from a loop thread, which cannot join itself. Handlers still queued are
// not run.
void ServerLoop::Stop() {
    if (threads_.empty()) return;
    work_.reset();
    io_.stop();
    for (auto& t : threads_) t.join();
    threads_.clear();
    // No thread runs the context any more, so the acceptor is closed without a race.
    std::error_code ignored;
    acceptor_.close(ignored);
}

// The timer takes the socket's executor, so its handlers share the session's strand. A peer that
// is already gone has no remote endpoint and is shown as "?".
ServerSession::ServerSession(ServerLoop& loop, asio::ip::tcp::socket socket)
    : loop_(loop), socket_(std::move(socket)), timer_(socket_.get_executor()) {
    std::error_code ec;
    auto ep = socket_.remote_endpoint(ec);
    address_ = ec ? std::string("?") : ep.address().to_string();
    peer_ = ec ? std::string("?") : fmt::format("{0}:{1}", address_, ep.port());
}

void ServerSession::Log(const std::string& what) const { loop_.Log(loop_.name() + ": " + peer_ + " " + what); }

void ServerSession::Drop(const std::string& why) {
    if (closed_) return;
    Log("dropped: " + why);
    Close();
}

// Can be called again, since errors are ignored. Cancelled operations still run their handlers,
// with an error code, after closed_ is set.
void ServerSession::Close() {
    closed_ = true;
    std::error_code ignored;
    timer_.cancel();
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
}

// For "localhost:8080" the colon is at 9 and stoi uses 4 characters, which equals 14 - 9 - 1.
// "80x" fails that comparison, and an empty or huge number throws and gives false. host, and
// perhaps port, may have been overwritten even then.
bool SplitHostPort(const std::string& s, std::string& host, int& port) {
    auto colon = s.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = s.substr(0, colon);
    try {
        size_t used = 0;
        port = std::stoi(s.substr(colon + 1), &used);
        return used == s.size() - colon - 1 && port >= 0 && port <= 65535;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace Net
