// `larkmoor level export`: re-saves level files and writes their Lua exports.
#include "level_editor/LevelExport.h"

#include <exception>
#include <fmt/format.h>

#include "level_editor/MapEditorFiles.h"
#include "level_editor/MapEditorUtils.h"
#include "platform/engine/Application.h"
#include "util/StringUtils.h"

namespace MapEditor {
namespace {

// Joins the keys for a message: {3, 7} becomes "3, 7", and an empty list gives "".
std::string KeyList(const std::vector<int>& keys) {
    std::string out;
    for (int k : keys) out += (out.empty() ? "" : ", ") + std::to_string(k);
    return out;
}

}  // namespace

int RunLevelExport(const std::string& appData, const std::vector<std::string>& ids, std::FILE* out, std::FILE* err,
                   const std::string& outDir) {
    platform::Application::dataPath = appData;
    int status = 0;
    for (const auto& id : ids) {
        const std::string shown = utils::EscapeForLog(id, 64);
        try {
            GridCells grid = ExportLevel(id);
            fmt::print(out, "{}\n", MapEditorUtils::GetMapLuaPath(id));
            if (!outDir.empty()) fmt::print(out, "{}\n", CopyLuaExport(id, outDir));
            // The grid keeps each cell once and only inside it; the designer should know what went.
            if (!grid.outside.empty())
                fmt::print(err, "larkmoor level export: level {}: dropped walkable keys outside the grid: {}\n", shown,
                           KeyList(grid.outside));
            if (!grid.repeated.empty())
                fmt::print(err, "larkmoor level export: level {}: dropped repeated walkable keys: {}\n", shown,
                           KeyList(grid.repeated));
        } catch (const std::exception& e) {
            fmt::print(err, "larkmoor level export: level {}: {}\n", shown, e.what());
            status = 1;
        }
    }
    return status;
}

}  // namespace MapEditor
