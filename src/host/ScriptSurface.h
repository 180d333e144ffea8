// The binding functions of each subsystem; LuaManager::PublishScriptSurface calls them in order.
#pragma once

#include "platform/lua/LuaState.h"

#include "platform/lua/EngineTypes.h"
#include "util/BaseTypesBinding.h"
#include "util/UtilsBinding.h"
using platform::lua::BindEngineTypes;
void BindLuaManager(platform::lua::State& state);
