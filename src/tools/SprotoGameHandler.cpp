// A Lua state per connection that decodes sproto requests, calls the script's handler by protocol
// name and encodes its response.
#include "tools/SprotoGameHandler.h"

#include <cstring>

#include "platform/fs/Files.h"
#include "platform/lua/LuaState.h"
#include "platform/lua/ScriptError.h"

namespace Net {
namespace {

// Runs in the handler's state with the schema bytes and the script's handler table as arguments;
// returns the dispatch function.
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
return function(body)
    local msg = core.unpack(body)
    local h, used = core.decode(header, msg)
    if h.type == nil then error("the message has no protocol tag (a response sent to the server?)", 0) end
    local name, request, response, confirm = core.protocol(sp, h.type)
    if name == nil then error("unknown protocol tag " .. tostring(h.type), 0) end
    local args = nil
    if request then args = core.decode(request, msg:sub(used + 1)) end
    local handler = handlers[name]
    if handler == nil then error("no handler for protocol '" .. name .. "'", 0) end
    local result = handler(args, h.session)
    if h.session == nil or (response == nil and not confirm) then return name, nil end
    local out = core.encode(header, {session = h.session})
    if response then out = out .. core.encode(response, result or {}) end
    return name, core.pack(out)
end
)lua";

}  // namespace

// Builds up one call on the Lua stack: the dispatcher chunk, then the schema bytes, the handler
// table and the script path as its three arguments. The chunk checks the schema and the table, and
// returns the function that Handle calls for each message.
SprotoGameHandler::SprotoGameHandler(const std::string& schemaBytes, const std::string& scriptPath)
    : lua_(std::make_unique<platform::lua::State>()) {
    lua_State* L = lua_->L();
    std::string script = platform::fs::ReadAll(scriptPath);
    // The dispatcher text is built in, so failing to load it is a programming error and not a
    // ScriptError.
    if (luaL_loadbuffer(L, kDispatcher, std::strlen(kDispatcher), "=dispatch") != LUA_OK)
        throw std::logic_error(lua_tostring(L, -1));
    lua_pushlstring(L, schemaBytes.data(), schemaBytes.size());
    // The leading "@" tells Lua that the chunk name is a file name, so error messages show the
    // path and line.
    std::string chunkName = "@" + scriptPath;
    if (luaL_loadbuffer(L, script.data(), script.size(), chunkName.c_str()) != LUA_OK) {
        // Copied before the pop, after which Lua may free the string. The three values popped are
        // the dispatcher, the schema bytes and the message.
        std::string e = lua_tostring(L, -1);
        lua_pop(L, 3);
        throw platform::lua::ScriptError(e, "");
    }
    platform::lua::ProtectedCall(L, 0, 1);  // the script's handler table
    lua_pushstring(L, scriptPath.c_str());
    platform::lua::ProtectedCall(L, 3, 1);
    // luaL_ref pops the function and keeps it in the registry, where it is not collected and can
    // be fetched by number.
    dispatch_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

SprotoGameHandler::~SprotoGameHandler() = default;

// Decodes one packed message, runs its handler and returns the packed response. There is no reply
// when the message has no session, or when its protocol has neither a response nor a confirm.
// Calls on one handler must not overlap, as they share a single Lua state.
std::optional<std::string> SprotoGameHandler::Handle(const std::string& body) {
    lua_State* L = lua_->L();
    // Cleared first, so a call that fails does not leave the previous request's name behind.
    lastProtocol_.clear();
    lua_rawgeti(L, LUA_REGISTRYINDEX, dispatch_);
    lua_pushlstring(L, body.data(), body.size());
    platform::lua::ProtectedCall(L, 1, 2);
    if (const char* name = lua_tostring(L, -2)) lastProtocol_ = name;
    std::optional<std::string> reply;
    size_t len = 0;
    // The length is needed because a packed reply may contain zero bytes. The bytes are copied
    // while the value is still on the stack.
    if (const char* s = lua_tolstring(L, -1, &len)) reply.emplace(s, len);
    lua_pop(L, 2);
    // One collector step per message spreads the work over the requests.
    lua_gc(L, LUA_GCSTEP, 0);
    return reply;
}

}  // namespace Net
