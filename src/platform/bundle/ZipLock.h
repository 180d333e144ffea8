// libzip converts entry times with the C library's time-zone functions while it writes archives;
// those are not safe to run from two threads at once, so every archive written holds this lock.
#pragma once

#include <mutex>

namespace platform::detail {

inline std::mutex& ZipTimeLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace platform::detail
