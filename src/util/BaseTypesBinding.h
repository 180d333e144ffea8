// Publishes the log switches and the base-library types scripts use: the date-time, the memory
// stream, the list of 32-bit integers and the XML document, element and reader.
#pragma once

#include "platform/lua/LuaState.h"

void BindBaseTypes(platform::lua::State& state);
