// The game server: framed reads with a stall timer and an idle limit, bounded reply queues; each
// frame is echoed or answered by the connection's handler.
#include "tools/GameEchoServer.h"

#include "tools/ServerLoop.h"

#include <asio.hpp>
#include <atomic>
#include <deque>
#include <fmt/format.h>
#include <optional>
#include <vector>

namespace Net {

struct GameEchoServer::Impl {
    // Sessions still held by the io context are destroyed with it and touch what is declared
    // before it, so those members go first.
    GameEchoServerOptions options;
    std::atomic<size_t> clients{0};
    std::atomic<size_t> buffered{0};
    ServerLoop loop;
};

namespace {

class EchoSession : public ServerSession, public std::enable_shared_from_this<EchoSession> {
public:
    EchoSession(GameEchoServer::Impl* server, asio::ip::tcp::socket socket)
        : ServerSession(server->loop, std::move(socket)), server_(server), idle_(socket_.get_executor()) {
        if (server_->options.handlerFactory) handler_ = server_->options.handlerFactory();
        ++server_->clients;
    }
    ~EchoSession() {
        server_->buffered -= backlog_;
        --server_->clients;
    }

    void Start() {
        Log("connected");
        ReadHeader();
    }

private:
    // A dropped client's echoes stop counting at once, not when its last write has given up.
    void Drop(const std::string& why) {
        idle_.cancel();
        server_->buffered -= backlog_;
        backlog_ = 0;
        queue_.clear();
        ServerSession::Drop(why);
    }

    // Between frames a client may wait up to the idle limit; from the frame's first byte on,
    // header included, the whole frame must arrive within the stall time.
    void ReadHeader() {
        ArmIdle();
        socket_.async_read_some(asio::buffer(header_), [self = shared_from_this()](std::error_code ec, size_t n) {
            ++self->reads_;
            if (self->closed()) return;
            if (ec) {
                if (ec == asio::error::eof) {
                    self->Log("disconnected");
                    self->idle_.cancel();
                    self->Close();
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
            asio::async_read(
                self->socket_, asio::buffer(self->header_ + n, sizeof self->header_ - n),
                [self](std::error_code ec, size_t) {
                    if (self->closed()) return;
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
            if (self->closed()) return;
            if (ec) {
                self->Drop(ec == asio::error::eof ? "vanished inside a frame" : ec.message());
                return;
            }
            self->Answer();
            if (!self->closed()) self->ReadHeader();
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

    // Idle sockets would otherwise hold descriptors for ever; the read count plays the frame
    // number's part.
    void ArmIdle() {
        loop_.WaitUntil(idle_, loop_.Now() + std::chrono::seconds(server_->options.idleSeconds),
                        [self = shared_from_this(), reads = reads_] {
                            if (reads == self->reads_)
                                self->Drop(fmt::format("sent nothing for {0} s", self->server_->options.idleSeconds));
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
            Log(fmt::format("request failed: {0}", e.what()));
            return;
        }
        if (!reply) return;
        if (reply->size() > 0xffff) {
            Log(fmt::format("reply of {0} bytes does not fit a frame; not sent", reply->size()));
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
        const size_t total = server_->buffered += frame->size();
        if (backlog_ > server_->options.maxBacklog) {
            Drop("does not read its echoes");
            return;
        }
        // All clients together are bounded too: once the total is over, whoever holds more than an
        // equal share goes, so that many slow readers cannot fill the memory between them.
        const size_t share = server_->options.maxBuffered / std::max<size_t>(1, server_->clients.load());
        if (total > server_->options.maxBuffered && backlog_ > share) {
            Drop(fmt::format("holds {0} bytes of unread echoes, over its share of the server's {1}", backlog_,
                             server_->options.maxBuffered));
            return;
        }
        queue_.push_back(frame);
        if (queue_.size() == 1) WriteNext();
    }

    void WriteNext() {
        if (queue_.empty() || closed()) return;
        auto frame = queue_.front();
        asio::async_write(socket_, asio::buffer(*frame),
                          [self = shared_from_this(), frame](std::error_code ec, size_t) {
                              if (self->closed()) return;  // dropped meanwhile: its queue and count are gone already
                              if (ec) {
                                  self->Drop("write failed: " + ec.message());
                                  return;
                              }
                              self->backlog_ -= frame->size();
                              self->server_->buffered -= frame->size();
                              self->queue_.pop_front();
                              self->WriteNext();
                          });
    }

    GameEchoServer::Impl* server_;
    asio::steady_timer idle_;
    uint8_t header_[2] = {0, 0};
    std::vector<uint8_t> body_;
    GameFrameHandler handler_;
    std::deque<std::shared_ptr<std::vector<uint8_t>>> queue_;
    size_t backlog_ = 0;  // bytes queued here, also counted in the server's total
    uint64_t frame_ = 0;  // frames completed
    uint64_t reads_ = 0;  // header reads completed
};

}  // namespace

GameEchoServer::GameEchoServer(GameEchoServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
}

GameEchoServer::~GameEchoServer() { Stop(); }

int GameEchoServer::Start() {
    auto& o = impl_->options;
    if (o.idleSeconds < 1) throw std::invalid_argument("the idle limit must be at least 1 second");
    impl_->loop.log = log;
    impl_->loop.clock = o.clock;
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
size_t GameEchoServer::Buffered() const { return impl_->buffered.load(); }

}  // namespace Net
