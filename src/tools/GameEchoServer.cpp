// The game server: framed reads with a stall timer and an idle limit, bounded reply queues, a cap on
// connections; each frame is echoed or answered by the connection's handler on a handler thread.
#include "tools/GameEchoServer.h"

#include "tools/ServerLoop.h"

#include <asio.hpp>
#include <asio/thread_pool.hpp>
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
    std::atomic<bool> stopping{false};
    // Connections refused for the cap; touched by the accept callback only (one at a time).
    std::chrono::steady_clock::time_point lastRefusalLog{};
    size_t refusalsUnlogged = 0;
    ServerLoop loop;
    // After the loop: handler jobs still queued hold sessions, whose sockets belong to its context.
    std::optional<asio::thread_pool> handlers;

    void Refuse(asio::ip::tcp::socket& s);
};

// Over the cap a connection is closed at once; a flood of them is reported once a second.
void GameEchoServer::Impl::Refuse(asio::ip::tcp::socket& s) {
    std::error_code ignored;
    s.close(ignored);
    ++refusalsUnlogged;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRefusalLog < std::chrono::seconds(1)) return;
    loop.Log(
        fmt::format("game: refused {0} connection(s): {1} served already, the most the server takes "
                    "(--max-connections)",
                    refusalsUnlogged, options.maxConnections));
    refusalsUnlogged = 0;
    lastRefusalLog = now;
}

namespace {

class EchoSession : public ServerSession, public std::enable_shared_from_this<EchoSession> {
public:
    EchoSession(GameEchoServer::Impl* server, asio::ip::tcp::socket socket)
        : ServerSession(server->loop, std::move(socket)), server_(server), idle_(socket_.get_executor()) {
        ++server_->clients;
    }
    ~EchoSession() {
        server_->buffered -= backlog_;
        --server_->clients;
        // Closing a handler frees its script's state and runs its finalizers: off the I/O threads
        // too, unless the server is stopping and no handler thread takes jobs any more.
        if (handler_ && !server_->stopping) asio::post(*server_->handlers, [h = std::move(handler_)] {});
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

    // Echoes the frame, or has the handler answer it on a handler thread; the next frame is read
    // once this one is answered.
    void Answer() {
        if (!server_->options.handlerFactory) {
            Send(header_, body_.data(), body_.size());
            if (!closed()) ReadHeader();
            return;
        }
        asio::post(*server_->handlers, [self = shared_from_this(), body = std::string(body_.begin(), body_.end())] {
            Outcome outcome = self->RunHandler(body);
            asio::post(self->socket_.get_executor(),
                       [self, outcome = std::move(outcome)]() mutable { self->Answered(std::move(outcome)); });
        });
    }

    struct Outcome {
        std::optional<std::string> reply;
        std::string failure;  // empty: answered
        bool drop = false;    // the connection cannot go on
    };

    // On a handler thread; the only place that touches handler_ while the session lives.
    Outcome RunHandler(const std::string& body) {
        Outcome out;
        try {
            if (!handler_) handler_ = server_->options.handlerFactory(server_->stopping);
        } catch (const std::exception& e) {
            out.failure = fmt::format("handler failed to start: {0}", e.what());
            out.drop = true;
            return out;
        }
        try {
            out.reply = handler_(body);
        } catch (const HandlerBudgetExceeded& e) {
            out.failure = e.what();
            out.drop = true;
        } catch (const std::exception& e) {
            out.failure = e.what();
        }
        return out;
    }

    void Answered(Outcome outcome) {
        if (closed()) return;
        if (outcome.drop) {
            Drop(outcome.failure);
            return;
        }
        if (!outcome.failure.empty()) {
            Log(fmt::format("request failed: {0}", outcome.failure));
        } else if (outcome.reply && outcome.reply->size() > 0xffff) {
            Log(fmt::format("reply of {0} bytes does not fit a frame; not sent", outcome.reply->size()));
        } else if (outcome.reply) {
            const std::string& r = *outcome.reply;
            const uint8_t header[2] = {uint8_t(r.size() >> 8), uint8_t(r.size())};
            Send(header, reinterpret_cast<const uint8_t*>(r.data()), r.size());
        }
        if (!closed()) ReadHeader();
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
    if (o.handlerFactory) impl_->handlers.emplace(static_cast<size_t>(std::max(1, o.handlerThreads)));
    impl_->loop.Run(o.threads, "game", [impl = impl_.get()](asio::ip::tcp::socket s) {
        if (impl->clients.load() >= impl->options.maxConnections) {
            impl->Refuse(s);
            return;
        }
        std::error_code ignored;
        s.set_option(asio::ip::tcp::no_delay(true), ignored);
        std::make_shared<EchoSession>(impl, std::move(s))->Start();
    });
    return port;
}

// A handler running now ends at its next instruction check (its budget watches `stopping`), so the
// joins below wait for no script.
void GameEchoServer::Stop() {
    impl_->stopping = true;
    impl_->loop.Stop();
    if (impl_->handlers) {
        impl_->handlers->stop();
        impl_->handlers->join();
    }
}

int GameEchoServer::port() const { return impl_->loop.port(); }
size_t GameEchoServer::Clients() const { return impl_->clients.load(); }
size_t GameEchoServer::Buffered() const { return impl_->buffered.load(); }

}  // namespace Net
