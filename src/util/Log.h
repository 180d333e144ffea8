// The gated logging facade: four channels, each behind a switch that is off by default.
#pragma once

#include <atomic>
#include <string_view>

namespace GM {

class Log {
public:
    static inline std::atomic<bool> isLogInfo{false};
    static inline std::atomic<bool> isLogDebug{false};
    static inline std::atomic<bool> isLogError{false};
    static inline std::atomic<bool> isLogWarning{false};

    static void i(std::string_view message);
    static void d(std::string_view message);
    static void w(std::string_view message);
    static void e(std::string_view message);
};

}  // namespace GM
