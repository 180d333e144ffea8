// Playing the level being edited: save it, put its export where the game's scripts read levels, and
// start the game on it in a second process (`larkmoor run --scripts DIR [--res DIR] --level ID`),
// polled each frame so that the editor stays responsive while the game runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/process/ChildProcess.h"

namespace MapEditor {

class MapEditorLoad;

struct PlaySettings {
    std::string program;                      // the larkmoor executable
    std::string gameScripts;                  // the game's script folder; its levels are Config/MapConfig/map_<id>.lua
    std::string gameRes;                      // the game's resource tree (may be empty)
    std::string dataFolder;                   // the game's writable data folder
    bool headless = false;                    // the game opens no window either
    std::vector<std::string> extraArguments;  // more options for `larkmoor run`
};

class LevelPlayer : public platform::Component {
public:
    explicit LevelPlayer(PlaySettings settings) : settings_(std::move(settings)) {}

    // Saves the open level, writes its export into the game and starts the game on it. Returns the
    // line for the message area: what started, or why nothing did.
    std::string Play(MapEditorLoad& load);
    bool playing() const { return game_ != nullptr; }
    const PlaySettings& settings() const { return settings_; }

    // Sees the line that says the game has ended (during a frame's Update).
    std::function<void(const std::string&)> onMessage;

    void Update() override;
    // A game without a window has nobody to close it: a headless editor waits for it at its end.
    void OnApplicationQuit() override;

private:
    PlaySettings settings_;
    std::unique_ptr<platform::process::ChildProcess> game_;
    std::string mapId_;
};

}  // namespace MapEditor
