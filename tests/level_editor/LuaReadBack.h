// Runs a Lua export in a fresh Lua 5.3 state and reads values back through Lua expressions.
#pragma once

#include <lua.hpp>

#include <stdexcept>
#include <string>

class LuaReadBack {
public:
    // Loads and runs `chunk` with an empty global Config table; throws with Lua's message on failure.
    explicit LuaReadBack(const std::string& chunk) : L_(luaL_newstate()) {
        luaL_openlibs(L_);
        Run("Config = {}");
        Run(chunk);
    }
    ~LuaReadBack() { lua_close(L_); }
    LuaReadBack(const LuaReadBack&) = delete;
    LuaReadBack& operator=(const LuaReadBack&) = delete;

    // The value of a Lua expression, converted with tostring (so nil reads "nil").
    std::string Eval(const std::string& expr) {
        Run("__result = tostring(" + expr + ")");
        lua_getglobal(L_, "__result");
        size_t n = 0;
        const char* s = lua_tolstring(L_, -1, &n);
        std::string out(s ? s : "", n);
        lua_pop(L_, 1);
        return out;
    }

private:
    void Run(const std::string& code) {
        if (luaL_loadbuffer(L_, code.data(), code.size(), "chunk") != LUA_OK || lua_pcall(L_, 0, 0, 0) != LUA_OK) {
            std::string msg = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "?";
            lua_pop(L_, 1);
            throw std::runtime_error(msg);
        }
    }
    lua_State* L_;
};
