// Static file server on cpp-httplib; files are streamed, not read into memory whole.
#include "tools/UpdateServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <fmt/format.h>
#include <stdexcept>
#include <vector>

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

struct OpenFile {
    int fd = -1;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

struct UpdateServer::Impl {
    httplib::Server server;
    std::string root;
    LogFn log;
};

UpdateServer::UpdateServer(std::string root, LogFn log) : impl_(std::make_unique<Impl>()) {
    impl_->root = std::move(root);
    impl_->log = log ? std::move(log) : LogFn([](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
    });
    auto* impl = impl_.get();
    impl->server.Get(R"(/(.*))", [impl](const httplib::Request& req, httplib::Response& res) {
        std::string rel = req.matches[1];
        if (!SafeRequestPath(rel)) {
            res.status = 404;
            return;
        }
        std::string full = impl->root + "/" + rel;
        auto file = std::make_shared<OpenFile>();
        file->fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (file->fd < 0 || ::fstat(file->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            res.status = 404;
            return;
        }
        res.set_content_provider(size_t(st.st_size), "application/octet-stream",
                                 [file](size_t offset, size_t length, httplib::DataSink& sink) {
                                     static thread_local std::vector<char> buf(1 << 20);
                                     size_t want = std::min(length, buf.size());
                                     ssize_t n = ::pread(file->fd, buf.data(), want, off_t(offset));
                                     if (n <= 0) return false;
                                     return sink.write(buf.data(), size_t(n));
                                 });
    });
    impl->server.set_logger([impl](const httplib::Request& req, const httplib::Response& res) {
        impl->log(fmt::format("{0} {1} {2} {3}", req.remote_addr, req.method, req.path, res.status));
    });
}

UpdateServer::~UpdateServer() { Stop(); }

int UpdateServer::Start(const std::string& host, int port) {
    if (port == 0) {
        port_ = impl_->server.bind_to_any_port(host);
    } else {
        port_ = impl_->server.bind_to_port(host, port) ? port : -1;
    }
    if (port_ <= 0) throw std::runtime_error(fmt::format("cannot listen on {0}:{1}", host, port));
    thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
    // Stop must find the loop running, or it would miss it and the join would wait for ever.
    for (int i = 0; i < 5000 && !impl_->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

void UpdateServer::Serve(const std::string& host, int port, const std::function<void(int)>& onListening) {
    if (port == 0) {
        port_ = impl_->server.bind_to_any_port(host);
    } else {
        port_ = impl_->server.bind_to_port(host, port) ? port : -1;
    }
    if (port_ <= 0) throw std::runtime_error(fmt::format("cannot listen on {0}:{1}", host, port));
    if (onListening) onListening(port_);
    impl_->server.listen_after_bind();
}

void UpdateServer::Stop() {
    impl_->server.stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace tools
