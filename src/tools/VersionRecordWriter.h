// Writes the version records of a packed folder, so that it serves both as a packaged asset folder
// and as the root of an update server.
#pragma once

#include <string>

namespace tools {

struct VersionRecordOptions {
    int resVersion = 0;
    int patchVersion = 0;
    int packageVersion = 1;
    std::string packageJson;  // copied to "package.json" when given
};

// Lists every file under OUT/<platform> and OUT/Script with the MD5 digest of its content and writes
// OUT/res_version and OUT/script_version (both flags false). Bundles come first in name order, each
// folder's manifest bundle last, so that an update replaces the manifest only once every bundle it
// names is in place. Throws std::runtime_error on a file that cannot be read or written.
void WriteVersionRecords(const std::string& outDir, const VersionRecordOptions& options);

// The packer's last step: makes sure OUT/<platform>/<platform> exists (an empty resource manifest
// bundle when no resources were packed), so that extraction always finds it, then writes the records.
void FinishPackedFolder(const std::string& outDir, const VersionRecordOptions& options);

}  // namespace tools
