// The Lua environment: one lua_State with the standard libraries, the built-in native modules
// ("lpeg", "cjson", "sproto.core") in package.preload, protected calls that turn errors into ScriptError with a
// traceback, and the per-frame tick that frees references released by host-side wrappers.
#pragma once

#include <lua.hpp>

#include "platform/lua/Catalogue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace platform::lua {

class TimeLimit;

// Shared between the state and every reference into it, so that a reference released after the
// state is gone (or on another thread) is handled safely.
struct StateCore : std::enable_shared_from_this<StateCore> {
    lua_State* L = nullptr;
    TimeLimit* timeLimit = nullptr;  // the armed bound on running time, when the host set one
    std::mutex pendingMutex;
    std::vector<int> pendingUnrefs;       // registry refs to free at the next tick
    std::atomic<bool> hasPending{false};  // lets the per-frame tick skip the lock when idle
    bool alive() const { return L != nullptr; }
    // The binding's registry references in this state (integer keys: no hashing on the paths every
    // host value takes): each published class's metatable and its metatable for values held inline,
    // by ClassInfo::id, 0 where there is none; and the table of userdata by host object.
    std::vector<int> classMetatables, valueMetatables;
    int objectCache = 0;
    // Development runs: a read of a member a host class lacks logs one warning per class and name.
    bool warnMissingMembers = false;
    std::unordered_set<std::string> warnedMembers;
};

// The core of the state `L` belongs to (any of its threads), null for a state the host did not create.
inline StateCore* CoreAt(lua_State* L) { return *static_cast<StateCore**>(lua_getextraspace(L)); }

class LuaRef;
class LuaAllocator;

class State {
public:
    State();
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    lua_State* L() const { return core_->L; }
    const std::shared_ptr<StateCore>& core() const { return core_; }

    // Frees the references released since the last tick (main thread, once per frame).
    void Tick();
    // A full garbage collection.
    void FullGc();

    // Caps the bytes the environment may hold (0: no cap): past it Lua raises "not enough memory".
    void SetMemoryLimit(size_t bytes);
    size_t MemoryInUse() const;
    // Whether an allocation was refused for the cap since the last ClearMemoryRefused.
    bool MemoryRefused() const;
    void ClearMemoryRefused();
    size_t PendingReleases() const;

    // Compiles `code` as chunk `chunkName` and runs it with `env` as its environment (_ENV upvalue);
    // without env it runs in the globals. Errors become ScriptError.
    void DoString(std::string_view code, const std::string& chunkName, const LuaRef* env = nullptr);

    // Installs a searcher in package.searchers (second place, after preload) that asks `loader` for a
    // module's bytes. On success the loader may rename the module path (handed to the chunk as its
    // second argument) and name the chunk for error messages and tracebacks (`chunkName`, for
    // example its source file; left empty, the module path names it); when it finds nothing it may
    // leave a line saying what it looked for in `bytes`.
    using ModuleLoader = std::function<bool(std::string& modulePath, std::string& bytes, std::string& chunkName)>;
    void AddLoader(ModuleLoader loader);

    // Registers a native module for `require`.
    void Preload(const char* name, lua_CFunction open);

    // Development runs: the first read of a member that a host class does not have logs a warning
    // naming the class, the member and the closest name it has (scripts may probe: nothing raises).
    void WarnOnMissingMembers(bool on) { core_->warnMissingMembers = on; }

    // Everything published into this state (the binding and Preload fill it), unless it is told not
    // to record it: a state that runs a game and prints no reference saves the work at boot.
    Catalogue& catalogue() { return catalogue_; }
    void RecordCatalogue(bool on) { recordCatalogue_ = on; }
    bool recordsCatalogue() const { return recordCatalogue_; }

private:
    std::unique_ptr<LuaAllocator> allocator_;  // outlives the lua_State (closed in the destructor)
    std::shared_ptr<StateCore> core_;
    Catalogue catalogue_;
    bool recordCatalogue_ = true;
    std::vector<std::unique_ptr<ModuleLoader>> loaders_;
};

// Calls the function below `nargs` arguments on the stack with a traceback handler; on error throws
// ScriptError and leaves the stack as it was before the function was pushed.
void ProtectedCall(lua_State* L, int nargs, int nresults);

// Pushes t[key] for the table at `index`, with metamethods run protected (a script's strict-globals
// __index may raise): errors become ScriptError.
void ProtectedGetField(lua_State* L, int index, const char* key);

// Whether the value can be called: a function, or a value whose metatable has __call.
bool IsCallable(lua_State* L, int index);

// Calls the function held in registry slot `refId` with no arguments and no results: the per-frame
// path, with no lookups beyond the slot. Errors become ScriptError.
void CallRegistryFunction(lua_State* L, int refId);

// Runs a full garbage-collection cycle.
void CollectGarbage(lua_State* L);

}  // namespace platform::lua
