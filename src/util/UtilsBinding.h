// Publishes Utils and the big integer type under Host.
#pragma once

#include <functional>

#include "platform/lua/LuaState.h"

// `cleanMemory` is Utils.CleanMemory: it reaches the assets and the Lua environment, which this layer
// does not see, so the host that publishes the surface hands it in.
void BindUtils(platform::lua::State& state, std::function<void()> cleanMemory);
