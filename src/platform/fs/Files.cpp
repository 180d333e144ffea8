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
    // lstat looks at the link itself; stat would follow it and fail just as the open did.
    if (err == ENOENT && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::error_code ec;
        auto target = std::filesystem::read_symlink(path, ec);
        return fmt::format("a symbolic link to {0}, which does not exist", ec ? std::string("?") : target.string());
    }
    return std::generic_category().message(err);
}

}  // namespace

// Picks the largest unit that divides the count evenly, so nothing is rounded: 67108864 gives "64
// MiB", but 1536 stays "1536 bytes".
std::string DescribeSize(size_t bytes) {
    if (bytes >= (size_t(1) << 30) && bytes % (size_t(1) << 30) == 0) return fmt::format("{0} GiB", bytes >> 30);
    if (bytes >= (size_t(1) << 20) && bytes % (size_t(1) << 20) == 0) return fmt::format("{0} MiB", bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0) return fmt::format("{0} KiB", bytes >> 10);
    return fmt::format("{0} bytes", bytes);
}

void ReadAll(const std::string& path, std::string& out, size_t maxBytes) {
    out.clear();
    // Non-blocking, so that opening a FIFO does not wait for a writer; regular files ignore it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) Fail(path, "cannot read", OpenFailure(path, errno));
    auto fail = [&](const std::string& reason) {
        ::close(fd);
        out.clear();
        Fail(path, "cannot read", reason);
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail(std::generic_category().message(errno));
    if (!S_ISREG(st.st_mode)) fail(S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file");
    const std::string tooLong = "longer than the limit of " + DescribeSize(maxBytes);
    if (uint64_t(st.st_size) > maxBytes) fail(tooLong);
    // Straight into the caller's buffer, whose capacity may be kept from an earlier read: bundles are
    // large, and a copy through a small buffer shows in their load times.
    out.resize(size_t(st.st_size));
    size_t got = 0;
    for (;;) {
        // Past the stated size, a small probe: the file may grow while it is read.
        char probe[4096];
        const bool within = got < out.size();
        ssize_t n = within ? ::read(fd, out.data() + got, out.size() - got) : ::read(fd, probe, sizeof probe);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(std::generic_category().message(errno));
        }
        if (n == 0) break;
        if (within) {
            got += size_t(n);
            continue;
        }
        if (size_t(n) > maxBytes - got) fail(tooLong);
        out.append(probe, size_t(n));
        got += size_t(n);
    }
    ::close(fd);
    out.resize(got);  // it may have shrunk, too
}

std::string ReadAll(const std::string& path, size_t maxBytes) {
    std::string text;
    ReadAll(path, text, maxBytes);
    return text;
}

void WriteAtomic(const std::string& path, std::string_view bytes, bool createFolders, unsigned mode) {
    namespace stdfs = std::filesystem;
    if (path.empty()) Fail(path, "cannot write", "empty path");
    if (createFolders) {
        stdfs::path dir = stdfs::path(path).parent_path();
        std::error_code ec;
        // A bare file name has no parent part; ec then stays clear and the current folder is used.
        if (!dir.empty()) stdfs::create_directories(dir, ec);
        if (ec) Fail(path, "cannot write", "cannot create " + dir.string() + ": " + ec.message());
    }
    std::string tmp = TempPathBeside(path, ".tmp");
    // O_EXCL refuses a name that someone took after TempPathBeside looked.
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
        // write may take only part of the bytes, so the loop goes on from where it stopped.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // A delayed write error can surface here. The descriptor is not to be closed twice, so this
    // path does not use the fail lambda.
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        Fail(path, "cannot write", std::generic_category().message(err));
    }
    // Until this succeeds the target keeps its old content.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        Fail(path, "cannot write", std::generic_category().message(err));
    }
}

}  // namespace platform::fs
