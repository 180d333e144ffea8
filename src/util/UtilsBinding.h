// Publishes Utils and the big integer type under Host.
#pragma once

#include "platform/lua/LuaState.h"

void BindUtils(platform::lua::State& state);
