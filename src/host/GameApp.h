// The game's app mode: its scene built in code and its run.
#pragma once

#include <string>

#include "host/HostOptions.h"
#include "platform/engine/Engine.h"

namespace Larkmoor {

// Creates the scene objects of the game mode in `engine` and returns the entry object.
platform::GameObjectPtr BuildGameScene(platform::Engine& engine);

// A development run's sources as the run polls them before each frame (`run --watch`).
class SourceReload {
public:
    virtual ~SourceReload() = default;
    struct Poll {
        enum class Result { Unchanged, Packed, Failed } result = Result::Unchanged;
        std::string changed;  // which files, for the log ("game/rules.lua and 2 more")
        std::string why;      // Failed: what the packer said
    };
    // Once changes have settled, packs them aside, leaving what runs untouched.
    virtual Poll PollChanges() = 0;
    // Puts what PollChanges packed in place of the packaged folder; called between the end of the old
    // script environment and the boot of the new one.
    virtual void Commit() = 0;
};

// Runs the game: the scene boots the scripts on its first frame; with `reload`, a change of the
// sources restarts them in the same window. Returns the process exit status.
int RunGame(const HostOptions& options, SourceReload* reload = nullptr);

}  // namespace Larkmoor
