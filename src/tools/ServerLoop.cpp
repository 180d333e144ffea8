#include "tools/ServerLoop.h"

#include <algorithm>
#include <cstdio>

namespace Net {

void ServerLoop::Log(const std::string& line) const {
    if (log)
        log(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

int ServerLoop::Listen(const std::string& bind, int port) {
    asio::ip::tcp::endpoint ep(asio::ip::make_address(bind), static_cast<unsigned short>(port));
    acceptor_.open(ep.protocol());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(ep);
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    return port_;
}

void ServerLoop::Run(int threads, std::string name, Accepted onAccept) {
    name_ = std::move(name);
    onAccept_ = std::move(onAccept);
    work_.emplace(io_.get_executor());
    Accept();
    for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { io_.run(); });
}

void ServerLoop::Accept() {
    acceptor_.async_accept(asio::make_strand(io_), [this](std::error_code ec, asio::ip::tcp::socket s) {
        if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
        if (!ec) {
            try {
                onAccept_(std::move(s));
            } catch (const std::exception& e) {
                Log(name_ + ": session failed: " + e.what());
            }
        } else {
            Log(name_ + ": accept failed: " + ec.message());
        }
        Accept();
    });
}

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

}  // namespace Net
