// Host.Resources: loading an asset by its path without naming its kind, and the unused-asset clean-up.
#include <stdexcept>
#include <string>
#include <typeindex>

#include "assets/AssetManager.h"
#include "assets/AssetManagerBinding.h"
#include "platform/bundle/Assets.h"
#include "platform/lua/Binding.h"
#include "platform/lua/EngineObjectConvert.h"

namespace lua = platform::lua;
using platform::EngineObject;

namespace {

struct Kind {
    const char* name;
    std::type_index type;
};
// The kinds scripts can hold, by the names they know them by.
const Kind kKinds[] = {
    {"Texture2D", typeid(platform::Texture2D)},   {"Material", typeid(platform::Material)},
    {"TextAsset", typeid(platform::TextAsset)},   {"SoundBank", typeid(platform::SoundBank)},
    {"GameObject", typeid(platform::GameObject)},
};

// The kind a path names by its extension: a resource file ("Texture/tile.png") or a bundle
// ("tile.pngab"). Nothing for an extension of no kind.
const Kind* KindOfPath(const std::string& path) {
    size_t dot = path.rfind('.'), slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
    std::string ext = path.substr(dot);
    if (ext.size() > 3 && ext.compare(ext.size() - 2, 2, "ab") == 0) ext.resize(ext.size() - 2);
    for (const Kind& k : kKinds)
        if (const platform::AssetKind* a = platform::AssetKindOf(k.type); a && a->extension == ext) return &k;
    return nullptr;
}

const Kind& KindNamed(const std::string& name) {
    for (const Kind& k : kKinds)
        if (name == k.name) return k;
    throw lua::BindingError("Resources.Load: no asset kind '" + name +
                            "' (Texture2D, Material, TextAsset, SoundBank, GameObject)");
}

AssetManager& Manager(const char* operation) {
    auto m = AssetManager::Instance();
    if (!m) throw lua::BindingError(std::string("Resources.") + operation + ": there is no asset manager");
    return *m;
}

EngineObject Load(const std::string& path, const Kind& kind) {
    AssetManager& m = Manager("Load");
    // Templates go through the manager's own call, which keeps them while the scripts use them.
    if (kind.type == std::type_index(typeid(platform::GameObject))) return EngineObject(m.LoadAssetGameObject(path));
    return m.LoadAsset(kind.type, path);
}

}  // namespace

void BindResources(lua::State& state) {
    struct ResourcesTag {};
    lua::Bind<ResourcesTag>(state, "Resources")
        .Static("Load",
                [](std::string path) {
                    const Kind* kind = KindOfPath(path);
                    if (!kind)
                        throw lua::BindingError("Resources.Load: the kind of '" + path +
                                                "' is not known by its extension; name it");
                    return Load(path, *kind);
                })
        .Static("Load", [](std::string path, std::string kind) { return Load(path, KindNamed(kind)); })
        .Static("UnloadUnusedAssets", [] {
            auto m = AssetManager::Instance();
            return m ? static_cast<int>(m->UnloadUnusedAssets()) : 0;
        });
}
