// Publishes lights, animators and animation clips, particle systems, system information and the
// quality and render settings under Host.
#pragma once

#include "platform/lua/LuaState.h"

namespace platform::lua {
void BindSceneComponentTypes(State& state);
}
