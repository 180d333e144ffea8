// TCP/IPv4 sockets on Asio, completed on a small pool of process-wide threads.
#include "platform/net/TcpSocket.h"

#include <sys/socket.h>

#include <asio.hpp>
#include <stdexcept>
#include <thread>

namespace platform::net {
namespace {

constexpr int kCompletionThreads = 2;

// The completion threads live for the whole process; they are never joined, so nothing at exit can
// wait on a handler.
asio::io_context& Io() {
    // The work guard keeps run() from returning while no operation is pending; without it the
    // threads would end before the first socket did anything. Context and guard are heap objects
    // that are never deleted, because the detached threads may still use them during exit.
    static asio::io_context* io = [] {
        auto* ctx = new asio::io_context(kCompletionThreads);
        static auto* guard = new asio::executor_work_guard<asio::io_context::executor_type>(ctx->get_executor());
        (void)guard;
        for (int i = 0; i < kCompletionThreads; ++i) std::thread([ctx] { ctx->run(); }).detach();
        return ctx;
    }();
    return *io;
}

}  // namespace

struct TcpSocket::Impl {
    asio::ip::tcp::socket socket{Io()};
    std::shared_ptr<asio::ip::tcp::resolver> resolver;
};

TcpSocket::TcpSocket() : impl_(std::make_unique<Impl>()) {}
TcpSocket::~TcpSocket() = default;

// The constructor is private, which rules out make_shared, and shared_from_this needs a shared
// owner from the start.
std::shared_ptr<TcpSocket> TcpSocket::Create() { return std::shared_ptr<TcpSocket>(new TcpSocket()); }

void TcpSocket::AsyncConnect(const std::string& host, int port, ConnectHandler done) {
    if (port < 0 || port > 65535) throw std::invalid_argument("port out of range: " + std::to_string(port));
    auto self = shared_from_this();
    auto startConnect = [self, done](const asio::ip::tcp::endpoint& ep) {
        std::lock_guard lock(self->mutex_);
        if (self->closed_) {
            // Posted rather than called, since the mutex is held here and a handler that calls
            // Close would deadlock on it.
            asio::post(Io(), [done] { done(asio::error::operation_aborted); });
            return;
        }
        std::error_code ec;
        // Opening a socket that is already open fails, so a descriptor left from an earlier
        // attempt is closed first.
        if (self->impl_->socket.is_open()) self->impl_->socket.close(ec);
        self->impl_->socket.open(asio::ip::tcp::v4(), ec);
        if (ec) {
            asio::post(Io(), [done, ec] { done(ec); });
            return;
        }
        self->impl_->socket.async_connect(ep, [self, done](std::error_code ec) {
            {
                std::lock_guard lock(self->mutex_);
                // The connect can succeed just as Close runs; it is then reported as aborted and
                // connected_ stays false.
                if (!ec && self->closed_) ec = asio::error::operation_aborted;
                if (!ec) {
                    std::error_code ignored;
                    self->impl_->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
                    self->connected_ = true;
                }
            }
            // The lock is released by now, so the handler may start a receive or close the socket.
            done(ec);
        });
    };

    std::error_code parseError;
    auto address = asio::ip::make_address_v4(host, parseError);
    if (!parseError) {
        startConnect(asio::ip::tcp::endpoint(address, static_cast<unsigned short>(port)));
        return;
    }
    // Storing the resolver under the lock lets Close find and cancel it. A close that comes
    // earlier is caught by the closed_ check in startConnect.
    std::lock_guard lock(mutex_);
    impl_->resolver = std::make_shared<asio::ip::tcp::resolver>(Io());
    impl_->resolver->async_resolve(asio::ip::tcp::v4(), host, std::to_string(port),
                                   [self, done, startConnect, resolver = impl_->resolver](
                                       std::error_code ec, asio::ip::tcp::resolver::results_type results) {
                                       if (!ec && results.empty()) ec = asio::error::host_not_found;
                                       if (ec) {
                                           done(ec);
                                           return;
                                       }
                                       // Only the first resolved address is tried.
                                       startConnect(results.begin()->endpoint());
                                   });
}

size_t TcpSocket::Send(const uint8_t* data, size_t size, std::error_code& ec) {
    ec.clear();
    if (closed_) {
        ec = asio::error::not_connected;
        return 0;
    }
    // The mutex is not taken around the blocking call, because Close needs it to shut the socket
    // down and wake this thread.
    return impl_->socket.send(asio::buffer(data, size), 0, ec);
}

size_t TcpSocket::Receive(uint8_t* data, size_t size, std::error_code& ec) {
    ec.clear();
    if (closed_) {
        ec = asio::error::not_connected;
        return 0;
    }
    size_t n = impl_->socket.receive(asio::buffer(data, size), 0, ec);
    if (ec == asio::error::eof) ec.clear();  // 0 bytes: the peer closed
    return ec ? 0 : n;
}

void TcpSocket::AsyncReceive(std::shared_ptr<std::vector<uint8_t>> buffer, IoHandler done) {
    auto self = shared_from_this();
    std::lock_guard lock(mutex_);
    if (closed_) {
        asio::post(Io(), [done] { done(asio::error::operation_aborted, 0); });
        return;
    }
    // Reads at most buffer->size() bytes, so the vector must be sized, not just reserved,
    // beforehand.
    impl_->socket.async_receive(asio::buffer(*buffer),
                                [self, buffer, done](std::error_code ec, size_t n) { done(ec, n); });
}

void TcpSocket::AsyncSend(std::shared_ptr<std::vector<uint8_t>> data, IoHandler done) {
    auto self = shared_from_this();
    std::lock_guard lock(mutex_);
    if (closed_) {
        asio::post(Io(), [done] { done(asio::error::operation_aborted, 0); });
        return;
    }
    // Unlike Send, which may move only part of the data, this repeats until everything is written
    // or an error occurs. Start the next send after done has run, or the bytes of the two can
    // interleave.
    asio::async_write(impl_->socket, asio::buffer(*data),
                      [self, data, done](std::error_code ec, size_t n) { done(ec, n); });
}

void TcpSocket::Shutdown(std::error_code& ec) {
    ec.clear();
    std::lock_guard lock(mutex_);
    if (!impl_->socket.is_open()) {
        ec = asio::error::not_connected;
        return;
    }
    if (::shutdown(impl_->socket.native_handle(), SHUT_RDWR) != 0) ec = std::error_code(errno, std::system_category());
}

bool TcpSocket::CloseUnlessConnected() {
    {
        std::lock_guard lock(mutex_);
        if (connected_ && !closed_) return false;
    }
    // Close takes the same non-recursive mutex, so the lock above has to end first.
    Close();
    return true;
}

bool TcpSocket::Close() {
    std::lock_guard lock(mutex_);
    // The exchange lets only the first call do the work; later ones return false.
    if (closed_.exchange(true)) return false;
    bool wasConnected = connected_.exchange(false);
    if (impl_->resolver) impl_->resolver->cancel();
    if (impl_->socket.is_open()) {
        ::shutdown(impl_->socket.native_handle(), SHUT_RDWR);
        std::error_code ignored;
        impl_->socket.cancel(ignored);
    }
    return wasConnected;
}

}  // namespace platform::net
