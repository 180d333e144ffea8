// The digest of a file, read sequentially through a small reused buffer.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/crypto/Digest.h"

namespace platform::crypto {

std::string Md5FileHex(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), path);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    Md5Stream md5;
    // Small enough to stay in the cache between the read and the digest.
    static thread_local std::vector<char> buffer(32 << 10);
    while (true) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            throw std::system_error(err, std::generic_category(), path);
        }
        md5.Update(buffer.data(), size_t(n));
    }
    ::close(fd);
    return ToHex(md5.Final());
}

}  // namespace platform::crypto
