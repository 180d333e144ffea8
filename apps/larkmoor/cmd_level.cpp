// larkmoor level export [--app-data DIR] ID...
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "level_editor/LevelExport.h"

void RegisterLevelCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("level", "Level files of the level editor");
    cmd->require_subcommand(1);
    auto* exp = cmd->add_subcommand("export", "Re-save levels (cells and items sorted) and write their Lua exports");
    static std::string appData;
    static std::vector<std::string> ids;
    exp->add_option("--app-data", appData, "The data folder (default: $XDG_DATA_HOME/larkmoor)");
    exp->add_option("ID", ids, "Level ids")->required();
    exp->callback([] { g_exitStatus = MapEditor::RunLevelExport(appData, ids, stdout, stderr); });
}
