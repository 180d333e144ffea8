// Editor load mode: assets read by full path from the loose resource tree.
#include "assets/EditorAssetLoader.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "assets/ResourceNames.h"
#include "config/CommonConfigs.h"
#include "platform/bundle/Assets.h"
#include "platform/bundle/BundleError.h"
#include "platform/engine/EngineLog.h"

namespace {
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    std::ostringstream ss;
    ss << f.rdbuf();
    return std::move(ss).str();
}

// References name files of the tree by their path under its root.
platform::AssetRefs TreeRefs() {
    platform::ReferenceReader read = [](const std::string& ref) -> std::string {
        auto bytes = ReadFile(CommonConfigs::gameResPath + "/" + ref);
        if (!bytes)
            throw platform::BundleError("reference \"" + ref + "\": no such file under " + CommonConfigs::gameResPath);
        return *bytes;
    };
    // One reader serves both kinds of reference, since in the tree either is simply a file.
    return {read, read};
}
}  // namespace

platform::EngineObject EditorAssetLoader::LoadAsset(std::type_index type, const std::string& path) {
    std::error_code ec;
    // The error_code form reports failure as false instead of throwing; directories are refused
    // too.
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    const platform::AssetKind* kind = platform::AssetKindOf(type);
    auto bytes = ReadFile(path);
    if (!kind || !bytes) return {};
    try {
        return kind->read(*bytes, BundleAssetName(path), path, TreeRefs());
    } catch (const std::exception& e) {
        platform::EngineLog::Error(std::string("[EditorAssetLoader] ") + e.what());
        return {};
    }
}

platform::Task EditorAssetLoader::LoadAssetAsync(std::type_index type, std::string path,
                                                 std::function<void(platform::EngineObject)> callback) {
    // Held in the coroutine's frame, this keeps the loader alive across the wait below.
    auto self = shared_from_this();
    platform::EngineObject asset = LoadAsset(type, path);
    co_await platform::NextFrame{};
    if (callback) callback(asset);
}
