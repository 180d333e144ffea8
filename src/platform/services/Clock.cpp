// The services' clocks and local date-time conversions.
#include "platform/services/Clock.h"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace platform::services {

// Converts between time points, local date-time text and Unix seconds, and picks the clock the
// services run on. ClockFromEnvironment passes date text through ParseLocalDateTime, and
// FormatLocalDateTime writes the same layout that the parser reads. The local conversions go
// through the C library, so their results depend on the process's time zone.
TimePoint ParseLocalDateTime(const std::string& text) {
    // Exactly "YYYY-MM-DD HH:MM:SS" (or with "T"): each field its digits, nothing around them.
    auto field = [&](size_t at, size_t width, int& out) {
        if (at + width > text.size()) return false;
        for (size_t i = at; i < at + width; ++i)
            if (text[i] < '0' || text[i] > '9') return false;
        return std::from_chars(text.data() + at, text.data() + at + width, out).ec == std::errc{};
    };
    std::tm tm{};
    // The length test comes first, so the fixed positions after it exist before they are indexed.
    bool ok = text.size() == 19 && text[4] == '-' && text[7] == '-' && (text[10] == ' ' || text[10] == 'T') &&
              text[13] == ':' && text[16] == ':' && field(0, 4, tm.tm_year) && field(5, 2, tm.tm_mon) &&
              field(8, 2, tm.tm_mday) && field(11, 2, tm.tm_hour) && field(14, 2, tm.tm_min) && field(17, 2, tm.tm_sec);
    if (!ok || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
        tm.tm_min > 59 || tm.tm_sec > 59)
        throw std::invalid_argument("not a local date and time (YYYY-MM-DD HH:MM:SS): '" + text + "'");
    // std::tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // A negative value makes mktime work out from the time zone's rules whether daylight saving
    // applies.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) throw std::invalid_argument("date out of range: '" + text + "'");
    return std::chrono::system_clock::from_time_t(t);
}

std::string FormatLocalDateTime(TimePoint t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

int LocalSecondsOfDay(TimePoint t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    // Taken from the wall-clock reading: 01:02:03 gives 3723, even on a day when the clocks
    // changed.
    return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

long long UnixSeconds(TimePoint t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

std::shared_ptr<Clock> ClockFromEnvironment() {
    const char* now = std::getenv("LARKMOOR_NOW");  // NOLINT(concurrency-mt-unsafe): set-up, main thread
    if (!now || !*now) return std::make_shared<SystemClock>();
    std::string text(now);
    if (text[0] == '@') {
        char* end = nullptr;
        long long secs = std::strtoll(text.c_str() + 1, &end, 10);
        // A lone "@" leaves end at the terminator, so only the size test catches it; "@12x" leaves
        // end at the x.
        if (text.size() < 2 || *end) throw std::invalid_argument("LARKMOOR_NOW: not Unix seconds: '" + text + "'");
        return std::make_shared<FixedClock>(TimePoint(std::chrono::seconds(secs)));
    }
    try {
        return std::make_shared<FixedClock>(ParseLocalDateTime(text));
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string("LARKMOOR_NOW: ") + e.what());
    }
}

}  // namespace platform::services
