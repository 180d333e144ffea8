// Utils.CleanMemory as the host does it: the one place that sees both the loaded assets and the Lua
// environment that may still hold some of them.
#pragma once

struct lua_State;

namespace Larkmoor {

// Unloads the asset manager's templates that nothing references (no scene object, cache entry, other
// owner or live script handle of `L`), then runs a full collection of `L`. Without a running asset
// manager it only collects; without an environment (`L` null) it fails once the assets are done.
void CleanMemory(lua_State* L);
// The same on LuaManager's environment: what scripts call as Utils.CleanMemory().
void CleanMemory();

}  // namespace Larkmoor
