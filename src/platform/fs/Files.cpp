// Bounded whole-file reads and crash-safe file replacement.
#include "platform/fs/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <fmt/format.h>

namespace platform::fs {
namespace {

[[noreturn]] void Fail(const std::string& path, const char* what, const std::string& reason) {
    throw FileError(path + ": " + what + " (" + reason + ")");
}

// Why an open failed; a dangling link says where it points, since "no such file" alone misleads
// when the name is right there in the folder.
std::string OpenFailure(const std::string& path, int err) {
    struct stat st {};
    if (err == ENOENT && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::error_code ec;
        auto target = std::filesystem::read_symlink(path, ec);
        return fmt::format("a symbolic link to {0}, which does not exist", ec ? std::string("?") : target.string());
    }
    return std::generic_category().message(err);
}

}  // namespace

std::string DescribeSize(size_t bytes) {
    if (bytes >= (size_t(1) << 30) && bytes % (size_t(1) << 30) == 0) return fmt::format("{0} GiB", bytes >> 30);
    if (bytes >= (size_t(1) << 20) && bytes % (size_t(1) << 20) == 0) return fmt::format("{0} MiB", bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0) return fmt::format("{0} KiB", bytes >> 10);
    return fmt::format("{0} bytes", bytes);
}

std::string ReadAll(const std::string& path, size_t maxBytes) {
    // Non-blocking, so that opening a FIFO does not wait for a writer; regular files ignore it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) Fail(path, "cannot read", OpenFailure(path, errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        Fail(path, "cannot read", std::generic_category().message(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        Fail(path, "cannot read", S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file");
    }
    auto tooLong = [&] {
        ::close(fd);
        Fail(path, "cannot read", "longer than the limit of " + DescribeSize(maxBytes));
    };
    if (uint64_t(st.st_size) > maxBytes) tooLong();
    std::string text;
    text.reserve(size_t(st.st_size));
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
        // The file may grow while it is read.
        if (size_t(n) > maxBytes - text.size()) tooLong();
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
    std::string tmp = TempPathBeside(path, ".tmp");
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
