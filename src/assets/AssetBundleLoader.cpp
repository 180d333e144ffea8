// Resource bundles by manifest: dependencies, reference counts, joined asynchronous reads, unloading.
#include "assets/AssetBundleLoader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "assets/ResourceNames.h"
#include "config/CommonConfigs.h"
#include "platform/bundle/AssetBuffers.h"
#include "platform/bundle/BundleError.h"
#include "platform/engine/EngineLog.h"

using platform::AssetBundle;
using platform::BundleError;
using platform::EngineLog;
using platform::EngineObject;
using platform::NextFrame;
using platform::Task;

bool AssetBundleObject::Release(bool unloadAllLoadedObjects) {
    if (fileName == AssetBundleLoader::kPinnedBundle) return false;
    if (refCount-- != 1) return false;
    if (assetBundle) {
        assetBundle->Unload(unloadAllLoadedObjects);
        assetBundle.reset();
    }
    state = State::Unloaded;
    return true;
}

EngineObject AssetBundleObject::LoadAsset(const std::string& name, std::type_index type,
                                          const platform::AssetRefs& refs) const {
    if (!assetBundle) return {};
    const platform::AssetKind* kind = platform::AssetKindOf(type);
    if (!kind) throw BundleError(fileName + ": no reader for the requested type");
    std::string entry = name + kind->extension;
    std::string why;
    auto bytes = assetBundle->ReadEntry(entry, &why);
    if (!bytes) {
        // Names are matched without regard to case, as bundle names are lower-cased on packing.
        for (const auto& e : assetBundle->GetAllAssetNames())
            if (e.size() == entry.size() && std::equal(e.begin(), e.end(), entry.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                })) {
                entry = e;
                bytes = assetBundle->ReadEntry(entry, &why);
                break;
            }
    }
    if (!bytes) throw BundleError(why);
    EngineObject obj = kind->read(*bytes, name, fileName + "/" + entry, refs);
    platform::buffers::GiveBack(std::move(*bytes));  // readers keep no pointer into their input
    assetBundle->TrackLoadedObject([kind, weak = EngineObject::Weak(obj)] {
        if (auto o = weak.lock()) kind->destroy(o);
    });
    return obj;
}

AssetBundleLoader::AssetBundleLoader() { LoadManifest(); }

void AssetBundleLoader::LoadManifest() {
    if (CommonConfigs::loadAssetMode != AssetLoadMode::AssetBundler || manifest) return;
    std::string path = CommonConfigs::StreamingAssetManifestPath;
    std::error_code ec;
    if (!CommonConfigs::isUseLocal && std::filesystem::exists(CommonConfigs::gameDataAssetManifestPath, ec))
        path = CommonConfigs::gameDataAssetManifestPath;
    manifest = std::make_shared<const platform::BundleManifest>(platform::BundleManifest::LoadFile(path));
}

void AssetBundleLoader::ReloadManifest() {
    manifest.reset();
    LoadManifest();
}

std::string AssetBundleLoader::GetABFullPath(const std::string& abName) {
    std::string w = CommonConfigs::gameDataAssetABRootPath + "/" + abName;
    std::error_code ec;
    if (CommonConfigs::isUseLocal || !std::filesystem::exists(w, ec))
        return CommonConfigs::StreamingAssetABRootPath + "/" + abName;
    return w;
}

int AssetBundleLoader::GetOffset(const platform::BundleManifest* m, const std::string& assetBundleName) {
    return m ? m->GetOffset(assetBundleName, CommonConfigs::isABEncrypt) : 0;
}

std::vector<std::string> AssetBundleLoader::DependenciesOf(const std::string& abName) const {
    return manifest ? manifest->GetAllDependencies(abName) : std::vector<std::string>{};
}

platform::AssetRefs AssetBundleLoader::RefsFor(const AssetBundleObject& ab) const {
    platform::AssetRefs refs;
    refs.other = [this](const std::string& ref) -> std::string {
        const std::string bundle = ResourceBundleName(ref);
        auto it = assetBundleDict.find(bundle);
        if (bundle.empty() || it == assetBundleDict.end() || !it->second->assetBundle)
            throw BundleError("reference \"" + ref + "\": bundle " + (bundle.empty() ? "(none)" : bundle) +
                              " is not loaded");
        const std::string entry = BundleAssetName(bundle) + EntryExtensionFor(ExtensionOf(ref));
        std::string why;
        auto bytes = it->second->assetBundle->ReadEntry(entry, &why);
        if (!bytes) throw BundleError("reference \"" + ref + "\": " + why);
        return *bytes;
    };
    platform::AssetBundlePtr own = ab.assetBundle;
    refs.sameBundle = [own](const std::string& ref) -> std::string {
        std::string why;
        auto bytes = own ? own->ReadEntry(ref, &why) : std::nullopt;
        if (!bytes) throw BundleError("file \"" + ref + "\": " + why);
        return *bytes;
    };
    return refs;
}

EngineObject AssetBundleLoader::LoadAsset(std::type_index type, const std::string& abName) {
    std::vector<std::string> names = DependenciesOf(abName);
    names.push_back(abName);
    std::vector<std::shared_ptr<AssetBundleObject>> held;
    for (const auto& name : names) {
        auto it = assetBundleDict.find(name);
        std::shared_ptr<AssetBundleObject> ab;
        if (it != assetBundleDict.end()) {
            ab = it->second;
        } else {
            ab = std::make_shared<AssetBundleObject>();
            ab->path = GetABFullPath(name);
            ab->fileName = name;
            std::string why;
            ab->assetBundle =
                AssetBundle::LoadFromFile(ab->path, static_cast<uint64_t>(GetOffset(manifest.get(), name)), &why);
            ab->state = ab->assetBundle ? AssetBundleObject::State::Loaded : AssetBundleObject::State::Failed;
            if (!ab->assetBundle) EngineLog::Error("[AssetBundleLoader] " + why);
            assetBundleDict[name] = ab;
        }
        ab->Retain();
        held.push_back(ab);
    }

    EngineObject asset;
    const auto& main = held.back();
    try {
        asset = main->LoadAsset(BundleAssetName(main->path), type, RefsFor(*main));
    } catch (const std::exception& e) {
        EngineLog::Error("[AssetBundleLoader] " + abName + ": " + e.what());
    }
    // Dependencies first, then the bundle itself, without destroying what was loaded.
    for (const auto& ab : held)
        if (ab->Release(false)) {
            auto it = assetBundleDict.find(ab->fileName);
            if (it != assetBundleDict.end() && it->second == ab) assetBundleDict.erase(it);
        }
    return asset;
}

Task AssetBundleLoader::LoadAssetBundleAsync(std::string abName, BundleCallback callback) {
    auto self = shared_from_this();
    auto it = assetBundleDict.find(abName);
    if (it == assetBundleDict.end()) {
        auto ab = std::make_shared<AssetBundleObject>();
        ab->path = GetABFullPath(abName);
        ab->fileName = abName;
        ab->refCount = 1;
        assetBundleDict[abName] = ab;  // at once, so later requests join this one
        bool unloaded = false;
        co_await LoadDependencies(ab, DependenciesOf(abName), true, unloaded);
        if (unloaded) {
            if (callback) callback(nullptr);
            co_return;
        }
        co_await CreateReq(ab, ab->path, abName, std::move(callback));
        co_return;
    }
    auto ab = it->second;
    // The reference is taken on joining, not after the wait: otherwise the request being joined
    // could finish and release the bundle in between, and this one would find it gone.
    ab->Retain();
    while (ab->state == AssetBundleObject::State::Loading) co_await NextFrame{};
    if (ab->state == AssetBundleObject::State::Unloaded) {
        // Released by more unloads than loads while we waited: load it afresh.
        co_await LoadAssetBundleAsync(abName, std::move(callback));
        co_return;
    }
    if (ab->state != AssetBundleObject::State::Loaded) {
        // The read this request joined failed (already logged); its entry is gone.
        if (callback) callback(nullptr);
        co_return;
    }
    // The same dependencies as the request that loaded it, one reference each.
    bool unloaded = false;
    co_await LoadDependencies(ab, std::vector<std::string>(ab->dependencies), false, unloaded);
    if (callback) callback(unloaded ? nullptr : ab);
}

Task AssetBundleLoader::LoadDependencies(std::shared_ptr<AssetBundleObject> ab, std::vector<std::string> deps,
                                         bool record, bool& unloaded) {
    auto self = shared_from_this();
    for (size_t i = 0; i < deps.size(); ++i) {
        const std::string& dep = deps[i];
        // Recorded before the wait, when its reference is taken: an unload of `ab` meanwhile then
        // releases exactly the dependencies this request holds.
        if (record) ab->dependencies.push_back(dep);
        auto it = assetBundleDict.find(dep);
        std::shared_ptr<AssetBundleObject> joined = it == assetBundleDict.end() ? nullptr : it->second;
        std::shared_ptr<AssetBundleObject> got;
        co_await LoadAssetBundleAsync(dep, [&got](std::shared_ptr<AssetBundleObject> o) { got = std::move(o); });
        if (ab->state == AssetBundleObject::State::Unloaded) {
            // The unload released the reference taken on `dep`; a joined entry that was dropped
            // meanwhile and read afresh holds a new one nobody else will give back.
            if (got && joined && got != joined) UnloadAssetBundle(dep);
            unloaded = true;
            co_return;
        }
        // An unload that came before this dependency was taken (a joined request kept the bundle
        // alive) gave back only those taken until then; it owes this one its release.
        if (record && got)
            for (size_t at : ab->unloadedAtDependency)
                if (at <= i) UnloadAssetBundle(dep);
    }
}

Task AssetBundleLoader::CreateReq(std::shared_ptr<AssetBundleObject> ab, std::string path, std::string abName,
                                  BundleCallback callback) {
    auto self = shared_from_this();
    auto op = AssetBundle::LoadFromFileAsync(path, static_cast<uint64_t>(GetOffset(manifest.get(), abName)));
    platform::AssetBundlePtr bundle = co_await op;
    if (ab->state == AssetBundleObject::State::Unloaded) {
        // Released while its file was being read. Nothing was loaded from it yet, and a newer
        // request for the same file may have joined this read and holds the same bundle: only
        // the reference is dropped.
        bundle.reset();
        if (callback) callback(nullptr);
        co_return;
    }
    if (!bundle) {
        // The reader logged why. Drop the entry and the references taken on its dependencies, so
        // that joined requests end and nothing stays held for a bundle that never loaded.
        ab->state = AssetBundleObject::State::Failed;
        if (auto it = assetBundleDict.find(abName); it != assetBundleDict.end() && it->second == ab)
            assetBundleDict.erase(it);
        for (const auto& dep : ab->dependencies) UnloadAssetBundle(dep);
        if (callback) callback(nullptr);
        co_return;
    }
    ab->assetBundle = bundle;
    ab->state = AssetBundleObject::State::Loaded;
    if (callback) callback(ab);
}

Task AssetBundleLoader::LoadAssetAsync(std::type_index type, std::string abName,
                                       std::function<void(EngineObject)> callback) {
    auto self = shared_from_this();
    std::shared_ptr<AssetBundleObject> ab;
    co_await LoadAssetBundleAsync(abName, [&ab](std::shared_ptr<AssetBundleObject> o) { ab = std::move(o); });
    if (!ab) {
        if (callback) callback({});
        co_return;
    }
    EngineObject asset;
    try {
        asset = ab->LoadAsset(BundleAssetName(ab->path), type, RefsFor(*ab));
    } catch (const std::exception& e) {
        EngineLog::Error("[AssetBundleLoader] " + abName + ": " + e.what());
    }
    try {
        if (callback) callback(asset);
    } catch (...) {
        UnloadAssetBundle(abName);
        throw;
    }
    UnloadAssetBundle(abName);
}

void AssetBundleLoader::Unload(const std::string& abName, bool unloadAllLoadedObjects) {
    auto it = assetBundleDict.find(abName);
    if (it == assetBundleDict.end()) return;
    auto ab = it->second;
    if (ab->state == AssetBundleObject::State::Loading) ab->unloadedAtDependency.push_back(ab->dependencies.size());
    for (const auto& dep : std::vector<std::string>(ab->dependencies)) Unload(dep, unloadAllLoadedObjects);
    if (ab->Release(unloadAllLoadedObjects)) {
        auto again = assetBundleDict.find(abName);
        if (again != assetBundleDict.end() && again->second == ab) assetBundleDict.erase(again);
    }
}

void AssetBundleLoader::UnloadAsset(const std::string& abName) { Unload(abName, true); }
void AssetBundleLoader::UnloadAssetBundle(const std::string& abName) { Unload(abName, false); }

platform::AssetBundlePtr AssetBundleLoader::LoadUIAssetBundle(const std::string& abName) {
    if (auto it = uiAssetBundleDict.find(abName); it != uiAssetBundleDict.end()) {
        if (it->second->assetBundle) {
            it->second->Retain();
            return it->second->assetBundle;
        }
        uiAssetBundleDict.erase(it);
    }
    auto ab = std::make_shared<AssetBundleObject>();
    ab->path = GetABFullPath(abName);
    ab->fileName = abName;
    std::string why;
    ab->assetBundle =
        AssetBundle::LoadFromFile(ab->path, static_cast<uint64_t>(GetOffset(manifest.get(), abName)), &why);
    if (!ab->assetBundle) EngineLog::Error("[AssetBundleLoader] " + why);
    ab->state = ab->assetBundle ? AssetBundleObject::State::Loaded : AssetBundleObject::State::Failed;
    uiAssetBundleDict[abName] = ab;
    ab->Retain();
    return ab->assetBundle;
}
