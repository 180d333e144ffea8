// Editor load mode: assets by full path from the loose resource tree. A path whose file exists
// loads; any other gives nothing (asynchronous loads answer one frame after the request).
#pragma once

#include <memory>

#include "assets/IAssetLoader.h"

class EditorAssetLoader : public IAssetLoader, public std::enable_shared_from_this<EditorAssetLoader> {
public:
    using IAssetLoader::LoadAsset;
    using IAssetLoader::LoadAssetAsync;
    platform::EngineObject LoadAsset(std::type_index type, const std::string& path) override;
    platform::Task LoadAssetAsync(std::type_index type, std::string path,
                                  std::function<void(platform::EngineObject)> callback) override;
    void UnloadAsset(const std::string&) override {}
    platform::AssetBundlePtr LoadUIAssetBundle(const std::string&) override { return nullptr; }
    void ReloadManifest() override {}
};
