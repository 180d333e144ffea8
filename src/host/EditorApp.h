// The level editor's app mode: its scene built in code and its run loop.
#pragma once

#include "host/HostOptions.h"
#include "platform/engine/Engine.h"

namespace Larkmoor {

// The editor's scene: the asset manager, "Game" with the configuration tables and the level component
// over "mapRoot", "Main Camera" (the scene camera, tagged "MainCamera") and the interface stage.
platform::GameObjectPtr BuildEditorScene(platform::Engine& engine);

// Runs the editor; returns the process exit status.
int RunEditor(const HostOptions& options);

}  // namespace Larkmoor
