// The loader interface shared by the bundle loader and the editor loader. Typed loads go through a
// type tag so the interface stays virtual; the templates below are the typed front.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "platform/bundle/AssetBundle.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/Task.h"

class IAssetLoader {
public:
    virtual ~IAssetLoader() = default;

    // Resumable task: load the asset and hand it to `callback` (nothing when it cannot be loaded).
    virtual platform::Task LoadAssetAsync(std::type_index type, std::string abName,
                                          std::function<void(platform::EngineObject)> callback) = 0;
    virtual platform::EngineObject LoadAsset(std::type_index type, const std::string& abName) = 0;
    virtual void UnloadAsset(const std::string& abName) = 0;
    virtual platform::AssetBundlePtr LoadUIAssetBundle(const std::string& abName) = 0;
    virtual void ReloadManifest() = 0;

    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& abName) {
        return LoadAsset(std::type_index(typeid(T)), abName).template As<T>();
    }
    template <class T>
    platform::Task LoadAssetAsync(std::string abName, std::function<void(std::shared_ptr<T>)> callback) {
        return LoadAssetAsync(std::type_index(typeid(T)), std::move(abName),
                              [cb = std::move(callback)](platform::EngineObject o) {
                                  if (cb) cb(o.template As<T>());
                              });
    }
};
