// The game's app mode: its scene built in code and its run.
#pragma once

#include "host/HostOptions.h"
#include "platform/engine/Engine.h"

namespace Larkmoor {

// Creates the scene objects of the game mode in `engine` and returns the entry object.
platform::GameObjectPtr BuildGameScene(platform::Engine& engine);

// Runs the game: the scene boots the scripts on its first frame. Returns the process exit status.
int RunGame(const HostOptions& options);

}  // namespace Larkmoor
