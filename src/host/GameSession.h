// The game on an engine: its scene and script environment, the error screen over them, and the restart
// of both in the same engine and window when a development run's sources change.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ErrorScreen.h"
#include "platform/engine/Engine.h"

namespace Larkmoor {

class GameSession {
public:
    // Builds the game scene (its first frame boots the scripts) and shows script errors on the error
    // screen. `installServices` puts fresh phone services in place, now and at each restart.
    GameSession(platform::Engine& engine, std::function<void()> installServices);
    // Ends the environment while the engine and the published classes still exist.
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Before each frame: the error screen's keys.
    void BeforeFrame() { errorScreen_.Poll(); }

    // The scripts' quit path ("MainSaveData", "MainQuit"), then the end of everything the environment
    // made (scene objects, tasks, UI objects and packages, tweens and timers, pooled objects, queued
    // calls, the environment itself), `between` (the new sources put in place), then a fresh game
    // scene whose next frame boots the scripts again.
    void Restart(const std::function<void()>& between = {});
    // Sources that could not be packed: the full error screen over the game, which goes on running.
    void ShowFailedPack(const std::string& why);

    // The latest boot failed (its error is on the screen).
    bool bootFailed() const;
    long restarts() const { return restarts_; }
    ErrorScreen& errorScreen() { return errorScreen_; }

private:
    void TearDown();

    platform::Engine& engine_;
    std::function<void()> installServices_;
    ErrorScreen errorScreen_;
    long restarts_ = 0;
};

}  // namespace Larkmoor
