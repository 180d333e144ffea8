// larkmoor level export [--app-data DIR] [--out DIR] ID...
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "host/HostOptions.h"
#include "level_editor/LevelExport.h"

void RegisterLevelCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("level", "Level files of the level editor");
    cmd->require_subcommand(1);
    auto* exp = cmd->add_subcommand("export", "Re-save levels (cells and items sorted) and write their Lua exports");
    // The same data folder as `larkmoor run` and `larkmoor edit` use by default.
    static std::string appData = Larkmoor::DefaultDataHome() + "/app-data";
    static std::vector<std::string> ids;
    static std::string outDir;
    exp->add_option("--app-data", appData, "The data folder")->capture_default_str();
    exp->add_option("--out", outDir, "Also write each export into this folder (a game's Config/MapConfig)");
    exp->add_option("ID", ids, "Level ids")->required();
    exp->callback([] { g_exitStatus = MapEditor::RunLevelExport(appData, ids, stdout, stderr, outDir); });
}
