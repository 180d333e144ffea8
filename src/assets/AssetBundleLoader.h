// Resource bundles: dependencies from the manifest, shared by reference count, asynchronous reads
// joined per bundle, unloaded when the last reference goes. UI package bundles are kept apart and
// never released.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/IAssetLoader.h"
#include "platform/bundle/Assets.h"
#include "platform/bundle/BundleManifest.h"

class AssetBundleObject {
public:
    enum class State { Loading, Loaded, Failed, Unloaded };

    std::string path;
    std::string fileName;
    platform::AssetBundlePtr assetBundle;
    int refCount = 0;
    std::vector<std::string> dependencies;
    State state = State::Loading;
    // For each unload the bundle survived while its first request was still taking dependencies:
    // how many it had taken (and that unload gave back). The ones taken later owe a release.
    std::vector<size_t> unloadedAtDependency;

    void Retain() { ++refCount; }
    // True when this call unloaded the bundle; the caller then forgets the object.
    bool Release(bool unloadAllLoadedObjects);
    // The asset `name` of `type` from the bundle, or nothing when the bundle is empty. Throws
    // BundleError when the entry is missing, of another type or damaged.
    platform::EngineObject LoadAsset(const std::string& name, std::type_index type,
                                     const platform::AssetRefs& refs) const;
};

class AssetBundleLoader : public IAssetLoader, public std::enable_shared_from_this<AssetBundleLoader> {
public:
    using BundleCallback = std::function<void(std::shared_ptr<AssetBundleObject>)>;
    // Stays loaded for the life of the process once loaded.
    static constexpr const char* kPinnedBundle = "sprites_p9.matab";

    // Shared by every loader; empty until loaded.
    static inline std::shared_ptr<const platform::BundleManifest> manifest;

    std::map<std::string, std::shared_ptr<AssetBundleObject>> assetBundleDict;
    std::map<std::string, std::shared_ptr<AssetBundleObject>> uiAssetBundleDict;

    // Loads the manifest (see LoadManifest); throws BundleError when it is needed and missing.
    AssetBundleLoader();

    void LoadManifest();
    void ReloadManifest() override;
    static std::string GetABFullPath(const std::string& abName);
    static int GetOffset(const platform::BundleManifest* manifest, const std::string& assetBundleName);

    using IAssetLoader::LoadAsset;
    using IAssetLoader::LoadAssetAsync;
    platform::EngineObject LoadAsset(std::type_index type, const std::string& abName) override;
    platform::Task LoadAssetAsync(std::type_index type, std::string abName,
                                  std::function<void(platform::EngineObject)> callback) override;
    platform::Task LoadAssetBundleAsync(std::string abName, BundleCallback callback);
    platform::Task CreateReq(std::shared_ptr<AssetBundleObject> ab, std::string path, std::string abName,
                             BundleCallback callback);
    void UnloadAsset(const std::string& abName) override;
    void UnloadAssetBundle(const std::string& abName);
    platform::AssetBundlePtr LoadUIAssetBundle(const std::string& abName) override;

    // How references inside an asset of `ab` are read: other assets from loaded bundles, clips from
    // `ab` itself.
    platform::AssetRefs RefsFor(const AssetBundleObject& ab) const;

private:
    void Unload(const std::string& abName, bool unloadAllLoadedObjects);
    // Loads `deps` for `ab` one after the other, recording each in ab->dependencies when `record`;
    // stops with `unloaded` set when `ab` is unloaded meanwhile.
    platform::Task LoadDependencies(std::shared_ptr<AssetBundleObject> ab, std::vector<std::string> deps, bool record,
                                    bool& unloaded);
    std::vector<std::string> DependenciesOf(const std::string& abName) const;
};
