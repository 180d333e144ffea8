// Publishes AudioManager, its instance and bank types, AudioSource, AudioConfig and AudioType under Host.
#pragma once

#include "platform/lua/LuaState.h"

void BindAudioManager(platform::lua::State& state);
