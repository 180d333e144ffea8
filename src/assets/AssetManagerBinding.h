// Publishes AssetManager, AssetLoadMode, CacheObject and the asset types under Host.
#pragma once

#include "platform/lua/LuaState.h"

void BindAssetManager(platform::lua::State& state);
