#include "platform/fs/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform::fs {
namespace {

[[noreturn]] void Fail(const std::string& path, const char* what, const std::string& reason) {
    throw FileError(path + ": " + what + " (" + reason + ")");
}

}  // namespace

std::string ReadAll(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail(path, "cannot read", std::generic_category().message(errno));
    std::string text;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            Fail(path, "cannot read", std::generic_category().message(err));
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

void WriteAtomic(const std::string& path, std::string_view bytes, bool createFolders, unsigned mode) {
    namespace stdfs = std::filesystem;
    if (path.empty()) Fail(path, "cannot write", "empty path");
    if (createFolders) {
        stdfs::path dir = stdfs::path(path).parent_path();
        std::error_code ec;
        if (!dir.empty()) stdfs::create_directories(dir, ec);
        if (ec) Fail(path, "cannot write", "cannot create " + dir.string() + ": " + ec.message());
    }
    static std::atomic<unsigned> counter{0};
    std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) Fail(path, "cannot write", std::generic_category().message(errno));
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        Fail(path, "cannot write", std::generic_category().message(err));
    };
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        Fail(path, "cannot write", std::generic_category().message(err));
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        Fail(path, "cannot write", std::generic_category().message(err));
    }
}

}  // namespace platform::fs
