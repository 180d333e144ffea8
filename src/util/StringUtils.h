// Parsing of number lists and date-times for the scripts; texts made safe to print.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/LogText.h"

namespace utils {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

// A date-time as 100-nanosecond ticks since 0001-01-01 00:00:00, with its kind. Its 64-bit serialized
// form holds the ticks in the low 62 bits and the kind in the top two; local date-times are stored as
// their UTC ticks and turned back into local time when read.
struct DateTime {
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;      // 9999-12-31 23:59:59.9999999
    static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 00:00:00

    int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;

    bool operator==(const DateTime&) const = default;

    struct Civil {
        int year = 1;
        unsigned month = 1, day = 1;
        int hour = 0, minute = 0, second = 0;
        int64_t subSecondTicks = 0;
        bool operator==(const Civil&) const = default;
    };
    // Calendar fields to a date-time and back (proleptic Gregorian calendar, no time zone applied).
    static DateTime FromCivil(const Civil& c, DateTimeKind kind = DateTimeKind::Unspecified);
    Civil ToCivil() const;

    // The 64-bit serialized form and its inverse; fail on data outside the date-time range.
    static DateTime FromBinary(int64_t data);
    int64_t ToBinary() const;
};

class StringUtils {
public:
    StringUtils() = delete;

    // Splits at every character of `separator` (whitespace when it is empty), keeping empty pieces,
    // and parses each piece; an empty or malformed piece is an error.
    static std::vector<int32_t> Str2numArr(std::string_view str, std::string_view separator);
    static std::vector<float> Str2floatArr(std::string_view str, std::string_view separator);

    static DateTime ConvertStr2DateTime(std::string_view str);
    static std::string ConvertDateTime2String(const DateTime& date);
    // 1970-01-01 00:00:00 (no time zone) plus a 32-bit count of seconds.
    static DateTime ConvertSecond2DateTime(std::string_view str);
};

// Outside text in a log line or a message (platform/engine/LogText.h).
using platform::EscapeForLog;
using platform::EscapeForPrinting;
using platform::HasControlBytes;

}  // namespace utils
