#include "tools/GameEchoServer.h"

#include "tools/ServerLoop.h"

#include <asio.hpp>
#include <atomic>
#include <cstdio>
#include <deque>
#include <fmt/format.h>
#include <optional>
#include <thread>
#include <vector>

namespace Net {

struct GameEchoServer::Impl {
    // Sessions still held by the io context are destroyed with it and touch what is declared
    // before it, so those members go first.
    GameEchoServerOptions options;
    std::atomic<size_t> clients{0};
    ServerLoop loop;
};

namespace {

class EchoSession : public std::enable_shared_from_this<EchoSession> {
public:
    EchoSession(GameEchoServer::Impl* server, asio::ip::tcp::socket socket)
        : server_(server), socket_(std::move(socket)), timer_(socket_.get_executor()) {
        std::error_code ec;
        auto ep = socket_.remote_endpoint(ec);
        peer_ = ec ? std::string("?") : fmt::format("{0}:{1}", ep.address().to_string(), ep.port());
        if (server_->options.handlerFactory) handler_ = server_->options.handlerFactory();
        ++server_->clients;
    }
    ~EchoSession() { --server_->clients; }

    void Start() {
        server_->loop.Log(fmt::format("game: {0} connected", peer_));
        ReadHeader();
    }

private:
    void Drop(const std::string& why) {
        if (closed_) return;
        closed_ = true;
        server_->loop.Log(fmt::format("game: {0} dropped: {1}", peer_, why));
        std::error_code ignored;
        timer_.cancel();
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    // An idle client may wait as long as it likes before a frame; from the frame's first byte on,
    // header included, the whole frame must arrive within the stall time.
    void ReadHeader() {
        socket_.async_read_some(asio::buffer(header_), [self = shared_from_this()](std::error_code ec, size_t n) {
            if (self->closed_) return;
            if (ec) {
                if (ec == asio::error::eof) {
                    self->closed_ = true;
                    self->server_->loop.Log(fmt::format("game: {0} disconnected", self->peer_));
                } else {
                    self->Drop(ec.message());
                }
                return;
            }
            self->ArmStall();
            if (n == sizeof self->header_) {
                self->ReadBody();
                return;
            }
            asio::async_read(self->socket_, asio::buffer(self->header_ + n, sizeof self->header_ - n),
                             [self](std::error_code ec, size_t) {
                                 if (self->closed_) return;
                                 if (ec) {
                                     self->Drop(ec == asio::error::eof ? "vanished inside a frame header" : ec.message());
                                     return;
                                 }
                                 self->ReadBody();
                             });
        });
    }

    void ReadBody() {
        size_t len = size_t(header_[0]) << 8 | header_[1];
        body_.assign(len, 0);
        asio::async_read(socket_, asio::buffer(body_), [self = shared_from_this()](std::error_code ec, size_t) {
            self->timer_.cancel();
            ++self->frame_;
            if (self->closed_) return;
            if (ec) {
                self->Drop(ec == asio::error::eof ? "vanished inside a frame" : ec.message());
                return;
            }
            self->Answer();
            self->ReadHeader();
        });
    }

    // A frame that never completes is garbage (a wrong protocol, or a stuck client). The frame
    // number keeps a timer that expired just as its frame completed from dropping the next one.
    void ArmStall() {
        timer_.expires_after(std::chrono::milliseconds(server_->options.stallTimeoutMs));
        timer_.async_wait([self = shared_from_this(), frame = frame_](std::error_code ec) {
            if (!ec && frame == self->frame_) self->Drop("frame not completed in time (garbage?)");
        });
    }

    // Echoes the frame, or sends what the handler answers.
    void Answer() {
        if (!handler_) {
            Send(header_, body_.data(), body_.size());
            return;
        }
        std::optional<std::string> reply;
        try {
            reply = handler_(std::string(body_.begin(), body_.end()));
        } catch (const std::exception& e) {
            server_->loop.Log(fmt::format("game: {0} request failed: {1}", peer_, e.what()));
            return;
        }
        if (!reply) return;
        if (reply->size() > 0xffff) {
            server_->loop.Log(fmt::format("game: {0} reply of {1} bytes does not fit a frame; not sent", peer_, reply->size()));
            return;
        }
        const uint8_t header[2] = {uint8_t(reply->size() >> 8), uint8_t(reply->size())};
        Send(header, reinterpret_cast<const uint8_t*>(reply->data()), reply->size());
    }

    void Send(const uint8_t header[2], const uint8_t* body, size_t size) {
        auto frame = std::make_shared<std::vector<uint8_t>>();
        frame->reserve(size + 2);
        frame->push_back(header[0]);
        frame->push_back(header[1]);
        frame->insert(frame->end(), body, body + size);
        backlog_ += frame->size();
        if (backlog_ > server_->options.maxBacklog) {
            Drop("does not read its echoes");
            return;
        }
        queue_.push_back(frame);
        if (queue_.size() == 1) WriteNext();
    }

    void WriteNext() {
        if (queue_.empty() || closed_) return;
        auto frame = queue_.front();
        asio::async_write(socket_, asio::buffer(*frame), [self = shared_from_this(), frame](std::error_code ec, size_t) {
            if (ec) {
                self->Drop("write failed: " + ec.message());
                return;
            }
            self->backlog_ -= frame->size();
            self->queue_.pop_front();
            self->WriteNext();
        });
    }

    GameEchoServer::Impl* server_;
    asio::ip::tcp::socket socket_;
    asio::steady_timer timer_;
    std::string peer_;
    uint8_t header_[2] = {0, 0};
    std::vector<uint8_t> body_;
    GameFrameHandler handler_;
    std::deque<std::shared_ptr<std::vector<uint8_t>>> queue_;
    size_t backlog_ = 0;
    uint64_t frame_ = 0;  // frames completed
    bool closed_ = false;
};

}  // namespace

GameEchoServer::GameEchoServer(GameEchoServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
}

GameEchoServer::~GameEchoServer() { Stop(); }

int GameEchoServer::Start() {
    auto& o = impl_->options;
    impl_->loop.log = log;
    int port = impl_->loop.Listen(o.bind, o.port);
    impl_->loop.Log(fmt::format("game: echo server listening on {0}:{1}", o.bind, port));
    impl_->loop.Run(o.threads, "game", [impl = impl_.get()](asio::ip::tcp::socket s) {
        std::error_code ignored;
        s.set_option(asio::ip::tcp::no_delay(true), ignored);
        std::make_shared<EchoSession>(impl, std::move(s))->Start();
    });
    return port;
}

void GameEchoServer::Stop() { impl_->loop.Stop(); }

int GameEchoServer::port() const { return impl_->loop.port(); }
size_t GameEchoServer::Clients() const { return impl_->clients.load(); }

}  // namespace Net
