// The service bridges as the scripts see them; each is bound in its own file next to its class.
#pragma once

#include "platform/lua/LuaState.h"

void BindADCOM(platform::lua::State& state);
void BindAdNativePlugins(platform::lua::State& state);
void BindNotificationCOM(platform::lua::State& state);
void BindGooglePlayGameServicePlugins(platform::lua::State& state);
