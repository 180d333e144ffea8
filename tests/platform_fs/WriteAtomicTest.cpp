// Crash-safe replacement: a write that fails half way, or a process killed while writing, leaves the
// old content whole, and the target's name never shows a partial file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "platform/fs/Files.h"

namespace {
namespace stdfs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

std::string Pattern(char seed, size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + static_cast<char>(i % 251));
    return s;
}

size_t EntryCount(const stdfs::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : stdfs::directory_iterator(dir)) ++n;
    return n;
}

TEST(WriteAtomic, AWriteThatFailsHalfWayLeavesTheOldContentAndNoTemporaryFile) {
    TempDir dir;
    const auto target = dir / "res_version";
    const std::string old = Pattern('a', 1000);
    WriteFile(target, old);

    // A full disk, in a child: the file size limit makes every write past 64 KiB fail (EFBIG).
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int code = 0;
        try {
            platform::fs::WriteAtomic(target.string(), Pattern('x', 1 << 20));
            code = 2;  // reported success
        } catch (const platform::fs::FileError&) {
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a failed write must be reported";
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(EntryCount(dir.path()), 1u) << "the temporary file stayed behind";
}

TEST(WriteAtomic, AProcessKilledDuringALargeWriteNeverLeavesAPartialFileUnderTheTarget) {
    TempDir dir;
    const auto target = dir / "script_version";
    const size_t size = 32u << 20;
    const std::string old = Pattern('o', size), a = Pattern('a', size), b = Pattern('b', size);
    WriteFile(target, old);

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
        ::close(ready[0]);
        char go = 1;
        if (::write(ready[1], &go, 1) != 1) ::_exit(3);
        for (int i = 0;; ++i) platform::fs::WriteAtomic(target.string(), i % 2 ? b : a);
    }
    // Whatever ends the test, the writer ends with it.
    struct Reaper {
        pid_t pid;
        int status = 0;
        bool reaped = false;
        void Kill() {
            if (reaped) return;
            ::kill(pid, SIGKILL);
            reaped = ::waitpid(pid, &status, 0) == pid;
        }
        ~Reaper() { Kill(); }
    } writer{child};
    ::close(ready[1]);
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);

    // Watch the folder until a write is caught in the middle (a file in it of neither size 0 nor the
    // full size), then kill the writer there. Every read of the target meanwhile must be whole.
    bool caught = false;
    int reads = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!caught && std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        for (const auto& e : stdfs::directory_iterator(dir.path(), ec)) {
            auto n = stdfs::file_size(e.path(), ec);
            if (!ec && n > 0 && n < size) caught = true;
        }
        if (caught) break;
        if (++reads % 8 == 0) {
            std::string seen = ReadFile(target);
            ASSERT_TRUE(seen == old || seen == a || seen == b) << "the target held " << seen.size() << " bytes";
        }
    }
    writer.Kill();
    ASSERT_TRUE(writer.reaped);
    EXPECT_TRUE(WIFSIGNALED(writer.status));
    ASSERT_TRUE(caught) << "no write was seen in progress";
    std::string last = ReadFile(target);
    EXPECT_TRUE(last == old || last == a || last == b) << "the target holds " << last.size() << " bytes";
}

}  // namespace
