// AssetManager and the asset types as the scripts see them.
#include "assets/AssetManagerBinding.h"

#include "assets/AssetManager.h"
#include "platform/lua/Binding.h"
#include "platform/lua/EngineObjectConvert.h"

namespace lua = platform::lua;
using platform::EngineObject;
using platform::GameObjectPtr;

// The typed loads of AssetManager are templates with no single address to bind, so scripts get the
// per-type methods instead.
void BindAssetManager(lua::State& state) {
    // These are the two modes that AssetManager's loads accept.
    lua::BindEnum<AssetLoadMode>(state, "AssetLoadMode",
                                 {{"Editor", AssetLoadMode::Editor}, {"AssetBundler", AssetLoadMode::AssetBundler}});
    lua::Bind<platform::Texture2D>(state, "Texture2D")
        .Getter("name", [](platform::Texture2D* t) { return t->name; })
        .Getter("width", [](platform::Texture2D* t) { return t->width; })
        .Getter("height", [](platform::Texture2D* t) { return t->height; });
    lua::Bind<platform::Material>(state, "Material")
        .Getter("name", [](platform::Material* m) { return m->name; })
        .Getter("shader", [](platform::Material* m) { return m->shader; })
        .Getter("mainTexture", [](platform::Material* m) { return m->mainTexture; });
    // The lambda returns by value, so each read of bytes copies that member; a script reading it
    // repeatedly does better to keep the result.
    lua::Bind<platform::TextAsset>(state, "TextAsset")
        .Getter("name", [](platform::TextAsset* t) { return t->name; })
        .Getter("bytes", [](platform::TextAsset* t) { return t->bytes; });
    // Writing startTick moves the expiry: with a residence of 60, setting it to 200 keeps the
    // entry until 260. cacheName affects just the text Sweep logs, not the key. Assigning cacheObj
    // is how a stored object is replaced, since PushCache on a known path keeps the old one.
    lua::Bind<CacheObject>(state, "CacheObject")
        .Property("startTick", &CacheObject::startTick)
        .Property("cacheName", &CacheObject::cacheName)
        .Accessor(
            "cacheObj", [](CacheObject* c) { return c->cacheObj; },
            [](CacheObject* c, EngineObject o) { c->cacheObj = std::move(o); });

    // Instance is looked up on each access rather than captured once. The properties at the end
    // are read afresh by each load or update, so a script's change takes effect without another
    // initMode.
    lua::Bind<AssetManager>(state, "AssetManager")
        .StaticGetter("Instance", [] { return AssetManager::Instance(); })
        .Method("initMode", [](AssetManager* m, AssetLoadMode mode, float duration,
                               float time) { m->initMode(mode, duration, time); })
        .Method("ReloadManifest", &AssetManager::ReloadManifest)
        .Method("LoadAssetGameObject", &AssetManager::LoadAssetGameObject)
        .Method("LoadAssetAssetBundle", &AssetManager::LoadAssetAssetBundle)
        .Method("LoadAssetGameObjectAsync",
                [](AssetManager* m, std::string abName, std::function<void(GameObjectPtr)> cb) {
                    // The script's callback gets null when the load gives nothing, so it has to
                    // test its argument.
                    m->LoadAssetGameObjectAsync(abName, std::move(cb));
                })
        .Method("LoadAssetTexture2D", &AssetManager::LoadAssetTexture2D)
        .Method("LoadAssetTexture2DAsync",
                [](AssetManager* m, std::string abName, std::function<void(std::shared_ptr<platform::Texture2D>)> cb) {
                    // Textures do not pass through Hold, so the manager keeps no reference of its
                    // own once the callback returns.
                    m->LoadAssetTexture2DAsync(abName, std::move(cb));
                })
        .Method("LoadAssetMaterialtAsync",
                [](AssetManager* m, std::string abName, std::function<void(std::shared_ptr<platform::Material>)> cb) {
                    // Materials are not held either. Scripts find this method by the exact
                    // registered string, so renaming it means changing them too.
                    m->LoadAssetMaterialtAsync(abName, std::move(cb));
                })
        .Method("UnloadAsset", &AssetManager::UnloadAsset)
        .Method("QueryCache", &AssetManager::QueryCache)
        .Method("PushCache",
                [](AssetManager* m, std::string path, EngineObject obj) { m->PushCache(path, std::move(obj)); })
        .Method("ClearCache", &AssetManager::ClearCache)
        .Property("loadMode", &AssetManager::loadMode)
        .Property("clearCacheDuration", &AssetManager::clearCacheDuration)
        .Property("cacheDataResidentTime", &AssetManager::cacheDataResidentTime);
}
