// The asset facade: load modes, the timed object cache and late sprite-atlas requests.
#include "assets/AssetManager.h"

#include <stdexcept>

#include "assets/AssetBundleLoader.h"
#include "assets/EditorAssetLoader.h"
#include "assets/PathUtils.h"
#include "platform/engine/Engine.h"
#include "util/Log.h"

namespace {
float Now() {
    platform::Engine* e = platform::Engine::Current();
    return e ? static_cast<float>(e->realtimeSinceStartup()) : 0.0f;
}
}  // namespace

CacheObject::CacheObject(std::string name, platform::EngineObject obj)
    : cacheObj(std::move(obj)), cacheName(std::move(name)) {}

void CacheObject::UpdateTick() { startTick = Now(); }

void AssetManager::Awake() {
    std::weak_ptr<Component> weak = weak_from_this();
    atlasHandler_ = platform::SpriteAtlasManager::AddAtlasRequested(
        [weak](const std::string& name, const platform::SpriteAtlasManager::Receive& receive) {
            auto self = std::static_pointer_cast<AssetManager>(weak.lock());
            if (self && !self->destroyed()) self->RequestAtlas(name, receive);
        });
}

void AssetManager::OnDestroy() { platform::SpriteAtlasManager::RemoveAtlasRequested(atlasHandler_); }

size_t AssetManager::UnloadUnusedAssets(const std::function<bool(const void*)>& heldByScripts) {
    size_t unloaded = 0;
    for (auto it = heldTemplates_.begin(); it != heldTemplates_.end();) {
        // A count of 1 is the map's own reference; the script check runs just for templates that
        // pass this test.
        if (it->second.use_count() == 1 && !(heldByScripts && heldByScripts(it->second.get()))) {
            GM::Log::i("[AssetManager]unloaded unused " + it->first);
            it = heldTemplates_.erase(it);
            ++unloaded;
        } else {
            ++it;
        }
    }
    return unloaded;
}

void AssetManager::initMode(AssetLoadMode mode, float duration, float time) {
    loadMode = mode;
    clearCacheDuration = duration;
    cacheDataResidentTime = time;
    // Both loaders are made whatever the mode, because loadMode can be switched later and
    // LoadAssetAssetBundle uses abLoader in either mode. Building the bundle loader may throw
    // BundleError, after the mode and timings have been set.
    editorLoader = std::make_shared<EditorAssetLoader>();
    abLoader = std::make_shared<AssetBundleLoader>();
}

void AssetManager::ReloadManifest() {
    if (abLoader) abLoader->ReloadManifest();
}

IAssetLoader& AssetManager::Loader(const char* operation) {
    auto& loader = loadMode == AssetLoadMode::AssetBundler ? abLoader : editorLoader;
    if (!loader) throw std::logic_error(std::string("AssetManager.") + operation + ": initMode has not been called");
    return *loader;
}

platform::EngineObject AssetManager::LoadAsset(std::type_index type, const std::string& path) {
    // An unknown mode gives an empty object here, before Loader would pick the editor loader for
    // it.
    if (loadMode != AssetLoadMode::AssetBundler && loadMode != AssetLoadMode::Editor) return {};
    return Loader("LoadAsset").LoadAsset(type, path);
}

void AssetManager::LoadAssetAsync(std::type_index type, const std::string& abName,
                                  std::function<void(platform::EngineObject)> onLoadComplete) {
    if (loadMode != AssetLoadMode::AssetBundler && loadMode != AssetLoadMode::Editor) return;
    StartCoroutine(Loader("LoadAssetAsync").LoadAssetAsync(type, abName, std::move(onLoadComplete)));
}

void AssetManager::Hold(const std::string& path, const platform::GameObjectPtr& tpl) {
    // A failed load leaves an earlier template for the path in place.
    if (tpl) heldTemplates_[path] = tpl;
}

platform::GameObjectPtr AssetManager::LoadAssetGameObject(const std::string& path) {
    auto tpl = LoadAsset<platform::GameObject>(path);
    Hold(path, tpl);
    return tpl;
}

std::shared_ptr<platform::Texture2D> AssetManager::LoadAssetTexture2D(const std::string& abName) {
    return LoadAsset<platform::Texture2D>(abName);
}

void AssetManager::LoadAssetGameObjectAsync(const std::string& abName,
                                            std::function<void(platform::GameObjectPtr)> onLoadComplete) {
    std::weak_ptr<Component> weak = weak_from_this();
    LoadAssetAsync<platform::GameObject>(abName,
                                         [weak, abName, cb = std::move(onLoadComplete)](platform::GameObjectPtr g) {
                                             // The template is held before the callback sees it.
                                             // If the manager is gone, the callback still runs but
                                             // nothing is held.
                                             if (auto self = std::static_pointer_cast<AssetManager>(weak.lock()))
                                                 self->Hold(abName, g);
                                             if (cb) cb(g);
                                         });
}

void AssetManager::LoadAssetTexture2DAsync(const std::string& abName,
                                           std::function<void(std::shared_ptr<platform::Texture2D>)> onLoadComplete) {
    LoadAssetAsync<platform::Texture2D>(abName, std::move(onLoadComplete));
}

void AssetManager::LoadAssetMaterialtAsync(const std::string& abName,
                                           std::function<void(std::shared_ptr<platform::Material>)> onLoadComplete) {
    LoadAssetAsync<platform::Material>(abName, std::move(onLoadComplete));
}

platform::AssetBundlePtr AssetManager::LoadAssetAssetBundle(const std::string& path) {
    // UI bundles come from the bundle loader in either mode, so this bypasses Loader.
    if (!abLoader) throw std::logic_error("AssetManager.LoadAssetAssetBundle: initMode has not been called");
    return abLoader->LoadUIAssetBundle(path);
}

void AssetManager::UnloadAsset(const std::string& abName) {
    if (loadMode != AssetLoadMode::AssetBundler) return;
    Loader("UnloadAsset").UnloadAsset(abName);
    heldTemplates_.erase(abName);
}

std::shared_ptr<CacheObject> AssetManager::QueryCache(const std::string& path) {
    // Reading does not renew the stamp, so a frequently queried entry still expires.
    auto it = cacheDataDic.find(path);
    return it == cacheDataDic.end() ? nullptr : it->second;
}

void AssetManager::PushCache(const std::string& path, platform::EngineObject obj) {
    GM::Log::i("[AssetManager]加入缓存：" + path);
    std::lock_guard lock(cacheLock_);
    auto it = cacheDataDic.find(path);
    // For a known path the stored object stays and obj is dropped; just the stamp is renewed.
    if (it != cacheDataDic.end()) {
        it->second->UpdateTick();
        return;
    }
    auto entry = std::make_shared<CacheObject>(path, std::move(obj));
    cacheDataDic.emplace(path, entry);
    // Without this stamp startTick would stay 0: at 500 seconds of uptime with a residence of 60,
    // 500 > 0 + 60 and the next sweep would remove the new entry.
    entry->UpdateTick();
}

void AssetManager::ClearCache() { cacheDataDic.clear(); }

void AssetManager::Update() {
    // A negative duration switches sweeping off; 0 sweeps on every update.
    if (clearCacheDuration < 0) return;
    platform::Engine* e = platform::Engine::Current();
    cacheTimeTemp += e ? static_cast<float>(e->deltaTime()) : 0.0f;
    if (cacheTimeTemp >= clearCacheDuration) {
        Sweep();
        // The remainder carries over, so with a duration of 10 a total of 10.3 leaves 0.3.
        cacheTimeTemp -= clearCacheDuration;
    }
}

void AssetManager::Sweep() {
    const float now = Now();
    // Entries are removed by the key they are stored under: scripts may rename an entry's cacheName.
    std::vector<std::pair<std::string, std::shared_ptr<CacheObject>>> snapshot(cacheDataDic.begin(),
                                                                               cacheDataDic.end());
    // Looping over the copy lets entries be erased from the map, and keeps each one alive until
    // the loop ends.
    for (auto& [key, entry] : snapshot) {
        // An entry stamped 100 with a residence of 60 stays at 160 and goes after that.
        if (!(now > entry->startTick + cacheDataResidentTime)) continue;
        GM::Log::i("[AssetManager]过期清理：" + entry->cacheName);
        auto it = cacheDataDic.find(key);
        if (it != cacheDataDic.end() && it->second == entry) cacheDataDic.erase(it);
    }
}

void AssetManager::RequestAtlas(const std::string& atlasName,
                                const std::function<void(std::shared_ptr<platform::SpriteAtlas>)>& action) {
    // The load is synchronous, so action runs before this returns, with null if nothing was
    // loaded. GetAtlasPath follows CommonConfigs::loadAssetMode while the load follows loadMode,
    // so the two must agree.
    action(LoadAsset<platform::SpriteAtlas>(PathUtils::GetAtlasPath(atlasName)));
}
