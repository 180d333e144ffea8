// Everything the scripts can reach: the engine types and the host classes, published under Host.
#include "host/ScriptSurface.h"

#include "host/LuaManager.h"

void LuaManager::PublishScriptSurface(platform::lua::State& state) {
    BindEngineTypes(state);
    BindLuaManager(state);
    BindUtils(state);
}
