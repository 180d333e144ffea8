// sproto.core decode of arbitrary bytes against a fixed schema: it fails with a Lua error or gives a
// table that encodes and decodes again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "SprotoFuzzSchema.h"
#include "platform/lua/LuaState.h"

namespace {

lua_State* Setup() {
    static platform::lua::State state;
    lua_State* L = state.L();
    std::string bin = SprotoFuzzSchema();
    lua_pushlstring(L, bin.data(), bin.size());
    lua_setglobal(L, "BIN");
    luaL_dostring(L, R"(
        local core = require "sproto.core"
        local st = core.querytype(core.newproto(BIN), "Msg")
        function check(data)
            local ok, t, used = pcall(core.decode, st, data)
            if not ok then return true end
            if used > #data then return false end
            local again = core.encode(st, t)
            local t2, used2 = core.decode(st, again)
            return used2 == #again and #core.encode(st, t2) == #again
        end
    )");
    return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static lua_State* L = Setup();
    lua_getglobal(L, "check");
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    if (lua_pcall(L, 1, 1, 0) != LUA_OK || !lua_toboolean(L, -1)) __builtin_trap();
    lua_pop(L, 1);
    lua_gc(L, LUA_GCSTEP, 0);
    return 0;
}
