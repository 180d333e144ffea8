// Static file server on the servers' Asio loop, with Boost.Beast's HTTP/1.1 parser for requests.
// Every connection is asynchronous, so slow clients hold a socket each but never a thread; a
// request must arrive whole within a deadline, which also ends an idle kept-alive connection. Files are streamed in
// pieces, never read whole.
#include "tools/UpdateServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>

#include <array>
#include <asio.hpp>
#include <climits>
#include <cstdlib>
#include <fmt/format.h>
#include <optional>
#include <stdexcept>
#include <vector>

#include "tools/ServerLoop.h"
#include "util/StringUtils.h"

namespace http = boost::beast::http;

namespace tools {
namespace {

// Only plain relative paths below the root are served.
bool SafeRequestPath(const std::string& path) {
    if (path.empty()) return false;
    size_t start = 0;
    while (true) {
        size_t end = path.find('/', start);
        std::string seg = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        if (seg.find('\\') != std::string::npos || seg.find('\0') != std::string::npos) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a request target, percent-decoded; nothing when it is malformed.
std::optional<std::string> DecodedPath(std::string_view target) {
    target = target.substr(0, target.find_first_of("?#"));
    if (target.empty() || target[0] != '/') return std::nullopt;
    std::string out;
    for (size_t i = 0; i < target.size(); ++i) {
        if (target[i] != '%') {
            out += target[i];
            continue;
        }
        if (i + 2 >= target.size()) return std::nullopt;
        int hi = HexDigit(target[i + 1]), lo = HexDigit(target[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

struct ByteRange {
    uint64_t first = 0, last = 0;  // inclusive
};

// A "bytes=" range header with exactly one range; a list of ranges is not served as ranges (one
// request could otherwise ask for the same bytes many times over), so the whole file is sent.
// Returns false when the one range cannot be satisfied.
bool ParseRange(std::string_view header, uint64_t size, std::optional<ByteRange>& range) {
    range.reset();
    constexpr std::string_view kUnit = "bytes=";
    if (header.substr(0, kUnit.size()) != kUnit) return true;  // another unit: ignored
    std::string_view spec = header.substr(kUnit.size());
    if (spec.find(',') != std::string_view::npos) return true;
    auto dash = spec.find('-');
    if (dash == std::string_view::npos) return true;
    auto number = [](std::string_view s, uint64_t& v) {
        if (s.empty() || s.size() > 19) return false;
        v = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + uint64_t(c - '0');
        }
        return true;
    };
    std::string_view a = spec.substr(0, dash), b = spec.substr(dash + 1);
    uint64_t first = 0, last = 0;
    if (a.empty()) {  // the last N bytes
        if (!number(b, last) || last == 0 || size == 0) return false;
        range = ByteRange{size - std::min(last, size), size - 1};
        return true;
    }
    if (!number(a, first)) return true;
    if (b.empty())
        last = size == 0 ? 0 : size - 1;
    else if (!number(b, last) || last < first)
        return true;  // malformed: ignored
    if (first >= size) return false;
    range = ByteRange{first, std::min(last, size - 1)};
    return true;
}

struct OpenFile {
    int fd = -1;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

// The real path of an open file, so that the check below holds for exactly what is served.
std::string RealPathOf(int fd) {
    char buf[PATH_MAX + 1];
    ssize_t n = ::readlink(fmt::format("/proc/self/fd/{0}", fd).c_str(), buf, PATH_MAX);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

}  // namespace

struct UpdateServer::Impl {
    UpdateServerOptions options;
    Net::ServerLoop loop;  // last: the sessions it holds use the members above
};

namespace {

class HttpSession : public Net::ServerSession, public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(UpdateServer::Impl* server, asio::ip::tcp::socket socket)
        : ServerSession(server->loop, std::move(socket)), server_(server) {}

    void Start() { BeginRequest(); }

private:
    void BeginRequest() {
        parser_.emplace();
        parser_->header_limit(8 * 1024);
        parser_->body_limit(0);
        ++deadline_;
        timer_.expires_after(std::chrono::milliseconds(server_->options.requestDeadlineMs));
        timer_.async_wait([self = shared_from_this(), deadline = deadline_](std::error_code ec) {
            if (!ec && deadline == self->deadline_ && self->reading_) self->DeadlinePassed();
        });
        reading_ = true;
        Parse();
    }

    // A kept-alive connection that sends nothing more after its answers is idle, not failing: it is
    // closed with a line that says so. A request begun and not finished is dropped.
    void DeadlinePassed() {
        const int ms = server_->options.requestDeadlineMs;
        if (answered_ > 0 && pending_.empty() && !parser_->got_some()) {
            Log(fmt::format("closed: idle for {0} ms after its last answer", ms));
            Close();
            return;
        }
        Drop(fmt::format("request not complete within {0} ms", ms));
    }

    // Feeds what has arrived to the parser; reads more while it needs more.
    void Parse() {
        if (!pending_.empty()) {
            boost::beast::error_code ec;
            size_t used = parser_->put(boost::asio::const_buffer(pending_.data(), pending_.size()), ec);
            pending_.erase(0, used);
            if (ec && ec != http::error::need_more) {
                reading_ = false;
                Respond(400, "-", "-", false);
                return;
            }
            if (!ec && parser_->is_done()) {
                reading_ = false;
                Handle();
                return;
            }
            if (!ec && used > 0) {
                Parse();
                return;
            }
        }
        if (pending_.size() > size_t{16} * 1024) {  // cannot happen below the header limit; a guard all the same
            Drop("request too large");
            return;
        }
        socket_.async_read_some(asio::buffer(readBuf_), [self = shared_from_this()](std::error_code ec, size_t n) {
            if (self->closed()) return;
            if (ec) {
                // A client may close between requests; inside one it has given up.
                if (ec == asio::error::eof && self->pending_.empty() && !self->parser_->got_some())
                    self->Close();
                else
                    self->Drop(ec == asio::error::eof ? "closed inside a request" : ec.message());
                return;
            }
            self->pending_.append(self->readBuf_.data(), n);
            self->Parse();
        });
    }

    void Handle() {
        const auto& req = parser_->get();
        keepAlive_ = req.keep_alive();
        const std::string method(req.method_string());
        std::optional<std::string> path = DecodedPath(std::string_view(req.target().data(), req.target().size()));
        const std::string shownPath = path ? *path : std::string(req.target());
        if (req.method() != http::verb::get && req.method() != http::verb::head) {
            Respond(405, method, shownPath, keepAlive_, "Allow: GET, HEAD\r\n");
            return;
        }
        if (!path) {
            Respond(400, method, shownPath, false);
            return;
        }
        const std::string rel = path->substr(1);
        if (!SafeRequestPath(rel)) {
            Respond(404, method, shownPath, keepAlive_);
            return;
        }
        auto file = std::make_shared<OpenFile>();
        const std::string full = server_->options.root + "/" + rel;
        file->fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat st {};
        if (file->fd < 0 || ::fstat(file->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            Respond(404, method, shownPath, keepAlive_);
            return;
        }
        // A link inside the folder may lead out of it: only what really lies below the root is served.
        // The root is resolved each time, as it may be made or moved while the server runs.
        const std::string real = RealPathOf(file->fd), root = RealRoot();
        if (root.empty() || real.size() <= root.size() || real.compare(0, root.size(), root) != 0 ||
            (root != "/" && real[root.size()] != '/')) {
            Respond(404, method, shownPath, keepAlive_);
            return;
        }
        const uint64_t size = uint64_t(st.st_size);
        std::optional<ByteRange> range;
        auto rangeField = req.find(http::field::range);
        if (rangeField != req.end() &&
            !ParseRange(std::string_view(rangeField->value().data(), rangeField->value().size()), size, range)) {
            Respond(416, method, shownPath, keepAlive_, fmt::format("Content-Range: bytes */{0}\r\n", size));
            return;
        }
        file_ = file;
        offset_ = range ? range->first : 0;
        remaining_ = range ? range->last - range->first + 1 : size;
        std::string extra = "Accept-Ranges: bytes\r\n";
        if (range) extra += fmt::format("Content-Range: bytes {0}-{1}/{2}\r\n", range->first, range->last, size);
        const bool head = req.method() == http::verb::head;
        if (head) remaining_ = 0;
        Respond(range ? 206 : 200, method, shownPath, keepAlive_, extra, range ? range->last - range->first + 1 : size);
    }

    std::string RealRoot() const {
        char* real = ::realpath(server_->options.root.c_str(), nullptr);
        if (!real) return {};
        std::string out = real;
        std::free(real);
        return out;
    }

    static const char* Reason(int status) {
        switch (status) {
            case 200: return "OK";
            case 206: return "Partial Content";
            case 400: return "Bad Request";
            case 404: return "Not Found";
            case 405: return "Method Not Allowed";
            case 416: return "Range Not Satisfiable";
            default: return "Error";
        }
    }

    // Writes the status line and headers, then the body (from file_, remaining_ bytes), and logs
    // the request once. A body of `length` bytes is announced.
    void Respond(int status, const std::string& method, const std::string& path, bool keepAlive,
                 const std::string& extra = {}, uint64_t length = 0) {
        loop_.Log(fmt::format("{0} {1} {2} {3}", address_, utils::EscapeForLog(method, 16),
                              utils::EscapeForLog(path, 512), status));
        if (status >= 300) {
            file_.reset();
            remaining_ = 0;
        }
        keepAlive_ = keepAlive;
        head_ = fmt::format("HTTP/1.1 {0} {1}\r\nContent-Length: {2}\r\n{3}{4}Connection: {5}\r\n\r\n", status,
                            Reason(status), length, status < 300 ? "Content-Type: application/octet-stream\r\n" : "",
                            extra, keepAlive ? "keep-alive" : "close");
        Write(asio::buffer(head_));
    }

    void Write(asio::const_buffer data) {
        ++writes_;
        timer_.expires_after(std::chrono::milliseconds(server_->options.writeStallMs));
        timer_.async_wait([self = shared_from_this(), write = writes_](std::error_code ec) {
            if (!ec && write == self->writes_ && !self->closed()) self->Drop("takes nothing of its answer");
        });
        asio::async_write(socket_, data, [self = shared_from_this()](std::error_code ec, size_t) {
            ++self->writes_;
            if (self->closed()) return;
            if (ec) {
                self->Drop("write failed: " + ec.message());
                return;
            }
            self->NextPiece();
        });
    }

    void NextPiece() {
        if (remaining_ > 0 && file_) {
            if (body_.empty()) body_.resize(size_t{64} * 1024);
            const size_t want = size_t(std::min<uint64_t>(remaining_, body_.size()));
            ssize_t n = ::pread(file_->fd, body_.data(), want, off_t(offset_));
            if (n <= 0) {
                Drop("the file shrank while it was sent");
                return;
            }
            offset_ += uint64_t(n);
            remaining_ -= uint64_t(n);
            Write(asio::buffer(body_.data(), size_t(n)));
            return;
        }
        file_.reset();
        timer_.cancel();
        ++answered_;
        if (!keepAlive_) {
            std::error_code ignored;
            socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
            Close();
            return;
        }
        BeginRequest();
    }

    UpdateServer::Impl* server_;
    std::optional<http::request_parser<http::empty_body>> parser_;
    std::array<char, 4096> readBuf_{};
    std::string pending_;  // arrived, not yet taken by the parser
    std::string head_;
    std::vector<char> body_;
    std::shared_ptr<OpenFile> file_;
    uint64_t offset_ = 0, remaining_ = 0;
    uint64_t deadline_ = 0, writes_ = 0;  // tell a timer that outlived its purpose from a current one
    uint64_t answered_ = 0;               // answers sent whole on this connection
    bool reading_ = false;
    bool keepAlive_ = false;
};

}  // namespace

UpdateServer::UpdateServer(std::string root, LogFn log)
    : UpdateServer(UpdateServerOptions{std::move(root)}, std::move(log)) {}

UpdateServer::UpdateServer(UpdateServerOptions options, LogFn log) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->loop.log = std::move(log);
}

UpdateServer::~UpdateServer() { Stop(); }

int UpdateServer::Start(const std::string& host, int port) {
    impl_->options.bind = host;
    impl_->options.port = port;
    return Start();
}

int UpdateServer::Start() {
    auto& o = impl_->options;
    try {
        impl_->loop.Listen(o.bind, o.port);
    } catch (const std::exception& e) {
        throw std::runtime_error(fmt::format("cannot listen on {0}:{1}: {2}", o.bind, o.port, e.what()));
    }
    impl_->loop.Run(o.threads, "update", [impl = impl_.get()](asio::ip::tcp::socket s) {
        std::error_code ignored;
        s.set_option(asio::ip::tcp::no_delay(true), ignored);
        std::make_shared<HttpSession>(impl, std::move(s))->Start();
    });
    return impl_->loop.port();
}

void UpdateServer::Stop() { impl_->loop.Stop(); }

int UpdateServer::port() const { return impl_->loop.port(); }

}  // namespace tools
