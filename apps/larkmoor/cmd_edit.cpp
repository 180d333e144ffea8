// larkmoor edit: the level editor.
#include <filesystem>
#include <memory>

#include "Commands.h"
#include "OptionHelpers.h"
#include "WindowOptions.h"
#include "host/EditorApp.h"

void RegisterEditCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("edit", "Run the level editor on the data folder's levels");
    auto o = std::make_shared<Larkmoor::HostOptions>();
    auto game = std::make_shared<Larkmoor::EditorGameOptions>();
    o->headless = false;
    o->width = 1600, o->height = 1000;
    o->packaged = DefaultPackagedFolder();
    o->data = Larkmoor::DefaultDataHome() + "/data";
    o->appData = Larkmoor::DefaultDataHome() + "/app-data";
    // In the source tree the play button starts the demo, unless another game is given.
    const std::string demo = std::string(LARKMOOR_SOURCE_DIR) + "/examples/demo";
    std::error_code ec;
    if (std::filesystem::is_directory(demo + "/scripts", ec)) {
        game->defaultScripts = demo + "/scripts";
        if (std::filesystem::is_directory(demo + "/res", ec)) game->defaultRes = demo + "/res";
    }
    cmd->add_option("--app-data", o->appData, "The data folder: levels, editor files and the loose tree Res/")
        ->capture_default_str();
    cmd->add_option("--data", o->data, "Writable data folder (also the played game's)")->capture_default_str();
    auto* scripts =
        cmd->add_option("--game-scripts", game->gameScripts,
                        "The game F5 plays the level in: its script folder (remembered; default: the demo)");
    cmd->add_option("--game-res", game->gameRes, "The played game's resource tree (remembered)")->needs(scripts);
    cmd->add_option("--play-args", game->playArgs,
                    "More options for the played game's `larkmoor run`, split at blanks");
    AddWindowOptions(cmd, o);
    cmd->callback([o, game] { g_exitStatus = Larkmoor::RunEditor(*o, *game); });
}
