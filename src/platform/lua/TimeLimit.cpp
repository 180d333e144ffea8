// The instruction-count hook that ends script code run past its deadline or after a stop request.
#include "platform/lua/TimeLimit.h"

namespace platform::lua {

TimeLimit::TimeLimit(State& state) : core_(state.core()) {
    core_->timeLimit = this;
    lua_sethook(core_->L, &TimeLimit::Hook, LUA_MASKCOUNT, kCheckEvery);
}

TimeLimit::~TimeLimit() {
    if (!core_->alive()) return;
    lua_sethook(core_->L, nullptr, 0, 0);
    core_->timeLimit = nullptr;
}

void TimeLimit::Arm(Clock::duration budget, const std::atomic<bool>* stop) {
    deadline_ = Clock::now() + budget;
    stop_ = stop;
    tripped_ = Tripped::No;
    armed_ = true;
    // A run that tripped before checks every instruction; back to the cheap rate.
    lua_sethook(core_->L, &TimeLimit::Hook, LUA_MASKCOUNT, kCheckEvery);
}

void TimeLimit::Disarm() { armed_ = false; }

void TimeLimit::Hook(lua_State* L, lua_Debug*) {
    StateCore* core = *static_cast<StateCore**>(lua_getextraspace(L));
    TimeLimit* self = core ? core->timeLimit : nullptr;
    if (!self || !self->armed_) return;
    if (self->tripped_ == Tripped::No) {
        if (self->stop_ && self->stop_->load(std::memory_order_relaxed))
            self->tripped_ = Tripped::Stop;
        else if (Clock::now() >= self->deadline_)
            self->tripped_ = Tripped::Time;
        else
            return;
        // From now on every instruction raises, so code that catches the error meets it again at once.
        lua_sethook(L, &TimeLimit::Hook, LUA_MASKCOUNT, 1);
    }
    luaL_error(L, self->tripped_ == Tripped::Stop ? "script stopped: the host is stopping"
                                                  : "script ran past its time budget");
}

}  // namespace platform::lua
