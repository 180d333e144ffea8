// A counted reference to a Lua value held by the host. Releasing it never touches the Lua state
// directly: the registry slot is freed by the state's next tick, so wrappers may die on any thread.
#pragma once

#include <lua.hpp>

#include <memory>
#include <utility>

#include "platform/lua/LuaState.h"

namespace platform::lua {

class LuaRef {
public:
    LuaRef() = default;
    // Takes the value at `index` (the stack is unchanged).
    LuaRef(const std::shared_ptr<StateCore>& core, lua_State* L, int index);
    static LuaRef FromTop(const std::shared_ptr<StateCore>& core, lua_State* L);  // pops it

    bool valid() const { return ref_ && ref_->id != LUA_NOREF && ref_->id != LUA_REFNIL; }
    bool stateAlive() const;
    // Pushes the value (nil when the reference is empty or the state is gone). Main thread only.
    void Push(lua_State* L) const;
    lua_State* state() const;
    // The registry slot, for callers that know the state is alive (the host's own hooks).
    int id() const { return ref_ ? ref_->id : LUA_NOREF; }

private:
    struct Slot {
        std::weak_ptr<StateCore> core;
        int id = LUA_NOREF;
        ~Slot();
    };
    std::shared_ptr<Slot> ref_;
};

// A script function (or a callable value) held by the host, or nothing: a member of this type takes
// nothing else, so a wrong assignment fails where it is made rather than at the first call.
class FunctionRef : public LuaRef {
public:
    FunctionRef() = default;
    FunctionRef(LuaRef ref) : LuaRef(std::move(ref)) {}
};

}  // namespace platform::lua
