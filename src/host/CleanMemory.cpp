// The scripts' memory clean-up: unused assets first, then the Lua collector.
#include "host/CleanMemory.h"

#include <stdexcept>

#include "assets/AssetManager.h"
#include "host/LuaManager.h"
#include "platform/lua/Binding.h"

namespace Larkmoor {

void CleanMemory(lua_State* L) {
    if (auto assets = AssetManager::Instance(); assets && !assets->destroyed()) {
        // A template a script variable still holds is referenced; handles the scripts have dropped
        // are collected first, so that they do not keep their assets for another round.
        if (L) platform::lua::CollectGarbage(L);
        assets->UnloadUnusedAssets([L](const void* object) { return L && platform::lua::HasLiveHandle(L, object); });
    }
    if (!L) throw std::runtime_error("CleanMemory: there is no Lua environment to collect");
    platform::lua::CollectGarbage(L);
}

void CleanMemory() { CleanMemory(LuaManager::Env ? LuaManager::Env->L() : nullptr); }

}  // namespace Larkmoor
