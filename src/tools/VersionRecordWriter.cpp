// res_version, script_version and package.json of a packed folder.
#include "tools/VersionRecordWriter.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "config/CommonConfigs.h"
#include "launcher/LauncherFiles.h"
#include "launcher/VersionData.h"
#include "platform/bundle/BundleManifest.h"
#include "platform/crypto/Digest.h"
#include "platform/fs/Files.h"
#include "platform/json/Json.h"

namespace fs = std::filesystem;

namespace tools {
namespace {

// Builds the two version records of a packed folder by listing its files with their MD5 digests.
// FinishPackedFolder first makes sure a resource manifest exists, then calls WriteVersionRecords,
// which runs ListFolder once for the platform folder and once for Script before it writes either
// record. That order matters: a file that cannot be listed throws while the record files on disk
// are still untouched.
void ListFolder(const fs::path& folder, const std::string& manifestName, Larkmoor::VersionData& record) {
    record.files.clear();
    if (!fs::is_directory(folder)) return;
    std::vector<std::string> names;
    for (auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::string rel = entry.path().lexically_relative(folder).generic_string();
        // Leftovers of an interrupted write are not part of the set.
        if (rel.ends_with(".tmp") || rel.ends_with(".download")) continue;
        names.push_back(rel);
    }
    // Directory iteration has no defined order, so the names are sorted. The rotation then moves
    // only the manifest to the end: with "Script" as its name, {"Script", "a", "b"} becomes {"a",
    // "b", "Script"}.
    std::sort(names.begin(), names.end());
    auto manifest = std::find(names.begin(), names.end(), manifestName);
    if (manifest != names.end()) std::rotate(manifest, manifest + 1, names.end());
    for (auto& name : names) {
        if (!Larkmoor::IsSafeRecordFileName(name))
            throw std::runtime_error("cannot list a file whose name the launcher refuses: " + name);
        record.files[name] = platform::crypto::Md5FileHex((folder / name).string());
    }
}

}  // namespace

void WriteVersionRecords(const std::string& outDir, const VersionRecordOptions& options) {
    const fs::path out = outDir;
    const std::string platform = CommonConfigs::platformName;

    Larkmoor::ResVersionData res;
    res.packageVersion = options.packageVersion;
    res.resVersion = options.resVersion;
    ListFolder(out / platform, platform, res);

    Larkmoor::ScriptVersionData script;
    script.patchVersion = options.patchVersion;
    ListFolder(out / "Script", "Script", script);

    platform::fs::WriteAtomic((out / "res_version").string(), platform::DumpCompact(res.Serialize()));
    platform::fs::WriteAtomic((out / "script_version").string(), platform::DumpCompact(script.Serialize()));
    if (!options.packageJson.empty())
        Larkmoor::CopyFileAtomically(options.packageJson, (out / "package.json").string());
}

void FinishPackedFolder(const std::string& outDir, const VersionRecordOptions& options) {
    const std::string platform = CommonConfigs::platformName;
    const fs::path manifest = fs::path(outDir) / platform / platform;
    if (!fs::exists(manifest)) {
        fs::create_directories(manifest.parent_path());
        platform::fs::WriteAtomic(manifest.string(), platform::BundleManifest().ToArchive());
    }
    WriteVersionRecords(outDir, options);
}

}  // namespace tools
