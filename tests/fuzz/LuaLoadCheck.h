// Shared by the level editor's fuzz targets: runs a Lua export in a bare Lua 5.3 state.
#pragma once

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzcheck {

[[noreturn]] inline void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
    std::abort();
}

// A Lua state whose destructor closes it; the chunk must compile and run.
class LuaRun {
public:
    explicit LuaRun(const std::string& chunk) : L(luaL_newstate()) {
        lua_newtable(L);
        lua_setglobal(L, "Config");
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "export") != LUA_OK)
            Fail("export does not compile", Top() + "\n" + chunk);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) Fail("export does not run", Top() + "\n" + chunk);
    }
    ~LuaRun() { lua_close(L); }
    LuaRun(const LuaRun&) = delete;
    LuaRun& operator=(const LuaRun&) = delete;

    std::string Top() const {
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        return s ? std::string(s, n) : std::string("(not a string)");
    }
    // The string field `name` of the table at `index`, or abort.
    std::string StringField(int index, const char* name, const std::string& context) {
        lua_getfield(L, index, name);
        if (lua_type(L, -1) != LUA_TSTRING) Fail("field is not a string", std::string(name) + "\n" + context);
        std::string s = Top();
        lua_pop(L, 1);
        return s;
    }
    lua_Integer Length(int index) {
        lua_len(L, index);
        lua_Integer n = lua_tointeger(L, -1);
        lua_pop(L, 1);
        return n;
    }
    lua_State* L;
};

}  // namespace fuzzcheck
