// Publishes DataBaseManager under Host.
#pragma once

#include "platform/lua/LuaState.h"

void BindDataBaseManager(platform::lua::State& state);
