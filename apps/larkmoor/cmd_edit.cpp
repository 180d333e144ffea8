// larkmoor edit: the level editor.
#include <memory>

#include "Commands.h"
#include "OptionHelpers.h"
#include "WindowOptions.h"
#include "host/EditorApp.h"

void RegisterEditCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("edit", "Run the level editor on the data folder's levels");
    auto o = std::make_shared<Larkmoor::HostOptions>();
    o->headless = false;
    o->width = 1600, o->height = 1000;
    o->packaged = DefaultPackagedFolder();
    o->data = Larkmoor::DefaultDataHome() + "/data";
    o->appData = Larkmoor::DefaultDataHome() + "/app-data";
    cmd->add_option("--app-data", o->appData, "The data folder: levels, editor files and the loose tree Res/")
        ->capture_default_str();
    cmd->add_option("--data", o->data, "Writable data folder")->capture_default_str();
    AddWindowOptions(cmd, o);
    cmd->callback([o] { g_exitStatus = Larkmoor::RunEditor(*o); });
}
