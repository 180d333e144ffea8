#include "level_editor/LevelExport.h"

#include <exception>
#include <fmt/format.h>

#include "level_editor/MapEditorFiles.h"
#include "level_editor/MapEditorUtils.h"
#include "platform/engine/Application.h"

namespace MapEditor {

int RunLevelExport(const std::string& appData, const std::vector<std::string>& ids, std::FILE* out,
                   std::FILE* err) {
    platform::Application::dataPath = appData;
    int status = 0;
    for (const auto& id : ids) {
        try {
            ExportLevel(id);
            fmt::print(out, "{}\n", MapEditorUtils::GetMapLuaPath(id));
        } catch (const std::exception& e) {
            fmt::print(err, "larkmoor level export: level {}: {}\n", id, e.what());
            status = 1;
        }
    }
    return status;
}

}  // namespace MapEditor
