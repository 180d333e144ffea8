// The packer: turns the Lua sources and the resource tree into bundle folders with their manifests.
//
//   OUT/Script/<bundle>.sc   one script bundle per module, OUT/Script/Script its manifest bundle
//   OUT/Android/...          resource bundles, OUT/Android/Android their manifest bundle
//
// Output depends on nothing but the input: packing unchanged sources again gives identical bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/ScriptNames.h"

struct PackOptions {
    std::string scriptsDir;  // empty: no scripts to pack
    std::string resDir;      // empty: no resources to pack
    std::string outDir;
    // Bundle files start with the hash-derived lead-in; host and packer must agree on this.
    bool abEncrypt = true;
    // Version record inputs, used by the version record writer.
    std::optional<int> resVersion;
    std::optional<int> patchVersion;
    std::string packageJson;
    // Name of the resource folder under OUT and of its manifest bundle.
    std::string platformName = "Android";
};

struct PackReport {
    size_t scriptBundles = 0;
    size_t resBundles = 0;
    // What the output will not do that its author may expect (printed by `larkmoor pack`).
    std::vector<std::string> warnings;
};

class Packer {
public:
    // Packs what the options name. Throws std::runtime_error with a clear message on bad input
    // (missing folder, two modules in one bundle, unreadable file).
    static PackReport Pack(const PackOptions& options);
    // Packs every ".lua" file under `scriptsDir` into `outScriptDir` and writes its manifest bundle
    // "Script" there; returns the number of script bundles.
    static size_t PackScripts(const std::string& scriptsDir, const std::string& outScriptDir, bool abEncrypt);
    // Packs the resource tree `resDir` into `outDir` (one bundle per asset, UI packages one per
    // folder) with the manifest bundle `manifestName` there; dependencies follow the references
    // between assets. Every asset is read once as the host would, so a broken one fails the pack.
    // Returns the number of bundles.
    static size_t PackResources(const std::string& resDir, const std::string& outDir, const std::string& manifestName,
                                bool abEncrypt);
};
