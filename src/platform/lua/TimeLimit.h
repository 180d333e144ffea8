// A bound on how long script code may run in one Lua environment, for hosts that run code on behalf
// of others (the development game server runs each peer's requests in an environment of its own).
#pragma once

#include <atomic>
#include <chrono>

#include "platform/lua/LuaState.h"

namespace platform::lua {

class TimeLimit {
public:
    using Clock = std::chrono::steady_clock;
    enum class Tripped { No, Time, Stop };

    // Installs an instruction-count hook on the environment's main thread; coroutines made after
    // inherit it. The limit must outlive every script call made while it is armed.
    explicit TimeLimit(State& state);
    ~TimeLimit();
    TimeLimit(const TimeLimit&) = delete;
    TimeLimit& operator=(const TimeLimit&) = delete;

    // From Arm to Disarm, script code running past `budget`, or once `*stop` is set, raises an error
    // at its next check and at every instruction after that, so a pcall in the script cannot swallow
    // it. (Time inside one library call, which runs no instructions, and in finalizers, which Lua
    // runs with hooks off, is not interrupted.)
    void Arm(Clock::duration budget, const std::atomic<bool>* stop = nullptr);
    void Disarm();
    // Why the last armed run was stopped, if it was.
    Tripped tripped() const { return tripped_; }

    // Instructions between two looks at the clock: small enough that a loop is caught within
    // microseconds of its deadline, large enough that the look costs nothing measurable.
    static constexpr int kCheckEvery = 1000;

private:
    static void Hook(lua_State* L, lua_Debug* ar);
    std::shared_ptr<StateCore> core_;
    bool armed_ = false;
    Tripped tripped_ = Tripped::No;
    Clock::time_point deadline_{};
    const std::atomic<bool>* stop_ = nullptr;
};

}  // namespace platform::lua
