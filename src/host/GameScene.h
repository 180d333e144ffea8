// Builds the game scene: the entry object with the host's components.
#pragma once

#include "platform/engine/Engine.h"

namespace Larkmoor {

// Creates the scene objects of the game mode in `engine` and returns the entry object.
platform::GameObjectPtr BuildGameScene(platform::Engine& engine);

}  // namespace Larkmoor
