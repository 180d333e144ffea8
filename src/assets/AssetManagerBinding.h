// Publishes AssetManager, AssetLoadMode, CacheObject, the asset types and Resources under Host.
#pragma once

#include "platform/lua/LuaState.h"

void BindAssetManager(platform::lua::State& state);
// Host.Resources: Load(path [, kind]) through the asset manager, UnloadUnusedAssets().
void BindResources(platform::lua::State& state);
