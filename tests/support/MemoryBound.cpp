// The resident-memory watch of hostile-input tests and the memory-limited command prefix.
#include "MemoryBound.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace testsupport {

size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

MemoryCeiling::MemoryCeiling(size_t megabytes) {
    size_t limit = ResidentBytes() + (megabytes << 20);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed blocks back (its quarantine, 256 MB by default) before reusing them.
    limit += size_t{256} << 20;
#endif
    watch_ = std::thread([this, limit, megabytes] {
        std::unique_lock lock(m_);
        while (!wake_.wait_for(lock, std::chrono::milliseconds(5), [this] { return done_; })) {
            if (ResidentBytes() <= limit) continue;
            std::fprintf(stderr, "the test took more than %zu MB over its start: stopped\n", megabytes);
            std::fflush(stderr);
            std::_Exit(3);
        }
    });
}

MemoryCeiling::~MemoryCeiling() {
    {
        std::lock_guard lock(m_);
        done_ = true;
    }
    wake_.notify_one();
    watch_.join();
}

std::string MemoryLimitedCommand(size_t megabytes) {
    // Sanitizers reserve terabytes of address space: they watch the resident size themselves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#if defined(__SANITIZE_ADDRESS__)
    const char* name = "ASAN_OPTIONS";
#else
    const char* name = "TSAN_OPTIONS";
#endif
    const char* old = std::getenv(name);
    return std::string("env ") + name + "='" + (old && *old ? std::string(old) + ":" : "") +
           "hard_rss_limit_mb=" + std::to_string(megabytes) + "' ";
#else
    return "prlimit --as=" + std::to_string(megabytes << 20) + " ";
#endif
}

}  // namespace testsupport
