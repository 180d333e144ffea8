// Memory bounds for tests of hostile input: a regression that takes gigabytes fails the test instead
// of swapping the machine.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

// While it lives, the test program exits with status 3 and a line saying so once its resident memory
// grows more than `megabytes` above what it was when the ceiling was made (and the freed blocks
// AddressSanitizer holds back). A watch thread, since an address-space limit does not work under
// AddressSanitizer, which reserves terabytes.
class MemoryCeiling {
public:
    explicit MemoryCeiling(size_t megabytes);
    ~MemoryCeiling();
    MemoryCeiling(const MemoryCeiling&) = delete;
    MemoryCeiling& operator=(const MemoryCeiling&) = delete;

private:
    std::mutex m_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread watch_;
};

// Resident memory of this process, in bytes.
size_t ResidentBytes();

// A command-line prefix that runs the command after it under a memory limit of `megabytes`: the
// sanitizer's resident-size limit in sanitized builds, an address-space limit otherwise.
std::string MemoryLimitedCommand(size_t megabytes);

}  // namespace testsupport
