// Number lists and date-times parsed from script text.
#include "util/StringUtils.h"

#include <algorithm>
#include <chrono>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <locale>
#include <stdexcept>

namespace utils {
namespace {

// Parses number lists and date-times out of script text, converts date-times between calendar
// fields, ticks and a 64-bit serialized form, and escapes text for printing. List parsing cuts the
// text with Split and hands each piece to ParseInteger or ParseFloat, which throw on a bad piece.
// A date-time string is a decimal 64-bit integer: it passes through ParseInteger and then
// FromBinary, and ToBinary leads back. Local date-times depend on the machine's time zone, because
// both directions ask localtime_r for the offset.
constexpr uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;
constexpr uint64_t kKindUtc = 0x4000'0000'0000'0000ull;
constexpr uint64_t kKindLocal = 0x8000'0000'0000'0000ull;
// Equals 2^62, one more than kTicksMask. Adding it to a small negative tick count gives a value
// that fits the low 62 bits: -1 becomes 0x3FFF'FFFF'FFFF'FFFF.
constexpr int64_t kTicksCeiling = 0x4000'0000'0000'0000ll;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Whole-number text: surrounding whitespace and one leading sign allowed, nothing else.
template <class T>
T ParseInteger(std::string_view text, const char* what) {
    std::string_view s = Trim(text);
    std::string_view digits = s;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    // from_chars takes a minus sign itself, so once the plus is stripped "+-5" would pass as -5
    // without this test.
    if (digits.empty() || digits.front() == '+' || (digits.front() == '-' && s.front() == '+'))
        throw std::invalid_argument(std::string(what) + ": not a number: " + Quoted(text));
    T value{};
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Tested before the leftover check, so a too-long number with trailing letters is reported as
    // out of range.
    if (ec == std::errc::result_out_of_range)
        throw std::out_of_range(std::string(what) + ": number out of range: " + Quoted(text));
    // from_chars stops at the first character that does not fit: "12x" yields 12 with `end` at the
    // x, and only the comparison of `end` rejects it.
    if (ec != std::errc() || end != digits.data() + digits.size())
        throw std::invalid_argument(std::string(what) + ": not a number: " + Quoted(text));
    return value;
}

// Decimal text in the number format of the current locale (its decimal point).
float ParseFloat(std::string_view text) {
    std::string s(Trim(text));
    const char point = std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
    // With a decimal comma "1,5" becomes "1.5", which is the only form from_chars reads. A dot
    // already in the text is left alone, so "1.5" parses as well.
    if (point != '.')
        for (auto& c : s)
            if (c == point) c = '.';
    std::string_view v = s;
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty() || v.front() == '+' || (v.front() == '-' && s.front() == '+'))
        throw std::invalid_argument("Str2floatArr: not a number: " + Quoted(text));
    float value = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // from_chars leaves `value` untouched here and does not say which limit was passed, so the
    // text is read again as a double. 1e-50 fits a double, is below 1 and narrows to 0; 1e50 is
    // not below 1 and throws.
    if (ec == std::errc::result_out_of_range) {
        // Too small to represent rounds towards zero; too large is an error.
        double d = 0;
        auto [dend, dec] = std::from_chars(v.data(), v.data() + v.size(), d);
        if (dec == std::errc() && dend == v.data() + v.size() && std::fabs(d) < 1.0) return static_cast<float>(d);
        throw std::out_of_range("Str2floatArr: number out of range: " + Quoted(text));
    }
    if (ec != std::errc() || end != v.data() + v.size())
        throw std::invalid_argument("Str2floatArr: not a number: " + Quoted(text));
    return value;
}

// Calls `onPiece` for the text between separators, empty pieces included: "1,2," gives "1", "2"
// and "". An empty `str` gives one empty piece, which the number parsers reject. The pieces are
// views into `str`, so they must not outlive it.
template <class F>
void Split(std::string_view str, std::string_view separator, F&& onPiece) {
    auto isSep = [&](char c) { return separator.empty() ? IsSpace(c) : separator.find(c) != std::string_view::npos; };
    size_t start = 0;
    for (size_t i = 0; i <= str.size(); ++i) {
        // The end of the text closes the last piece. It is tested first because str[i] must not be
        // read there.
        if (i == str.size() || isSep(str[i])) {
            onPiece(str.substr(start, i - start));
            start = i + 1;
        }
    }
}

using Days = std::chrono::sys_days;
const Days kFirstDay = Days(std::chrono::year(1) / 1 / 1);

// Offset of local time from UTC, in seconds, at the given UTC instant.
int64_t LocalOffsetAtUtc(int64_t utcTicks) {
    int64_t secs = utcTicks / DateTime::kTicksPerSecond - DateTime::kUnixEpochTicks / DateTime::kTicksPerSecond;
    // Division truncates towards zero, so a negative count with a part-second is moved down to the
    // second that contains it: -1 tick belongs to second -1, not 0.
    if (utcTicks < 0 && utcTicks % DateTime::kTicksPerSecond != 0) --secs;
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm out{};
    // When the system cannot convert the instant, local time is treated as equal to UTC.
    if (!localtime_r(&t, &out)) return 0;
    return out.tm_gmtoff;
}

// Offset in seconds for a local wall-clock time: the offset in force at the instant it names.
int64_t LocalOffsetAtLocal(int64_t localTicks) {
    // The first lookup reads the local time as if it were UTC; the second uses the instant that
    // results. In a zone going from +1h to +2h at 01:00 UTC, local 01:30 first gives 7200, which
    // leads to 23:30 UTC the day before, where the offset is 3600.
    int64_t guess = LocalOffsetAtUtc(localTicks);
    return LocalOffsetAtUtc(localTicks - guess * DateTime::kTicksPerSecond);
}

// `ticks` is a public field that can hold any number, so ToCivil and ToBinary check it before use.
void CheckRange(int64_t ticks) {
    if (ticks < 0 || ticks > DateTime::kMaxTicks) throw std::out_of_range("date-time out of range");
}

}  // namespace

DateTime DateTime::FromCivil(const Civil& c, DateTimeKind kind) {
    using namespace std::chrono;
    year_month_day ymd{year(c.year), month(c.month), day(c.day)};
    // ok() refuses dates such as 30 February. The year needs its own limits because chrono accepts
    // years outside 1 to 9999.
    if (!ymd.ok() || c.year < 1 || c.year > 9999 || c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 ||
        c.second < 0 || c.second > 59 || c.subSecondTicks < 0 || c.subSecondTicks >= kTicksPerSecond)
        throw std::out_of_range("date-time fields out of range");
    int64_t days = (Days(ymd) - kFirstDay).count();
    // 0001-01-02 00:00:01 is day 1, so 86'401 seconds.
    int64_t secs = days * 86'400 + int64_t{c.hour} * 3'600 + int64_t{c.minute} * 60 + c.second;
    return {secs * kTicksPerSecond + c.subSecondTicks, kind};
}

DateTime::Civil DateTime::ToCivil() const {
    using namespace std::chrono;
    CheckRange(ticks);
    int64_t days = ticks / kTicksPerDay;
    int64_t rest = ticks % kTicksPerDay;
    year_month_day ymd{kFirstDay + std::chrono::days(days)};
    Civil c;
    c.year = static_cast<int>(ymd.year());
    c.month = static_cast<unsigned>(ymd.month());
    c.day = static_cast<unsigned>(ymd.day());
    int64_t secs = rest / kTicksPerSecond;
    c.hour = static_cast<int>(secs / 3'600);
    // For 3'725 seconds: hour 1, minute 62 % 60 = 2, second 5.
    c.minute = static_cast<int>(secs / 60 % 60);
    c.second = static_cast<int>(secs % 60);
    c.subSecondTicks = rest % kTicksPerSecond;
    return c;
}

DateTime DateTime::FromBinary(int64_t data) {
    const uint64_t bits = static_cast<uint64_t>(data);
    if (bits & kKindLocal) {
        // Stored as UTC ticks, wrapped into the positive range when the UTC time fell before year 1.
        int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
        // The last day's worth below the ceiling stands for negative ticks. It cannot be mistaken
        // for a real time, since kMaxTicks is far lower (about 3.16e18 against 4.61e18).
        if (ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
        // The clamped value serves only the offset lookup. The range is checked after the offset
        // is added, so a UTC time just outside it is accepted when the local time lies inside.
        int64_t utc = ticks < 0 ? 0 : (ticks > kMaxTicks ? kMaxTicks : ticks);
        ticks += LocalOffsetAtUtc(utc) * kTicksPerSecond;
        if (ticks < 0 || ticks > kMaxTicks) throw std::invalid_argument("invalid serialized date-time");
        return {ticks, DateTimeKind::Local};
    }
    int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
    if (ticks > kMaxTicks) throw std::invalid_argument("invalid serialized date-time");
    return {ticks, (bits & kKindUtc) ? DateTimeKind::Utc : DateTimeKind::Unspecified};
}

int64_t DateTime::ToBinary() const {
    CheckRange(ticks);
    switch (kind) {
        case DateTimeKind::Local: {
            int64_t stored = ticks - LocalOffsetAtLocal(ticks) * kTicksPerSecond;
            // At an offset of +1h, 0001-01-01 00:30 is -18'000'000'000 ticks in UTC. Adding the
            // ceiling keeps the top two bits free for the kind, and FromBinary subtracts it again.
            if (stored < 0) stored += kTicksCeiling;
            return static_cast<int64_t>(static_cast<uint64_t>(stored) | kKindLocal);
        }
        case DateTimeKind::Utc: return static_cast<int64_t>(static_cast<uint64_t>(ticks) | kKindUtc);
        case DateTimeKind::Unspecified: break;
    }
    return ticks;
}

std::vector<int32_t> StringUtils::Str2numArr(std::string_view str, std::string_view separator) {
    std::vector<int32_t> out;
    Split(str, separator, [&](std::string_view piece) { out.push_back(ParseInteger<int32_t>(piece, "Str2numArr")); });
    return out;
}

std::vector<float> StringUtils::Str2floatArr(std::string_view str, std::string_view separator) {
    std::vector<float> out;
    Split(str, separator, [&](std::string_view piece) { out.push_back(ParseFloat(piece)); });
    return out;
}

// The number is read as signed because a local date-time has the top bit set and is therefore
// written as a negative number.
DateTime StringUtils::ConvertStr2DateTime(std::string_view str) {
    return DateTime::FromBinary(ParseInteger<int64_t>(str, "ConvertStr2DateTime"));
}

std::string StringUtils::ConvertDateTime2String(const DateTime& date) { return std::to_string(date.ToBinary()); }

DateTime StringUtils::ConvertSecond2DateTime(std::string_view str) {
    int32_t seconds = ParseInteger<int32_t>(str, "ConvertSecond2DateTime");
    // Widened before multiplying, as the product exceeds 32 bits. Any 32-bit count stays inside
    // the date-time range; -1 gives 1969-12-31 23:59:59.
    return {DateTime::kUnixEpochTicks + int64_t{seconds} * DateTime::kTicksPerSecond, DateTimeKind::Unspecified};
}

}  // namespace utils
