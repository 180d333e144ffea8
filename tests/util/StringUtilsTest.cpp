// String helpers: number lists, civil dates and serialised date forms.
#include "util/StringUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

using utils::DateTime;
using utils::DateTimeKind;
using utils::StringUtils;

namespace {

TEST(StringUtilsNumbers, Str2numArr) {
    struct Case {
        // Each character of sep is a separator of its own, as ",;" splitting "1,2;3" shows. Spaces
        // around a number are skipped, but "1 2" as one piece is an error.
        std::string str, sep;
        std::optional<std::vector<int32_t>> expected;  // nothing: an error
    } cases[] = {
        {"1,2,3", ",", std::vector<int32_t>{1, 2, 3}},
        {"1,2;3", ",;", std::vector<int32_t>{1, 2, 3}},
        {" -4 , +5 ", ",", std::vector<int32_t>{-4, 5}},
        {"1 2\t3", "", std::vector<int32_t>{1, 2, 3}},  // no separator: whitespace
        {"2147483647|-2147483648", "|", std::vector<int32_t>{2147483647, -2147483648}},
        {"7", ",", std::vector<int32_t>{7}},
        {"1,,2", ",", std::nullopt},  // empty piece
        {"1,2,", ",", std::nullopt},
        {"", ",", std::nullopt},
        {"1,a", ",", std::nullopt},
        {"1.5", ",", std::nullopt},
        {"+-1", ",", std::nullopt},
        {"-", ",", std::nullopt},
        {"2147483648", ",", std::nullopt},
        {"1 2", ",", std::nullopt},
    };
    // One bad piece fails the whole list, and a trailing separator counts as an empty last piece.
    for (auto& c : cases) {
        SCOPED_TRACE("\"" + c.str + "\" split at \"" + c.sep + "\"");
        if (c.expected)
            EXPECT_EQ(StringUtils::Str2numArr(c.str, c.sep), *c.expected);
        else
            EXPECT_ANY_THROW(StringUtils::Str2numArr(c.str, c.sep));
    }
}

TEST(StringUtilsNumbers, Str2floatArr) {
    struct Case {
        // Range errors are treated differently at the two ends: 1e-50 becomes 0, while 1e39 is
        // past the largest float, about 3.4e38, and throws.
        std::string str, sep;
        std::optional<std::vector<float>> expected;
    } cases[] = {
        {"1.5,2,-0.25", ",", std::vector<float>{1.5f, 2.0f, -0.25f}},
        {" 1e3 ;+.5", ";", std::vector<float>{1000.0f, 0.5f}},
        {"1e-50", ",", std::vector<float>{0.0f}},  // below the smallest float
        {"0.1", ",", std::vector<float>{0.1f}},
        {"1,,2", ",", std::nullopt},
        {"abc", ",", std::nullopt},
        {"1.5.2", ",", std::nullopt},
        {"1e39", ",", std::nullopt},  // past the float range
        {"", ",", std::nullopt},
    };
    for (auto& c : cases) {
        SCOPED_TRACE("\"" + c.str + "\"");
        // The comparison is exact, so "0.1" must give the very float that 0.1f names.
        if (c.expected)
            EXPECT_EQ(StringUtils::Str2floatArr(c.str, c.sep), *c.expected);
        else
            EXPECT_ANY_THROW(StringUtils::Str2floatArr(c.str, c.sep));
    }
}

TEST(StringUtilsDates, CivilFieldsRoundTrip) {
    struct Case {
        DateTime::Civil civil;
        // A second has 10,000,000 ticks. For the 2000-02-29 row, 730,178 days and 45,015 seconds
        // make 63,087,424,215 seconds, and the 5 extra ticks end the number.
        int64_t ticks;
    } cases[] = {
        {{1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 1, 0, 0, 0, 0}, DateTime::kUnixEpochTicks},
        {{9999, 12, 31, 23, 59, 59, 9'999'999}, DateTime::kMaxTicks},
        {{2000, 2, 29, 12, 30, 15, 5}, 630'874'242'150'000'005},
    };
    for (auto& c : cases) {
        EXPECT_EQ(DateTime::FromCivil(c.civil).ticks, c.ticks);
        EXPECT_EQ(DateTime{c.ticks}.ToCivil(), c.civil);
    }
    // 2001 is no leap year, and year 0 lies before the first valid date. Both throw and are not
    // shifted to a neighbouring date.
    EXPECT_ANY_THROW(DateTime::FromCivil({2001, 2, 29}));
    EXPECT_ANY_THROW(DateTime::FromCivil({0, 1, 1}));
}

TEST(StringUtilsDates, ConvertSecond2DateTime) {
    struct Case {
        // Seconds since 1970 as a 32-bit signed number: 86401 is one day and one second, negative
        // values go back before 1970, and 2147483647 is the last one accepted.
        std::string text;
        DateTime::Civil expected;
    } cases[] = {
        {"0", {1970, 1, 1, 0, 0, 0}},
        {"86401", {1970, 1, 2, 0, 0, 1}},
        {"-1", {1969, 12, 31, 23, 59, 59}},
        {"2147483647", {2038, 1, 19, 3, 14, 7}},
    };
    for (auto& c : cases) {
        DateTime d = StringUtils::ConvertSecond2DateTime(c.text);
        EXPECT_EQ(d.ToCivil(), c.expected) << c.text;
        // The result carries no zone, although the count starts at the Unix epoch.
        EXPECT_EQ(d.kind, DateTimeKind::Unspecified);
    }
    for (const char* bad : {"", "abc", "1.5", "2147483648", "12x"})
        EXPECT_ANY_THROW(StringUtils::ConvertSecond2DateTime(bad)) << bad;
}

// Sets the process time zone for one test and puts the old one back.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* tz) {
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        // Makes the C library read TZ again. The zone belongs to the whole process, so no other
        // thread should convert times meanwhile.
        tzset();
    }
    ~ZoneGuard() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set, so the destructor can tell unset from set to an empty string.
    std::optional<std::string> old_;
};

TEST(StringUtilsDates, SerializedFormByKind) {
    ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");  // UTC+1, UTC+2 in summer
    const int64_t hour = 3600 * DateTime::kTicksPerSecond;
    const int64_t winter = DateTime::FromCivil({2020, 1, 15, 12, 0, 0}).ticks;
    const int64_t summer = DateTime::FromCivil({2020, 7, 1, 12, 0, 0}).ticks;
    // Bit 63 marks a local date. It is also the sign bit, so local dates are written as negative
    // numbers.
    const auto localBit = static_cast<int64_t>(0x8000'0000'0000'0000ull);
    // The low 62 bits hold ticks and the two top bits the kind. Local noon is stored as 11:00 UTC
    // in winter and 10:00 in summer. A UTC value below zero wraps within the 62 bits, so minus one
    // hour becomes 2^62 - hour.
    struct Case {
        DateTime date;
        int64_t binary;
    } cases[] = {
        {{winter, DateTimeKind::Unspecified}, winter},
        {{winter, DateTimeKind::Utc}, winter | (int64_t{1} << 62)},
        {{winter, DateTimeKind::Local}, (winter - hour) | localBit},         // stored as UTC
        {{summer, DateTimeKind::Local}, (summer - 2 * hour) | localBit},     // daylight saving time
        {{0, DateTimeKind::Local}, ((int64_t{1} << 62) - hour) | localBit},  // UTC falls before year 1
    };
    for (auto& c : cases) {
        std::string text = StringUtils::ConvertDateTime2String(c.date);
        EXPECT_EQ(text, std::to_string(c.binary));
        // Reading back must undo both the shift to UTC and the wrap, so local tick 0 returns as 0.
        EXPECT_EQ(StringUtils::ConvertStr2DateTime(text), c.date) << text;
    }
}

TEST(StringUtilsDates, BadSerializedForms) {
    // The failures differ: no digits, trailing text, a number past 64 bits, and a number that fits
    // but whose ticks lie beyond the last valid date.
    for (const std::string& bad :
         std::vector<std::string>{"", "abc", "12.5", "99999999999999999999", std::to_string(DateTime::kMaxTicks + 1)})
        EXPECT_ANY_THROW(StringUtils::ConvertStr2DateTime(bad)) << bad;
    EXPECT_ANY_THROW(StringUtils::ConvertDateTime2String({-1}));
}

}  // namespace
