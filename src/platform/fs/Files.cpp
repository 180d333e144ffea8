#include "platform/fs/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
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
    return std::strerror(err);
}

uint64_t NameDigest(std::string_view name) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    return h;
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
        Fail(path, "cannot read", std::strerror(err));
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
            Fail(path, "cannot read", std::strerror(err));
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
    if (fd < 0) Fail(path, "cannot write", std::strerror(errno));
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        Fail(path, "cannot write", std::strerror(err));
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
        Fail(path, "cannot write", std::strerror(err));
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        Fail(path, "cannot write", std::strerror(err));
    }
}

std::string TempPathBeside(const std::string& target, std::string_view suffix) {
    namespace stdfs = std::filesystem;
    static std::atomic<unsigned> counter{0};
    const stdfs::path t(target);
    const std::string stem = fmt::format(".{0:016x}.{1}-", NameDigest(t.filename().string()), ::getpid());
    while (true) {
        stdfs::path temp = t.parent_path() / (stem + std::to_string(counter++) + std::string(suffix));
        std::error_code ec;  // a folder that cannot be read fails later, on the write
        if (!stdfs::exists(stdfs::symlink_status(temp, ec))) return temp.string();
    }
}

size_t RemoveStaleTempFiles(const std::string& folder, std::string_view suffix) {
    namespace stdfs = std::filesystem;
    size_t removed = 0;
    std::error_code ec;
    for (stdfs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // "." + 16 hex digits + "." + pid + "-" + counter + suffix
        if (name.size() < 20 + suffix.size() || name[0] != '.' || name[17] != '.' || !name.ends_with(suffix)) continue;
        if (name.find_first_not_of("0123456789abcdef", 1) != 17) continue;
        const std::string rest = name.substr(18, name.size() - 18 - suffix.size());
        const auto dash = rest.find('-');
        if (dash == std::string::npos || dash == 0 || dash > 9 || rest.find_first_not_of("0123456789-") != std::string::npos)
            continue;
        const long pid = std::stol(rest.substr(0, dash));
        // A process that still runs may be writing it; only one that is gone leaves it for ever.
        if (pid <= 0 || pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code removeEc;
        std::error_code typeEc;
        if (it->is_regular_file(typeEc) && stdfs::remove(it->path(), removeEc)) ++removed;
    }
    return removed;
}

}  // namespace platform::fs
