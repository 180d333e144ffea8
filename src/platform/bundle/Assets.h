// The asset types read from bundle entries (or loose files of the resource tree) and their readers.
//
// Entry extensions: ".png" texture, ".prefab" scene-object template, ".mat" material, ".soundbank"
// sound bank, ".spriteatlas" sprite atlas, ".bytes" text; template, material, bank and atlas are
// JSON. Inside an asset, another asset is named by its path in the resource tree ("Texture/tile.png");
// whoever calls a reader says how such a reference is read (a dependency bundle, a loose file).
#pragma once

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/engine/EngineAssets.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/GameObject.h"

namespace platform {

// An audio clip as its encoded file; decoding belongs to the audio back end.
class AudioClip : public Asset {
public:
    std::string data;
    void Destroy() override;
};

// A named sound: clip variants and how to play them. The bank owns its clips.
class SoundBank : public Asset {
public:
    std::vector<std::shared_ptr<AudioClip>> audioClips;
    bool isSpatial = false;
    float maxDistance = 100;
    float minDistance = 10;
    float volumeScale = 1;
    bool isLooping = false;
    std::string audioMixerGroup;  // output route by name; empty: the default route
    // A uniformly random clip (no repeat rule).
    std::shared_ptr<AudioClip> RandomClip() const;
    void Destroy() override;
};

// Sprites cut from one texture.
class SpriteAtlas : public Asset {
public:
    std::shared_ptr<Texture2D> texture;
    std::vector<Sprite> sprites;
    const Sprite* GetSprite(const std::string& spriteName) const;
    int spriteCount() const { return static_cast<int>(sprites.size()); }
    void Destroy() override;
};

// The engine's late-bound atlases: a renderer that shows a sprite whose atlas is not loaded asks for
// it by name, and whoever registered a handler loads it and hands it to `receive`.
class SpriteAtlasManager {
public:
    using Receive = std::function<void(std::shared_ptr<SpriteAtlas>)>;
    using Handler = std::function<void(const std::string& atlasName, const Receive& receive)>;
    static size_t AddAtlasRequested(Handler handler);
    static void RemoveAtlasRequested(size_t id);
    // Asks every handler in registration order; false when none is registered.
    static bool RequestAtlas(const std::string& atlasName, const Receive& receive);
};

class TextAsset : public Asset {
public:
    std::string bytes;
};

// Reads what a reference names; throws BundleError when it cannot.
using ReferenceReader = std::function<std::string(const std::string& ref)>;
struct AssetRefs {
    ReferenceReader other;       // assets elsewhere in the resource tree (dependency bundles)
    ReferenceReader sameBundle;  // files packed beside the asset (a bank's clips)
};

// Readers. Each throws BundleError naming `source` on malformed input or a reference that cannot
// be read; none of them keeps a pointer into its input.
std::shared_ptr<Texture2D> ReadTexture(std::string_view png, const std::string& name, const std::string& source);
std::shared_ptr<Material> ReadMaterial(std::string_view json, const std::string& name, const std::string& source,
                                       const AssetRefs& refs);
std::shared_ptr<SoundBank> ReadSoundBank(std::string_view json, const std::string& name, const std::string& source,
                                         const AssetRefs& refs);
std::shared_ptr<SpriteAtlas> ReadSpriteAtlas(std::string_view json, const std::string& name, const std::string& source,
                                             const AssetRefs& refs);
// A scene-object template: a tree of objects outside the scene, to be copied into it with
// GameObject::Instantiate.
GameObjectPtr ReadTemplate(std::string_view json, const std::string& name, const std::string& source,
                           const AssetRefs& refs);

// The references an asset's JSON makes: `other` ones name assets of the tree, `sameBundle` ones
// files to pack with it. Throws BundleError on malformed JSON.
struct AssetReferences {
    std::vector<std::string> other;
    std::vector<std::string> sameBundle;
};
AssetReferences ReferencesOf(std::string_view json, const std::string& extension, const std::string& source);

// One kind of asset: its entry extension and its reader.
struct AssetKind {
    std::type_index type;
    std::string extension;
    std::function<EngineObject(std::string_view bytes, const std::string& name, const std::string& source,
                               const AssetRefs& refs)>
        read;
    // How an object of this kind is destroyed when its bundle is unloaded with its objects.
    std::function<void(const EngineObject&)> destroy;
};
// The kind of `type`, or null when no reader exists for it.
const AssetKind* AssetKindOf(std::type_index type);
template <class T>
const AssetKind* AssetKindOf() {
    return AssetKindOf(std::type_index(typeid(T)));
}

}  // namespace platform
