// The packer: script bundles with their manifest, resource bundles and the version records.
#include "tools/Packer.h"

#include "tools/SourceTree.h"
#include "tools/VersionRecordWriter.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "platform/bundle/Archive.h"
#include "platform/bundle/BundleManifest.h"
#include "platform/fs/Files.h"

namespace fs = std::filesystem;

size_t Packer::PackScripts(const std::string& scriptsDir, const std::string& outScriptDir, bool abEncrypt) {
    std::error_code ec;
    if (!fs::is_directory(scriptsDir, ec)) throw std::runtime_error("no scripts folder: " + scriptsDir);

    struct Module {
        std::string source;  // file path, for messages and reading
        std::string modulePath;
        std::string relative;  // the path under the scripts folder: the chunk's name in Lua messages
    };
    // Keyed by bundle name, so the manifest's order does not depend on directory listing order.
    std::map<std::string, Module> modules;
    fs::path root(scriptsDir);
    for (const std::string& rel : tools::ListSourceTree(scriptsDir)) {
        if (fs::path(rel).extension() != ".lua") continue;
        std::string modulePath = rel.substr(0, rel.size() - 4);
        std::string bundle = ScriptBundleName(modulePath);
        auto [at, added] = modules.emplace(bundle, Module{(root / rel).string(), modulePath, rel});
        if (!added)
            throw std::runtime_error("modules " + at->second.modulePath + " and " + modulePath +
                                     " would share the bundle " + bundle);
    }

    platform::BundleManifest manifest;
    for (const auto& [bundle, mod] : modules) {
        platform::ArchiveEntry entry{ScriptAssetName(mod.modulePath), platform::fs::ReadAll(mod.source)};
        entry.comment = mod.relative;
        std::string archive = platform::WriteArchive({entry});
        platform::BundleFile file = platform::MakeBundleFile(std::move(archive), abEncrypt);
        std::string fileName = bundle + ".sc";
        platform::fs::WriteAtomic((fs::path(outScriptDir) / fileName).string(), file.bytes);
        manifest.Add({fileName, file.hash, {}});
    }
    // Written last: a manifest never lists a bundle that is not on disk yet.
    platform::fs::WriteAtomic((fs::path(outScriptDir) / "Script").string(), manifest.ToArchive());
    return modules.size();
}

PackReport Packer::Pack(const PackOptions& options) {
    if (options.outDir.empty()) throw std::runtime_error("no output folder given");
    if (options.scriptsDir.empty() && options.resDir.empty()) throw std::runtime_error("nothing to pack");
    PackReport report;
    if (!options.scriptsDir.empty())
        report.scriptBundles =
            PackScripts(options.scriptsDir, (fs::path(options.outDir) / "Script").string(), options.abEncrypt);
    if (!options.resDir.empty())
        report.resBundles = PackResources(options.resDir, (fs::path(options.outDir) / options.platformName).string(),
                                          options.platformName, options.abEncrypt);
    // In local mode (the host's default) a downloaded script bundle is read at the offset the packaged
    // manifest's hash gives, so an update packed with lead-ins is skipped by such a game.
    if (report.scriptBundles > 0 && options.abEncrypt && options.patchVersion.value_or(0) > 1)
        report.warnings.push_back("the script bundles of patch " + std::to_string(*options.patchVersion) +
                                  " start after lead-ins: a game in local mode (the default) reads a downloaded script "
                                  "bundle at the offset of its packaged manifest, finds no archive there and skips "
                                  "it; pack updates for such a game with --ab-encrypt off");
    tools::FinishPackedFolder(
        options.outDir, {options.resVersion.value_or(0), options.patchVersion.value_or(0), 1, options.packageJson});
    return report;
}
