// The binding functions of each subsystem; LuaManager::PublishScriptSurface calls them in order.
#pragma once

#include "platform/lua/LuaState.h"

#include "platform/lua/EngineTypes.h"
using platform::lua::BindEngineTypes;
void BindLuaManager(platform::lua::State& state);
void BindUtils(platform::lua::State& state);
void BindPoolManager(platform::lua::State& state);
void BindDataBaseManager(platform::lua::State& state);
