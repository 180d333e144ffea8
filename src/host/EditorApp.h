// The level editor's app mode: its scene built in code and its run loop.
#pragma once

#include <string>

#include "host/HostOptions.h"
#include "level_editor/LevelPlayer.h"
#include "platform/engine/Engine.h"

namespace Larkmoor {

// The game the editor's play button starts.
struct EditorGameOptions {
    std::string gameScripts, gameRes;        // --game-scripts, --game-res: remembered in the editor state
    std::string defaultScripts, defaultRes;  // when none is given or remembered (the source tree's demo)
    std::string playArgs;                    // --play-args: more options for `larkmoor run`, split at blanks
};

// The editor's scene: the asset manager, "Game" with the configuration tables, the level component
// over "mapRoot" and the level player, "Main Camera" (the scene camera, tagged "MainCamera") and the
// interface stage.
platform::GameObjectPtr BuildEditorScene(platform::Engine& engine, MapEditor::PlaySettings play = {});

// Runs the editor; returns the process exit status.
int RunEditor(const HostOptions& options, const EditorGameOptions& game = {});

}  // namespace Larkmoor
