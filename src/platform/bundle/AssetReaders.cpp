// Readers of the asset types: PNG through SDL2_image, the JSON kinds through the JSON facade.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <random>
#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/bundle/Assets.h"
#include "platform/bundle/BundleError.h"
#include "platform/engine/Renderers.h"
#include "platform/json/Json.h"

namespace platform {

void Texture2D::Destroy() {
    Asset::Destroy();
    std::vector<uint8_t>().swap(pixels);
    gpuTexture.reset();
    gpuOwner = nullptr;
}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, TextureFormat format) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("texture size must be positive");
    auto t = std::make_shared<Texture2D>();
    t->width = width;
    t->height = height;
    t->format = format;
    t->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4,
                     0);
    if (format == TextureFormat::RGB24)
        for (size_t i = 3; i < t->pixels.size(); i += 4) t->pixels[i] = 255;
    return t;
}
void Material::Destroy() {
    Asset::Destroy();
    mainTexture.reset();
}
void AudioClip::Destroy() {
    Asset::Destroy();
    std::string().swap(data);
}
void SoundBank::Destroy() {
    Asset::Destroy();
    for (auto& c : audioClips) c->Destroy();
    audioClips.clear();
}
void SpriteAtlas::Destroy() {
    Asset::Destroy();
    texture.reset();
    sprites.clear();
}

std::shared_ptr<AudioClip> SoundBank::RandomClip() const {
    if (audioClips.empty()) return nullptr;
    static thread_local std::mt19937 rng{std::random_device{}()};
    return audioClips[std::uniform_int_distribution<size_t>(0, audioClips.size() - 1)(rng)];
}

const Sprite* SpriteAtlas::GetSprite(const std::string& spriteName) const {
    for (const auto& s : sprites)
        if (s.name == spriteName) return &s;
    return nullptr;
}

namespace {
std::vector<std::pair<size_t, SpriteAtlasManager::Handler>>& AtlasHandlers() {
    static std::vector<std::pair<size_t, SpriteAtlasManager::Handler>> handlers;
    return handlers;
}
}  // namespace

size_t SpriteAtlasManager::AddAtlasRequested(Handler handler) {
    static size_t next = 0;
    AtlasHandlers().emplace_back(++next, std::move(handler));
    return next;
}

void SpriteAtlasManager::RemoveAtlasRequested(size_t id) {
    auto& h = AtlasHandlers();
    h.erase(std::remove_if(h.begin(), h.end(), [id](const auto& e) { return e.first == id; }), h.end());
}

bool SpriteAtlasManager::RequestAtlas(const std::string& atlasName, const Receive& receive) {
    auto handlers = AtlasHandlers();
    for (auto& [id, handler] : handlers) handler(atlasName, receive);
    return !handlers.empty();
}

namespace {
// Larger images are refused before decoding: a few header bytes must not make us allocate gigabytes.
constexpr uint32_t kMaxTextureSide = 8192;
// Templates nest; a bound keeps a hostile file from exhausting the stack or the scene.
constexpr int kMaxTemplateDepth = 64;
constexpr size_t kMaxTemplateNodes = 20000;

[[noreturn]] void Bad(const std::string& source, const std::string& why) {
    throw BundleError(source + ": " + why);
}

OrderedJson ParseObject(std::string_view text, const std::string& source) {
    OrderedJson doc;
    try {
        doc = ParseJson(text, source);
    } catch (const JsonParseError& e) {
        throw BundleError(e.what());
    }
    if (!doc.is_object()) Bad(source, "expected a JSON object");
    return doc;
}

void OnlyKeys(const OrderedJson& obj, std::initializer_list<const char*> allowed, const std::string& source,
              const std::string& where) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool ok = false;
        for (const char* k : allowed) ok = ok || it.key() == k;
        if (!ok) Bad(source, where + "unknown member \"" + it.key() + "\"");
    }
}

float Number(const OrderedJson& v, const std::string& source, const std::string& what) {
    if (!v.is_number()) Bad(source, what + " is not a number");
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e30) Bad(source, what + " is out of range");
    return static_cast<float>(d);
}

bool Bool(const OrderedJson& v, const std::string& source, const std::string& what) {
    if (!v.is_boolean()) Bad(source, what + " is not true or false");
    return v.get<bool>();
}

std::string String(const OrderedJson& v, const std::string& source, const std::string& what) {
    if (!v.is_string()) Bad(source, what + " is not a string");
    return v.get<std::string>();
}

int Int(const OrderedJson& v, const std::string& source, const std::string& what, int lo, int hi) {
    if (!v.is_number_integer()) Bad(source, what + " is not a whole number");
    auto n = v.get<int64_t>();
    if (n < lo || n > hi) Bad(source, what + " is out of range");
    return static_cast<int>(n);
}

// An array of `n` numbers; a 2-array is accepted where 3 are wanted (z = `fill`).
template <int N>
glm::vec<N, float> Vec(const OrderedJson& v, const std::string& source, const std::string& what, float fill = 0) {
    if (!v.is_array() || v.size() > size_t(N) || v.size() < size_t(N == 3 ? 2 : N))
        Bad(source, what + " must be an array of " + std::to_string(N) + " numbers");
    glm::vec<N, float> out(fill);
    for (size_t i = 0; i < v.size(); ++i) out[static_cast<int>(i)] = Number(v[i], source, what);
    return out;
}

std::shared_ptr<Texture2D> TextureRef(const OrderedJson& v, const std::string& source, const std::string& what,
                                      const AssetRefs& refs, std::map<std::string, std::shared_ptr<Texture2D>>* cache) {
    std::string ref = String(v, source, what);
    if (cache)
        if (auto it = cache->find(ref); it != cache->end()) return it->second;
    if (!refs.other) Bad(source, what + " \"" + ref + "\" cannot be resolved here");
    auto tex = ReadTexture(refs.other(ref), ref, ref);
    if (cache) cache->emplace(ref, tex);
    return tex;
}

uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
}  // namespace

std::shared_ptr<Texture2D> ReadTexture(std::string_view png, const std::string& name, const std::string& source) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (png.size() < 33 || std::memcmp(png.data(), kSignature, 8) != 0 || std::memcmp(png.data() + 12, "IHDR", 4) != 0)
        Bad(source, "not a PNG image");
    auto* raw = reinterpret_cast<const unsigned char*>(png.data());
    uint32_t w = BigEndian32(raw + 16), h = BigEndian32(raw + 20);
    if (w == 0 || h == 0 || w > kMaxTextureSide || h > kMaxTextureSide)
        Bad(source, "image size " + std::to_string(w) + "x" + std::to_string(h) + " is not supported");

    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    if (!rw) Bad(source, std::string("cannot read the image: ") + SDL_GetError());
    SDL_Surface* decoded = IMG_LoadTyped_RW(rw, 1, "PNG");
    if (!decoded) Bad(source, std::string("cannot decode the image: ") + IMG_GetError());
    // Decoders mostly give RGBA already; convert only when they do not.
    SDL_Surface* rgba = decoded;
    if (decoded->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(decoded);
        if (!rgba) Bad(source, std::string("cannot convert the image: ") + SDL_GetError());
    }

    auto tex = std::make_shared<Texture2D>();
    tex->name = name;
    tex->width = rgba->w;
    tex->height = rgba->h;
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    tex->pixels.resize(row * static_cast<size_t>(rgba->h));
    SDL_LockSurface(rgba);
    if (static_cast<size_t>(rgba->pitch) == row) {
        std::memcpy(tex->pixels.data(), rgba->pixels, tex->pixels.size());
    } else {
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(tex->pixels.data() + row * static_cast<size_t>(y),
                        static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(rgba->pitch) * static_cast<size_t>(y),
                        row);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return tex;
}

std::shared_ptr<Material> ReadMaterial(std::string_view json, const std::string& name, const std::string& source,
                                       const AssetRefs& refs) {
    OrderedJson doc = ParseObject(json, source);
    OnlyKeys(doc, {"shader", "color", "mainTexture", "floats"}, source, "");
    auto m = std::make_shared<Material>();
    m->name = name;
    if (doc.contains("shader")) m->shader = String(doc["shader"], source, "\"shader\"");
    if (doc.contains("color")) m->color = Vec<4>(doc["color"], source, "\"color\"");
    if (doc.contains("mainTexture")) m->mainTexture = TextureRef(doc["mainTexture"], source, "\"mainTexture\"", refs, nullptr);
    if (doc.contains("floats")) {
        const auto& f = doc["floats"];
        if (!f.is_object()) Bad(source, "\"floats\" is not an object");
        for (auto it = f.begin(); it != f.end(); ++it) m->floats[it.key()] = Number(it.value(), source, "float " + it.key());
    }
    return m;
}

std::shared_ptr<SoundBank> ReadSoundBank(std::string_view json, const std::string& name, const std::string& source,
                                         const AssetRefs& refs) {
    OrderedJson doc = ParseObject(json, source);
    OnlyKeys(doc,
             {"audioClips", "isSpatial", "maxDistance", "minDistance", "volumeScale", "isLooping", "audioMixerGroup"},
             source, "");
    auto b = std::make_shared<SoundBank>();
    b->name = name;
    if (!doc.contains("audioClips") || !doc["audioClips"].is_array() || doc["audioClips"].empty())
        Bad(source, "\"audioClips\" must list at least one clip");
    if (doc.contains("isSpatial")) b->isSpatial = Bool(doc["isSpatial"], source, "\"isSpatial\"");
    if (doc.contains("maxDistance")) b->maxDistance = Number(doc["maxDistance"], source, "\"maxDistance\"");
    if (doc.contains("minDistance")) b->minDistance = Number(doc["minDistance"], source, "\"minDistance\"");
    if (doc.contains("volumeScale")) b->volumeScale = Number(doc["volumeScale"], source, "\"volumeScale\"");
    if (doc.contains("isLooping")) b->isLooping = Bool(doc["isLooping"], source, "\"isLooping\"");
    if (doc.contains("audioMixerGroup")) b->audioMixerGroup = String(doc["audioMixerGroup"], source, "\"audioMixerGroup\"");
    for (const auto& c : doc["audioClips"]) {
        std::string ref = String(c, source, "a clip");
        if (!refs.sameBundle) Bad(source, "clip \"" + ref + "\" cannot be resolved here");
        auto clip = std::make_shared<AudioClip>();
        auto slash = ref.rfind('/');
        std::string file = slash == std::string::npos ? ref : ref.substr(slash + 1);
        clip->name = file.substr(0, file.rfind('.'));
        clip->data = refs.sameBundle(ref);
        b->audioClips.push_back(std::move(clip));
    }
    return b;
}

std::shared_ptr<SpriteAtlas> ReadSpriteAtlas(std::string_view json, const std::string& name, const std::string& source,
                                             const AssetRefs& refs) {
    OrderedJson doc = ParseObject(json, source);
    OnlyKeys(doc, {"texture", "sprites"}, source, "");
    if (!doc.contains("texture")) Bad(source, "no \"texture\"");
    if (!doc.contains("sprites") || !doc["sprites"].is_array()) Bad(source, "\"sprites\" must be an array");
    auto a = std::make_shared<SpriteAtlas>();
    a->name = name;
    std::set<std::string> seen;
    for (const auto& s : doc["sprites"]) {
        if (!s.is_object()) Bad(source, "a sprite is not an object");
        OnlyKeys(s, {"name", "rect", "pivot"}, source, "sprite: ");
        Sprite sp;
        if (!s.contains("name")) Bad(source, "a sprite has no \"name\"");
        sp.name = String(s["name"], source, "sprite name");
        if (!seen.insert(sp.name).second) Bad(source, "sprite \"" + sp.name + "\" is listed twice");
        if (!s.contains("rect")) Bad(source, "sprite \"" + sp.name + "\" has no \"rect\"");
        sp.rect = Vec<4>(s["rect"], source, "rect of " + sp.name);
        if (s.contains("pivot")) sp.pivot = Vec<2>(s["pivot"], source, "pivot of " + sp.name);
        a->sprites.push_back(std::move(sp));
    }
    a->texture = TextureRef(doc["texture"], source, "\"texture\"", refs, nullptr);
    for (const auto& sp : a->sprites)
        if (sp.rect.x < 0 || sp.rect.y < 0 || sp.rect.z <= 0 || sp.rect.w <= 0 ||
            sp.rect.x + sp.rect.z > float(a->texture->width) || sp.rect.y + sp.rect.w > float(a->texture->height))
            Bad(source, "sprite \"" + sp.name + "\" lies outside its texture");
    return a;
}

namespace {
struct TemplateReader {
    const std::string& source;
    const AssetRefs& refs;
    std::map<std::string, std::shared_ptr<Texture2D>> textures;
    size_t nodes = 0;

    GameObjectPtr Node(const OrderedJson& n, const std::string& defaultName, int depth) {
        if (depth > kMaxTemplateDepth) Bad(source, "objects nest too deeply");
        if (++nodes > kMaxTemplateNodes) Bad(source, "too many objects");
        if (!n.is_object()) Bad(source, "an object description is not a JSON object");
        OnlyKeys(n, {"name", "tag", "layer", "active", "position", "rotation", "scale", "spriteRenderer", "boxCollider",
                     "children"},
                 source, "");
        // Outside the scene: no engine, so it is neither a root nor updated.
        auto obj = std::make_shared<GameObject>(
            n.contains("name") ? String(n["name"], source, "\"name\"") : defaultName, nullptr);
        const std::string at = "object \"" + obj->name + "\": ";
        if (n.contains("tag")) obj->tag = String(n["tag"], source, at + "\"tag\"");
        if (n.contains("layer")) obj->layer = Int(n["layer"], source, at + "\"layer\"", 0, 31);
        if (n.contains("active")) obj->SetActive(Bool(n["active"], source, at + "\"active\""));
        auto& t = obj->transform();
        if (n.contains("position")) t.localPosition = Vec<3>(n["position"], source, at + "\"position\"");
        if (n.contains("rotation"))
            t.localRotation = glm::quat(glm::radians(Vec<3>(n["rotation"], source, at + "\"rotation\"")));
        if (n.contains("scale")) t.localScale = Vec<3>(n["scale"], source, at + "\"scale\"", 1.0f);
        if (n.contains("spriteRenderer")) {
            const auto& s = n["spriteRenderer"];
            if (!s.is_object()) Bad(source, at + "\"spriteRenderer\" is not an object");
            OnlyKeys(s, {"texture", "material", "color", "size", "sortingOrder"}, source, at + "spriteRenderer: ");
            auto r = obj->AddComponent<SpriteRenderer>();
            if (s.contains("texture")) r->texture = TextureRef(s["texture"], source, at + "texture", refs, &textures);
            if (s.contains("material")) {
                std::string ref = String(s["material"], source, at + "material");
                if (!refs.other) Bad(source, at + "material \"" + ref + "\" cannot be resolved here");
                r->sharedMaterial = ReadMaterial(refs.other(ref), ref, ref, refs);
            }
            if (s.contains("color")) r->color = Vec<4>(s["color"], source, at + "sprite colour");
            if (s.contains("size")) r->size = Vec<2>(s["size"], source, at + "sprite size");
            if (s.contains("sortingOrder")) r->sortingOrder = Int(s["sortingOrder"], source, at + "sortingOrder", -32768, 32767);
        }
        if (n.contains("boxCollider")) {
            const auto& b = n["boxCollider"];
            if (!b.is_object()) Bad(source, at + "\"boxCollider\" is not an object");
            OnlyKeys(b, {"center", "size"}, source, at + "boxCollider: ");
            auto c = obj->AddComponent<BoxCollider>();
            if (b.contains("center")) c->center = Vec<3>(b["center"], source, at + "collider centre");
            if (b.contains("size")) c->size = Vec<3>(b["size"], source, at + "collider size", 1.0f);
        }
        if (n.contains("children")) {
            if (!n["children"].is_array()) Bad(source, at + "\"children\" is not an array");
            for (const auto& c : n["children"]) Node(c, "GameObject", depth + 1)->transform().SetParent(&t, false);
        }
        return obj;
    }
};

void CollectTemplateRefs(const OrderedJson& n, AssetReferences& out, int depth, const std::string& source) {
    if (depth > kMaxTemplateDepth) Bad(source, "objects nest too deeply");
    if (!n.is_object()) return;
    if (n.contains("spriteRenderer") && n["spriteRenderer"].is_object()) {
        const auto& s = n["spriteRenderer"];
        for (const char* k : {"texture", "material"})
            if (s.contains(k) && s[k].is_string()) out.other.push_back(s[k].get<std::string>());
    }
    if (n.contains("children") && n["children"].is_array())
        for (const auto& c : n["children"]) CollectTemplateRefs(c, out, depth + 1, source);
}
}  // namespace

GameObjectPtr ReadTemplate(std::string_view json, const std::string& name, const std::string& source,
                           const AssetRefs& refs) {
    OrderedJson doc = ParseObject(json, source);
    TemplateReader reader{source, refs, {}, 0};
    return reader.Node(doc, name, 0);
}

AssetReferences ReferencesOf(std::string_view json, const std::string& extension, const std::string& source) {
    AssetReferences out;
    if (extension == ".png" || extension == ".bytes") return out;
    OrderedJson doc = ParseObject(json, source);
    auto str = [&](const char* key) {
        if (doc.contains(key) && doc[key].is_string()) out.other.push_back(doc[key].get<std::string>());
    };
    if (extension == ".prefab") {
        CollectTemplateRefs(doc, out, 0, source);
    } else if (extension == ".mat") {
        str("mainTexture");
    } else if (extension == ".spriteatlas") {
        str("texture");
    } else if (extension == ".soundbank") {
        if (doc.contains("audioClips") && doc["audioClips"].is_array())
            for (const auto& c : doc["audioClips"])
                if (c.is_string()) out.sameBundle.push_back(c.get<std::string>());
    }
    // Materials referenced by templates reference textures in turn; the packer follows them.
    std::sort(out.other.begin(), out.other.end());
    out.other.erase(std::unique(out.other.begin(), out.other.end()), out.other.end());
    return out;
}

namespace {
template <class T>
AssetKind Kind(const char* ext,
               std::shared_ptr<T> (*reader)(std::string_view, const std::string&, const std::string&, const AssetRefs&)) {
    return AssetKind{typeid(T), ext,
                     [reader](std::string_view bytes, const std::string& name, const std::string& source,
                              const AssetRefs& refs) { return EngineObject(reader(bytes, name, source, refs)); },
                     [](const EngineObject& o) {
                         if (auto p = o.As<T>()) p->Destroy();
                     }};
}

std::shared_ptr<Texture2D> TextureKind(std::string_view b, const std::string& n, const std::string& s, const AssetRefs&) {
    return ReadTexture(b, n, s);
}
std::shared_ptr<TextAsset> TextKind(std::string_view b, const std::string& n, const std::string&, const AssetRefs&) {
    auto t = std::make_shared<TextAsset>();
    t->name = n;
    t->bytes = std::string(b);
    return t;
}

const std::vector<AssetKind>& Kinds() {
    static const std::vector<AssetKind> kinds = [] {
        std::vector<AssetKind> k;
        k.push_back(Kind<Texture2D>(".png", &TextureKind));
        k.push_back(Kind<Material>(".mat", &ReadMaterial));
        k.push_back(Kind<SoundBank>(".soundbank", &ReadSoundBank));
        k.push_back(Kind<SpriteAtlas>(".spriteatlas", &ReadSpriteAtlas));
        k.push_back(Kind<TextAsset>(".bytes", &TextKind));
        k.push_back(AssetKind{typeid(GameObject), ".prefab",
                              [](std::string_view b, const std::string& n, const std::string& s, const AssetRefs& r) {
                                  return EngineObject(ReadTemplate(b, n, s, r));
                              },
                              [](const EngineObject& o) {
                                  if (auto g = o.As<GameObject>()) GameObject::DestroyImmediate(g);
                              }});
        return k;
    }();
    return kinds;
}
}  // namespace

const AssetKind* AssetKindOf(std::type_index type) {
    for (const auto& k : Kinds())
        if (k.type == type) return &k;
    return nullptr;
}

}  // namespace platform
