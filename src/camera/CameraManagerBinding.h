// CameraManager and ClickComp as the scripts see them (Host.CameraManager, Host.ClickComp).
#pragma once

#include "platform/lua/LuaState.h"

void BindCameraManager(platform::lua::State& state);
