// A Lua state per connection that decodes sproto requests, calls the script's handler by protocol
// name and encodes its response.
#include "tools/SprotoGameHandler.h"

#include <fmt/format.h>

#include <cstring>

#include "platform/fs/Files.h"
#include "platform/lua/LuaState.h"
#include "platform/lua/ScriptError.h"
#include "platform/lua/TimeLimit.h"

namespace Net {
namespace {

// Runs in the handler's state with the schema bytes and the script's handler table as arguments;
// returns the dispatch function and one that names the protocol being dispatched (for messages about
// a request cut short).
const char* kDispatcher = R"lua(
local schemaBytes, handlers, scriptName = ...
local core = require "sproto.core"
local sp = core.newproto(schemaBytes)
local ok, header = pcall(core.querytype, sp, "package")
if not ok then
    error("the schema has no type 'package' (.package { type 0 : integer  session 1 : integer })", 0)
end
if type(handlers) ~= "table" then
    error(scriptName .. " must return a table of handlers by protocol name, not a " .. type(handlers), 0)
end
SPROTO = sp
local current = ""
return function(body)
    current = ""
    local msg = core.unpack(body)
    local h, used = core.decode(header, msg)
    if h.type == nil then error("the message has no protocol tag (a response sent to the server?)", 0) end
    local name, request, response, confirm = core.protocol(sp, h.type)
    if name == nil then error("unknown protocol tag " .. tostring(h.type), 0) end
    current = name
    local args = nil
    if request then args = core.decode(request, msg:sub(used + 1)) end
    local handler = handlers[name]
    if handler == nil then error("no handler for protocol '" .. name .. "'", 0) end
    local result = handler(args, h.session)
    if h.session == nil or (response == nil and not confirm) then return name, nil end
    local out = core.encode(header, {session = h.session})
    if response then out = out .. core.encode(response, result or {}) end
    return name, core.pack(out)
end, function() return current end
)lua";

}  // namespace

SprotoGameHandler::SprotoGameHandler(const std::string& schemaBytes, const std::string& scriptPath,
                                     HandlerBudget budget)
    : budget_(budget), lua_(std::make_unique<platform::lua::State>()) {
    limit_ = std::make_unique<platform::lua::TimeLimit>(*lua_);
    lua_->SetMemoryLimit(budget_.memoryBytes);
    lua_State* L = lua_->L();
    std::string script = platform::fs::ReadAll(scriptPath);
    if (luaL_loadbuffer(L, kDispatcher, std::strlen(kDispatcher), "=dispatch") != LUA_OK)
        throw std::logic_error(lua_tostring(L, -1));
    lua_pushlstring(L, schemaBytes.data(), schemaBytes.size());
    Budgeted([&] { return "loading " + scriptPath; },
             [&] {
                 const std::string chunkName = "@" + scriptPath;
                 if (luaL_loadbuffer(L, script.data(), script.size(), chunkName.c_str()) != LUA_OK) {
                     std::string e = lua_tostring(L, -1) ? lua_tostring(L, -1) : "cannot load the script";
                     lua_pop(L, 3);
                     throw platform::lua::ScriptError(e, "");
                 }
                 platform::lua::ProtectedCall(L, 0, 1);  // the script's handler table
                 lua_pushstring(L, scriptPath.c_str());
                 platform::lua::ProtectedCall(L, 3, 2);
             });
    current_ = luaL_ref(L, LUA_REGISTRYINDEX);
    dispatch_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

SprotoGameHandler::~SprotoGameHandler() = default;

template <class What, class Call>
void SprotoGameHandler::Budgeted(What&& what, Call&& call) {
    lua_->ClearMemoryRefused();
    limit_->Arm(budget_.time, budget_.stop);
    auto over = [&]() -> std::string {
        using Tripped = platform::lua::TimeLimit::Tripped;
        switch (limit_->tripped()) {
            case Tripped::Stop: return what() + " was stopped: the server is stopping";
            case Tripped::Time:
                return fmt::format("{0} ran past the handler time budget of {1} ms", what(), budget_.time.count());
            case Tripped::No: break;
        }
        if (lua_->MemoryRefused())
            return fmt::format("{0} went over the handler memory budget of {1} MiB", what(),
                               double(budget_.memoryBytes) / double(1 << 20));
        return {};
    };
    try {
        call();
    } catch (const std::exception&) {
        limit_->Disarm();
        if (std::string why = over(); !why.empty()) throw HandlerBudgetExceeded(why);
        throw;
    }
    limit_->Disarm();
    // A script may catch the error and return as if nothing happened: the request is over all the same.
    if (std::string why = over(); !why.empty()) throw HandlerBudgetExceeded(why);
}

std::optional<std::string> SprotoGameHandler::Handle(const std::string& body) {
    lua_State* L = lua_->L();
    lastProtocol_.clear();
    std::optional<std::string> reply;
    auto protocol = [&] {
        // The name the dispatcher reached, for a request cut short before it returned.
        lua_rawgeti(L, LUA_REGISTRYINDEX, current_);
        std::string name;
        if (lua_pcall(L, 0, 1, 0) == LUA_OK && lua_isstring(L, -1)) name = lua_tostring(L, -1);
        lua_pop(L, 1);
        return name.empty() ? std::string("request") : "request \"" + name + "\"";
    };
    Budgeted(protocol, [&] {
        lua_rawgeti(L, LUA_REGISTRYINDEX, dispatch_);
        lua_pushlstring(L, body.data(), body.size());
        platform::lua::ProtectedCall(L, 1, 2);
        if (const char* name = lua_tostring(L, -2)) lastProtocol_ = name;
        size_t len = 0;
        if (const char* s = lua_tolstring(L, -1, &len)) reply.emplace(s, len);
        lua_pop(L, 2);
        lua_gc(L, LUA_GCSTEP, 0);
    });
    return reply;
}

}  // namespace Net
