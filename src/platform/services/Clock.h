// The wall clock of the phone's services, injectable so that timed behaviour is testable: the
// system clock, a fixed clock (tests, or LARKMOOR_NOW for scripted runs) and local-time helpers.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace platform::services {

using TimePoint = std::chrono::system_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;
};

class SystemClock : public Clock {
public:
    TimePoint Now() const override { return std::chrono::system_clock::now(); }
};

// Stands still until moved.
class FixedClock : public Clock {
public:
    explicit FixedClock(TimePoint now) : now_(now) {}
    TimePoint Now() const override { return now_; }
    void Set(TimePoint now) { now_ = now; }
    void Advance(std::chrono::seconds by) { now_ += by; }

private:
    TimePoint now_;
};

// LARKMOOR_NOW ("YYYY-MM-DD HH:MM:SS" local time, or "@" and Unix seconds) gives a fixed clock;
// otherwise the system clock. Throws std::invalid_argument on a malformed value.
std::shared_ptr<Clock> ClockFromEnvironment();

// "YYYY-MM-DD HH:MM:SS" (or with "T") as local time; throws std::invalid_argument.
TimePoint ParseLocalDateTime(const std::string& text);
// The local date and time as "YYYY-MM-DD HH:MM:SS".
std::string FormatLocalDateTime(TimePoint t);
// Seconds since local midnight.
int LocalSecondsOfDay(TimePoint t);
// Whole Unix seconds.
long long UnixSeconds(TimePoint t);

}  // namespace platform::services
