// The build pipeline's level export: re-saves level files and writes their Lua exports.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace MapEditor {

// Sets the data folder, then exports every id in turn; with `outDir`, each export is also written
// there (a game's Config/MapConfig). Each file written is named on `out`; a level that fails is
// reported on `err` with its file and reason and the others still run. Returns 0 when all
// succeeded, 1 otherwise.
int RunLevelExport(const std::string& appData, const std::vector<std::string>& ids, std::FILE* out, std::FILE* err,
                   const std::string& outDir = "");

}  // namespace MapEditor
