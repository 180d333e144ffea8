// A download's file and digest behind the ring: every byte reaches both, in order, whatever the
// pieces; a file that cannot be written says so instead of blocking the receive path.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>

#include "TestSupport.h"
#include "platform/crypto/Digest.h"
#include "platform/http/FileSink.h"

using platform::http::FileSink;

namespace {

std::string RandomBytes(size_t n, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = char(rng());
    return s;
}

}  // namespace

TEST(FileSink, FileAndDigestHoldEveryByteInOrder) {
    struct Case {
        size_t size;
        size_t ring;
    };
    // Held whole and handled at the end; just past the first piece; many times the ring.
    const Case cases[] = {{0, 8 << 20}, {200, 8 << 20}, {(1 << 20) + 1, 1 << 20}, {(23 << 20) + 7, 1 << 20}};
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string body = RandomBytes(c.size, c.size);
        const std::string path = (dir / "out.bin").string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        FileSink::Result r;
        {
            FileSink sink(fd, c.ring);
            std::mt19937 pieces(7);
            for (size_t at = 0; at < body.size();) {
                const size_t n = std::min(body.size() - at, size_t(pieces() % (700 << 10)) + 1);
                ASSERT_TRUE(sink.Append(body.data() + at, n));
                at += n;
            }
            r = sink.Finish();
        }
        ::close(fd);
        EXPECT_EQ(r.writeErrno, 0);
        EXPECT_EQ(r.md5, platform::crypto::Md5Hex(body));
        EXPECT_TRUE(testsupport::ReadFile(dir / "out.bin") == body);
    }
}

TEST(FileSink, AFullDeviceFailsTheBodyWithItsReason) {
    for (size_t size : {size_t(100), size_t(40) << 20}) {
        SCOPED_TRACE(size);
        const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::string piece(256 << 10, 'x');
        FileSink sink(fd, 1 << 20);
        // Past the ring, Append must stop taking bytes rather than wait for a writer that gave up.
        bool refused = false;
        for (size_t at = 0; at < size && !refused; at += piece.size())
            refused = !sink.Append(piece.data(), std::min(piece.size(), size - at));
        const FileSink::Result r = sink.Finish();
        ::close(fd);
        EXPECT_EQ(r.writeErrno, ENOSPC);
        EXPECT_EQ(refused, size > (1u << 20));
    }
}
