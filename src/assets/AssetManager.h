// The asset facade: loads by path or bundle name through the loader of the current mode, a timed
// cache of objects that scripts fill and query, and the engine's late sprite-atlas requests.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "assets/IAssetLoader.h"
#include "config/CommonConfigs.h"
#include "platform/bundle/Assets.h"
#include "util/Singleton.h"

class CacheObject {
public:
    CacheObject(std::string name, platform::EngineObject obj);
    float startTick = 0;
    platform::EngineObject cacheObj;
    std::string cacheName;
    void UpdateTick();
};

class AssetManager : public SingletonMono<AssetManager> {
public:
    AssetLoadMode loadMode = AssetLoadMode::Editor;
    float clearCacheDuration = 0;
    float cacheDataResidentTime = 0;
    float cacheTimeTemp = 0;
    std::shared_ptr<IAssetLoader> editorLoader;
    std::shared_ptr<IAssetLoader> abLoader;
    std::map<std::string, std::shared_ptr<CacheObject>> cacheDataDic;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void initMode(AssetLoadMode mode, float duration, float time);
    void ReloadManifest();

    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& path) {
        return LoadAsset(std::type_index(typeid(T)), path).template As<T>();
    }
    platform::EngineObject LoadAsset(std::type_index type, const std::string& path);
    template <class T>
    void LoadAssetAsync(const std::string& abName, std::function<void(std::shared_ptr<T>)> onLoadComplete) {
        LoadAssetAsync(std::type_index(typeid(T)), abName, [cb = std::move(onLoadComplete)](platform::EngineObject o) {
            if (cb) cb(o.template As<T>());
        });
    }
    void LoadAssetAsync(std::type_index type, const std::string& abName,
                        std::function<void(platform::EngineObject)> onLoadComplete);

    platform::GameObjectPtr LoadAssetGameObject(const std::string& path);
    std::shared_ptr<platform::Texture2D> LoadAssetTexture2D(const std::string& abName);
    void LoadAssetGameObjectAsync(const std::string& abName,
                                  std::function<void(platform::GameObjectPtr)> onLoadComplete);
    void LoadAssetTexture2DAsync(const std::string& abName,
                                 std::function<void(std::shared_ptr<platform::Texture2D>)> onLoadComplete);
    void LoadAssetMaterialtAsync(const std::string& abName,
                                 std::function<void(std::shared_ptr<platform::Material>)> onLoadComplete);
    platform::AssetBundlePtr LoadAssetAssetBundle(const std::string& path);
    void UnloadAsset(const std::string& abName);

    std::shared_ptr<CacheObject> QueryCache(const std::string& path);
    void PushCache(const std::string& path, platform::EngineObject obj);
    void ClearCache();

    // Lets go of every template this manager holds that nothing else references: no scene object,
    // no cache entry, no other owner, and no script variable (`heldByScripts`, which Utils.CleanMemory
    // asks of the script environment). Returns how many went.
    size_t UnloadUnusedAssets(const std::function<bool(const void*)>& heldByScripts = nullptr);

    // The handler of the engine's late atlas requests.
    void RequestAtlas(const std::string& atlasName,
                      const std::function<void(std::shared_ptr<platform::SpriteAtlas>)>& action);

private:
    void Sweep();
    // Templates handed out stay alive until their bundle is unloaded: scripts hold scene objects
    // weakly, and a template is in no scene. One per path, the latest load.
    void Hold(const std::string& path, const platform::GameObjectPtr& tpl);
    std::map<std::string, platform::GameObjectPtr> heldTemplates_;
    IAssetLoader& Loader(const char* operation);
    std::mutex cacheLock_;
    size_t atlasHandler_ = 0;
};
