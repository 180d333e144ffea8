// Publishes Hearthwick.PoolManager under Host.
#pragma once

#include "platform/lua/LuaState.h"

void BindPoolManager(platform::lua::State& state);
