// The Lua environment and protected calls.
#include "platform/lua/LuaState.h"

#include <cstdio>
#include <stdexcept>

#include "platform/lua/LuaAllocator.h"
#include "platform/lua/LuaRef.h"
#include "platform/lua/ScriptError.h"
#include "platform/sproto/SprotoCore.h"

extern "C" {
// C linkage keeps these names unmangled, as the C libraries define them.
int luaopen_lpeg(lua_State* L);
int luaopen_cjson(lua_State* L);
}

namespace platform::lua {
namespace {

// Runs at the point of the error, before the stack unwinds, which is the only time the failing
// calls can still be traced. ThrowFromStack unpacks the table it returns.
int TracebackHandler(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    if (!msg) {
        // An error object may describe itself through __tostring; if that yields no string, its
        // type name is used. The text stays on the stack, which keeps msg valid.
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
            msg = lua_tostring(L, -1);
        else
            msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    // Message and traceback travel as two values packed in one table: {message, traceback}.
    lua_createtable(L, 2, 0);
    lua_pushstring(L, msg);
    lua_rawseti(L, -2, 1);
    // Level 1 leaves this handler out of the trace.
    luaL_traceback(L, L, nullptr, 1);
    lua_rawseti(L, -2, 2);
    return 1;
}

// Expects the error value on top of the stack, copies its text into C++ strings, pops it and
// throws.
[[noreturn]] void ThrowFromStack(lua_State* L, int status) {
    std::string message, traceback;
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, 1);
        if (const char* m = lua_tostring(L, -1)) message = m;
        lua_pop(L, 1);
        lua_rawgeti(L, -1, 2);
        if (const char* t = lua_tostring(L, -1)) traceback = t;
        lua_pop(L, 1);
    } else if (const char* m = lua_tostring(L, -1)) {
        message = m;
    } else {
        // Lua does not run the message handler for memory errors, so the value need not be the
        // handler's table.
        message = status == LUA_ERRMEM ? "not enough memory" : "unknown Lua error";
    }
    lua_pop(L, 1);
    throw ScriptError(std::move(message), std::move(traceback));
}

// package.searchers entry: upvalue 1 is the ModuleLoader.
int SearchLoader(lua_State* L) {
    auto* loader = static_cast<State::ModuleLoader*>(lua_touserdata(L, lua_upvalueindex(1)));
    {
        // Every C++ object lives in this block, so that nothing is skipped when lua_error unwinds.
        std::string path;
        std::string bytes;
        std::string chunkName;
        bool found = false;
        size_t len = 0;
        const char* name = lua_tolstring(L, 1, &len);
        if (!name) return 0;
        path.assign(name, len);
        std::string error;
        try {
            found = (*loader)(path, bytes, chunkName);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!error.empty()) {
            lua_pushstring(L, error.c_str());
            goto raise;
        }
        if (!found) {
            // The loader explains what it looked for (bundle key and asset) in `bytes`.
            lua_pushfstring(L, "\n\t%s", bytes.empty() ? "no script bundle entry" : bytes.c_str());
            return 1;
        }
        chunkName.insert(0, "@");
        if (chunkName.size() == 1) chunkName += path;
        int status = luaL_loadbuffer(L, bytes.data(), bytes.size(), chunkName.c_str());
        if (status != LUA_OK) goto raise;  // the compile error is on the stack
        lua_pushstring(L, path.c_str());
        return 2;
    }
raise:
    return lua_error(L);
}

}  // namespace

void ProtectedCall(lua_State* L, int nargs, int nresults) {
    // With five values on the stack and two arguments, the function is at 3. The handler is
    // inserted there and the function moves to 4, so base then names the handler.
    int base = lua_gettop(L) - nargs;  // index of the function
    lua_pushcfunction(L, TracebackHandler);
    lua_insert(L, base);
    int status = lua_pcall(L, nargs, nresults, base);
    // Removed on success and on failure alike, leaving just the results or the error value.
    lua_remove(L, base);
    if (status != LUA_OK) ThrowFromStack(L, status);
}

namespace {
// Runs under ProtectedCall, so an __index metamethod that fails, or a value that cannot be
// indexed, ends as a ScriptError rather than a panic.
int GetFieldFn(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}
}  // namespace

void ProtectedGetField(lua_State* L, int index, const char* key) {
    // A negative index would point elsewhere after the pushes below.
    int abs = lua_absindex(L, index);
    lua_pushcfunction(L, GetFieldFn);
    lua_pushvalue(L, abs);
    lua_pushstring(L, key);
    ProtectedCall(L, 2, 1);
}

bool IsCallable(lua_State* L, int index) {
    if (lua_isfunction(L, index)) return true;
    // Nothing is pushed when the field is missing, so only the other path pops.
    if (luaL_getmetafield(L, index, "__call") == LUA_TNIL) return false;
    lua_pop(L, 1);
    return true;
}

// Calls the function in a registry slot, such as LuaRef::id() gives, without arguments and drops
// its results.
void CallRegistryFunction(lua_State* L, int refId) {
    lua_pushcfunction(L, TracebackHandler);
    int handler = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, refId);
    int status = lua_pcall(L, 0, 0, handler);
    if (status != LUA_OK) {
        // The handler lies under the error value; it goes first so that ThrowFromStack finds the
        // error on top and leaves the stack balanced.
        lua_remove(L, handler);
        ThrowFromStack(L, status);
    }
    lua_pop(L, 1);
}

void CollectGarbage(lua_State* L) { lua_gc(L, LUA_GCCOLLECT, 0); }

// Lua keeps the allocator's address for the life of the state, so the allocator must outlive
// lua_close, which the destructor body runs before members are destroyed.
State::State() : allocator_(std::make_unique<LuaAllocator>()), core_(std::make_shared<StateCore>()) {
    core_->L = lua_newstate(&LuaAllocator::Allocate, allocator_.get());
    if (!core_->L) throw std::runtime_error("cannot create the Lua environment");
    // As luaL_newstate's: an error outside any protected call is reported before Lua aborts.
    lua_atpanic(core_->L, [](lua_State* L) {
        const char* msg = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "error object is not a string";
        std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", msg);
        return 0;
    });
    // The binding finds the state's core from a bare lua_State through the extra space.
    *static_cast<StateCore**>(lua_getextraspace(core_->L)) = core_.get();
    // New coroutines start with a copy of the main thread's extra space, so the core pointer is
    // set before any script code can run.
    luaL_openlibs(core_->L);
    Preload("lpeg", luaopen_lpeg);
    Preload("cjson", luaopen_cjson);
    Preload("sproto.core", platform::sproto::OpenCore);
}

State::~State() {
    lua_State* L = core_->L;
    {
        std::lock_guard lock(core_->pendingMutex);
        // Cleared under the lock, so a LuaRef dying on another thread either queues its slot
        // before this or sees null and skips. Closing the state frees the whole registry, so
        // queued slots can be dropped.
        core_->L = nullptr;
        core_->pendingUnrefs.clear();
    }
    // Done outside the lock: finalizers may destroy LuaRefs, whose slots take the same mutex.
    lua_close(L);
}

void State::Tick() {
    // Spares the mutex on ticks with nothing to release.
    if (!core_->hasPending.load(std::memory_order_acquire)) return;
    std::vector<int> pending;
    {
        std::lock_guard lock(core_->pendingMutex);
        pending.swap(core_->pendingUnrefs);
        // Relaxed is enough, since the flag changes only under the mutex; a release queued after
        // the swap sets it again.
        core_->hasPending.store(false, std::memory_order_relaxed);
    }
    for (int id : pending) luaL_unref(core_->L, LUA_REGISTRYINDEX, id);
}

size_t State::PendingReleases() const {
    std::lock_guard lock(core_->pendingMutex);
    return core_->pendingUnrefs.size();
}

void State::FullGc() { lua_gc(core_->L, LUA_GCCOLLECT, 0); }

void State::SetMemoryLimit(size_t bytes) { allocator_->SetLimit(bytes); }
size_t State::MemoryInUse() const { return allocator_->inUse(); }
bool State::MemoryRefused() const { return allocator_->refused(); }
void State::ClearMemoryRefused() { allocator_->ClearRefused(); }

void State::DoString(std::string_view code, const std::string& chunkName, const LuaRef* env) {
    lua_State* L = core_->L;
    int status = luaL_loadbuffer(L, code.data(), code.size(), chunkName.c_str());
    // Nothing has run yet, so a compile error carries no traceback.
    if (status != LUA_OK) {
        std::string msg = lua_tostring(L, -1) ? lua_tostring(L, -1) : "cannot load chunk";
        lua_pop(L, 1);
        throw ScriptError(msg, "");
    }
    if (env) {
        env->Push(L);
        // The first upvalue of a source chunk is _ENV, so its globals resolve in env. When there
        // is no such upvalue, lua_setupvalue leaves the value on the stack and it is popped here.
        if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
    }
    ProtectedCall(L, 0, 0);
}

void State::AddLoader(ModuleLoader loader) {
    lua_State* L = core_->L;
    // Held by pointer so that the address given to Lua stays valid as the vector grows. A loader
    // added later is asked before earlier ones.
    loaders_.push_back(std::make_unique<ModuleLoader>(std::move(loader)));
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchers");
    // Shift searchers 2..n up by one and put ours second, right after package.preload.
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, -1));
    // Goes from the top down so that no entry is overwritten: with n = 4, 4 moves to 5, 3 to 4 and
    // 2 to 3.
    for (lua_Integer i = n; i >= 2; --i) {
        lua_rawgeti(L, -1, i);
        lua_rawseti(L, -2, i + 1);
    }
    lua_pushlightuserdata(L, loaders_.back().get());
    lua_pushcclosure(L, SearchLoader, 1);
    lua_rawseti(L, -2, 2);
    lua_pop(L, 2);
}

// Only registers the opener; it runs at the first require of the name.
void State::Preload(const char* name, lua_CFunction open) {
    catalogue_.modules.emplace_back(name);
    lua_State* L = core_->L;
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
    lua_pushcfunction(L, open);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

// --- LuaRef

LuaRef::LuaRef(const std::shared_ptr<StateCore>& core, lua_State* L, int index) {
    // luaL_ref pops what it stores, so it is given a copy. A nil value yields LUA_REFNIL, and
    // valid() is then false.
    lua_pushvalue(L, index);
    ref_ = std::make_shared<Slot>();
    ref_->core = core;
    ref_->id = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaRef LuaRef::FromTop(const std::shared_ptr<StateCore>& core, lua_State* L) {
    LuaRef r(core, L, -1);
    lua_pop(L, 1);
    return r;
}

// Runs when the last copy of a LuaRef goes, so each slot is queued once.
LuaRef::Slot::~Slot() {
    if (id == LUA_NOREF || id == LUA_REFNIL) return;
    if (auto c = core.lock()) {
        std::lock_guard lock(c->pendingMutex);
        if (c->L) {
            c->pendingUnrefs.push_back(id);
            // Pairs with the acquire load in Tick.
            c->hasPending.store(true, std::memory_order_release);
        }
    }
}

bool LuaRef::stateAlive() const {
    if (!ref_) return false;
    auto c = ref_->core.lock();
    return c && c->alive();
}

lua_State* LuaRef::state() const {
    if (!ref_) return nullptr;
    auto c = ref_->core.lock();
    return c ? c->L : nullptr;
}

// L must belong to the state that made the reference, since the slot number means something only
// in that registry; any of its coroutines will do.
void LuaRef::Push(lua_State* L) const {
    if (!stateAlive()) {
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->id);
}

}  // namespace platform::lua
