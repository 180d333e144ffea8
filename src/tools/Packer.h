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
};

struct PackReport {
    size_t scriptBundles = 0;
    size_t resBundles = 0;
};

// The script bundle of a module path as `require` sees it ("UIGenCode/Loading/UI_LoadingPanel"):
// "l", then "_" and the directory path lower-cased with "/" turned into "_", then "_" and the
// module's own name lower-cased. Without the ".sc" suffix of the file.
std::string ScriptBundleName(std::string_view modulePath);
// The text asset holding the module inside its bundle: the last path segment, case kept, + ".bytes".
std::string ScriptAssetName(std::string_view modulePath);

class Packer {
public:
    // Packs what the options name. Throws std::runtime_error with a clear message on bad input
    // (missing folder, two modules in one bundle, unreadable file).
    static PackReport Pack(const PackOptions& options);
    // Packs every ".lua" file under `scriptsDir` into `outScriptDir` and writes its manifest bundle
    // "Script" there; returns the number of script bundles.
    static size_t PackScripts(const std::string& scriptsDir, const std::string& outScriptDir, bool abEncrypt);
};

// Writes `bytes` to a temporary file beside `path` and renames it over `path`, so readers never see
// half a file. Creates missing folders. Throws std::runtime_error on failure.
void WriteFileReplacing(const std::string& path, std::string_view bytes);
// The whole content of a file; throws std::runtime_error when it cannot be read.
std::string ReadWholeFile(const std::string& path);
