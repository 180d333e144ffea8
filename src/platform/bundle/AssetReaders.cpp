// Readers of the asset types: PNG through the render layer's codec, the JSON kinds through the JSON
// facade.

#include <cmath>
#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <random>
#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>

#include "platform/bundle/Assets.h"
#include "platform/bundle/BundleError.h"
#include "platform/engine/Renderers.h"
#include "platform/render/ImageFile.h"
#include "platform/json/Json.h"
#include "platform/json/Record.h"

namespace platform::json {
// Vectors are arrays of numbers; a 3-vector may be given as 2 (z keeps the member's value).
template <int N>
struct Codec<glm::vec<N, float>> {
    // Only declared here because the definition needs AssetNumber, which comes further down. The
    // specialization itself has to be visible before the tables below use vector members.
    static void Read(const OrderedJson& j, glm::vec<N, float>& out, const Cursor& at);
    // Writes all N components, so a 3-vector that was read from two numbers comes out with three.
    static OrderedJson Write(const glm::vec<N, float>& v) {
        OrderedJson a = OrderedJson::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
};
}  // namespace platform::json

namespace platform {

// Swapping with a temporary releases the allocation at once; clear() could keep the capacity for
// as long as someone still holds the clip.
void AudioClip::Destroy() {
    Asset::Destroy();
    std::string().swap(data);
}
// Clips are destroyed one by one before the list is emptied, because a clip may still be held
// elsewhere and dropping the reference alone would leave its data in memory.
void SoundBank::Destroy() {
    Asset::Destroy();
    for (auto& c : audioClips) c->Destroy();
    audioClips.clear();
}
// Drops only this atlas's reference to the texture, which lives on while others hold it. Pointers
// obtained from GetSprite dangle after this call.
void SpriteAtlas::Destroy() {
    Asset::Destroy();
    texture.reset();
    sprites.clear();
}

// An empty bank must return early: size() - 1 would wrap around to the largest size_t. The
// distribution includes both bounds, hence the - 1. One generator per thread means no locking.
std::shared_ptr<AudioClip> SoundBank::RandomClip() const {
    if (audioClips.empty()) return nullptr;
    static thread_local std::mt19937 rng{std::random_device{}()};
    return audioClips[std::uniform_int_distribution<size_t>(0, audioClips.size() - 1)(rng)];
}

// The result points into `sprites`, so it is valid only until that vector changes. The first match
// wins; for atlases from ReadSpriteAtlas names are unique, since the table check refuses repeats.
const Sprite* SpriteAtlas::GetSprite(const std::string& spriteName) const {
    for (const auto& s : sprites)
        if (s.name == spriteName) return &s;
    return nullptr;
}

namespace {
// A function-local static is built on first use, so other static initializers may register
// handlers in any order. Nothing here locks, so registration and requests belong on one thread.
std::vector<std::pair<size_t, SpriteAtlasManager::Handler>>& AtlasHandlers() {
    static std::vector<std::pair<size_t, SpriteAtlasManager::Handler>> handlers;
    return handlers;
}
}  // namespace

// Ids count up from 1 and do not depend on list positions, so removing one handler leaves the
// other ids valid, and 0 is not handed out.
size_t SpriteAtlasManager::AddAtlasRequested(Handler handler) {
    static size_t next = 0;
    AtlasHandlers().emplace_back(++next, std::move(handler));
    return next;
}

// An unknown or already removed id matches nothing, and the erase is then an empty range.
void SpriteAtlasManager::RemoveAtlasRequested(size_t id) {
    auto& h = AtlasHandlers();
    h.erase(std::remove_if(h.begin(), h.end(), [id](const auto& e) { return e.first == id; }), h.end());
}

bool SpriteAtlasManager::RequestAtlas(const std::string& atlasName, const Receive& receive) {
    // Iterates over a copy, because a handler may add or remove handlers while it runs. A handler
    // removed during a request is therefore still called for that request, and an added one waits
    // for the next.
    auto handlers = AtlasHandlers();
    for (auto& [id, handler] : handlers) handler(atlasName, receive);
    // True means that handlers were asked, not that one of them delivered an atlas through
    // `receive`.
    return !handlers.empty();
}

namespace {
// Templates nest; a bound keeps a hostile file from exhausting the stack or the scene.
constexpr int kMaxTemplateDepth = 64;
// The depth bound alone does not limit how many siblings an object has; this one caps the total
// over the whole tree, counted in TemplateBuilder::Node.
constexpr size_t kMaxTemplateNodes = 20000;

namespace json = platform::json;

// Marked noreturn so that callers can go on after a failed check without a return of their own.
// `source` leads the message and should name the file at fault.
[[noreturn]] void Bad(const std::string& source, const std::string& why) { throw BundleError(source + ": " + why); }

// The asset kinds' numbers: finite and within a bound that keeps sizes and positions meaningful.
constexpr double kMaxAssetNumber = 1e30;

// The bound is checked on the double, before narrowing: 1e39 is a finite double but exceeds what a
// float can hold, and converting it would be undefined. 1e30 fits with room to spare.
float AssetNumber(const OrderedJson& v, const json::Cursor& at) {
    if (!v.is_number()) at.Fail("expected a number");
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > kMaxAssetNumber) at.Fail("number out of range");
    return static_cast<float>(d);
}

}  // namespace
}  // namespace platform

// For N = 3 two or three numbers are accepted; for any other N exactly N. The loop runs over the
// elements given, not over N, so missing components keep what `out` held: [5, 6] read into a
// default position gives (5, 6, 0), and into a default scale (5, 6, 1).
template <int N>
void platform::json::Codec<glm::vec<N, float>>::Read(const OrderedJson& j, glm::vec<N, float>& out, const Cursor& at) {
    // NOLINTNEXTLINE(bugprone-branch-clone): the branches differ for N = 3 only
    if (!j.is_array() || j.size() > size_t(N) || j.size() < size_t(N == 3 ? 2 : N))
        at.Fail("expected an array of " + std::to_string(N) + " numbers");
    for (size_t i = 0; i < j.size(); ++i) out[static_cast<int>(i)] = platform::AssetNumber(j[i], Cursor(at, i));
}

namespace platform {
namespace {
// Resolves a texture path through `refs.other` and decodes it. With a cache, a path already seen
// returns the same Texture2D, so objects naming one path share it; a null cache decodes on every
// call.
std::shared_ptr<Texture2D> TextureRef(const std::string& ref, const std::string& source, const std::string& what,
                                      const AssetRefs& refs, std::map<std::string, std::shared_ptr<Texture2D>>* cache) {
    if (cache)
        if (auto it = cache->find(ref); it != cache->end()) return it->second;
    if (!refs.other) Bad(source, what + " \"" + ref + "\" cannot be resolved here");
    // The path is passed as both name and source, so decoding errors name the texture rather than
    // the file that refers to it. The call is nested on purpose: a temporary returned by
    // `refs.other` lives until ReadTexture returns, whereas a string_view kept from it would
    // dangle.
    auto tex = ReadTexture(refs.other(ref), ref, ref);
    if (cache) cache->emplace(ref, tex);
    return tex;
}

}  // namespace

std::shared_ptr<Texture2D> ReadTexture(std::string_view png, const std::string& name, const std::string& source) {
    // Larger images are refused before decoding: a few header bytes must not make us allocate gigabytes.
    if (std::string why = render::CheckPngHeader(png); !why.empty()) Bad(source, why);

    render::Image image;
    try {
        image = render::DecodePng(png, source);
    } catch (const std::runtime_error& e) {
        throw BundleError(e.what());
    }
    auto tex = std::make_shared<Texture2D>();
    tex->name = name;
    tex->width = image.width;
    tex->height = image.height;
    tex->pixels = std::move(image.rgba);
    return tex;
}

namespace {
// What the JSON kinds read before their references are resolved: the asset itself plus the paths it names.
struct MaterialRecord : Material {
    // Unset when the file names no texture; ReadMaterial then leaves `mainTexture` alone.
    std::optional<std::string> mainTextureRef;
};
// Deriving from the asset lets the table fill the final members directly. ReadSoundBank then
// copies just the base part and turns these paths into clips.
struct SoundBankRecord : SoundBank {
    std::vector<std::string> clipRefs;
};
// A plain string, not an optional, because the table makes the member required.
struct SpriteAtlasRecord : SpriteAtlas {
    std::string textureRef;
};

// The initializers are the values used when the file leaves a member out, so changing one changes
// existing assets.
struct SpriteRendererRecord {
    std::optional<std::string> texture;
    std::optional<std::string> material;
    glm::vec4 color{1.0f};
    glm::vec2 size{1.0f};
    int sortingOrder = 0;
};
struct BoxColliderRecord {
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
};
// One object of a template; the transform's defaults are those of a new object.
struct TemplateNode {
    // These four are optional so that the builder can tell an absent member from a given one and
    // leave the GameObject's own default, or the fallback name, in place.
    std::optional<std::string> name;
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};  // degrees
    glm::vec3 scale{1.0f};
    std::optional<SpriteRendererRecord> spriteRenderer;
    std::optional<BoxColliderRecord> boxCollider;
    std::vector<TemplateNode> children;
};

// Asset files are written by the packer's users: a member the reader does not know is a mistake.
constexpr json::TableOptions kStrict{.unknown = json::Unknown::Refuse};

const json::Table<MaterialRecord>& MaterialTable() {
    using F = json::Fields<MaterialRecord>;
    static const json::Table<MaterialRecord> kTable{
        {
            F::Member("shader", &Material::shader),
            F::Member("color", &Material::color),
            F::Member("mainTexture", &MaterialRecord::mainTextureRef),
            F::Member("floats", &Material::floats).Check([](const std::map<std::string, float>& floats) {
                // The check reports through its return value: an empty string accepts, any other
                // is the error. Both returns must be std::string for the lambda's return type to
                // be deduced.
                for (const auto& [key, v] : floats)
                    if (std::fabs(v) > kMaxAssetNumber) return "float \"" + key + "\" is out of range";
                return std::string();
            }),
        },
        kStrict};
    return kTable;
}

const json::Table<SoundBankRecord>& SoundBankTable() {
    using F = json::Fields<SoundBankRecord>;
    // At least one clip is required, so RandomClip finds something in a freshly read bank. The
    // ranges only bound the magnitude; negative values pass.
    static const json::Table<SoundBankRecord> kTable{
        {
            F::Member("audioClips", &SoundBankRecord::clipRefs).Required().NotEmpty(),
            F::Member("isSpatial", &SoundBank::isSpatial),
            F::Member("maxDistance", &SoundBank::maxDistance).Range(-kMaxAssetNumber, kMaxAssetNumber),
            F::Member("minDistance", &SoundBank::minDistance).Range(-kMaxAssetNumber, kMaxAssetNumber),
            F::Member("volumeScale", &SoundBank::volumeScale).Range(-kMaxAssetNumber, kMaxAssetNumber),
            F::Member("isLooping", &SoundBank::isLooping),
            F::Member("audioMixerGroup", &SoundBank::audioMixerGroup),
        },
        kStrict};
    return kTable;
}

const json::Table<Sprite>& SpriteTable() {
    using F = json::Fields<Sprite>;
    // Only the shape of `rect` is checked here. Whether it fits the texture is checked in
    // ReadSpriteAtlas, where the texture's size is known.
    static const json::Table<Sprite> kTable{{
                                                F::Member("name", &Sprite::name).Required(),
                                                F::Member("rect", &Sprite::rect).Required(),
                                                F::Member("pivot", &Sprite::pivot),
                                            },
                                            kStrict};
    return kTable;
}

const json::Table<SpriteAtlasRecord>& SpriteAtlasTable() {
    using F = json::Fields<SpriteAtlasRecord>;
    // Built in a lambda because the whole-record check is added after construction, while the
    // finished table is const.
    static const json::Table<SpriteAtlasRecord> kTable = [] {
        json::Table<SpriteAtlasRecord> t{
            {
                F::Member("texture", &SpriteAtlasRecord::textureRef).Required(),
                F::Records("sprites", &SpriteAtlas::sprites, SpriteTable(), /*required=*/true),
            },
            kStrict};
        t.Check([](const SpriteAtlasRecord& a, const json::Cursor& at) {
            std::set<std::string> seen;
            // The cursor is rebuilt for the later of the two entries, so the error points at the
            // repeat. GetSprite would return the first one only, leaving the second unreachable by
            // name.
            for (size_t i = 0; i < a.sprites.size(); ++i)
                if (!seen.insert(a.sprites[i].name).second)
                    json::Cursor(json::Cursor(at, "sprites"), i)
                        .Fail("sprite \"" + a.sprites[i].name + "\" is listed twice");
        });
        return t;
    }();
    return kTable;
}

const json::Table<SpriteRendererRecord>& SpriteRendererTable() {
    using F = json::Fields<SpriteRendererRecord>;
    using R = SpriteRendererRecord;
    static const json::Table<R> kTable{{
                                           F::Member("texture", &R::texture),
                                           F::Member("material", &R::material),
                                           F::Member("color", &R::color),
                                           F::Member("size", &R::size),
                                           F::Member("sortingOrder", &R::sortingOrder).Range(-32768, 32767),
                                       },
                                       kStrict};
    return kTable;
}

const json::Table<BoxColliderRecord>& BoxColliderTable() {
    using F = json::Fields<BoxColliderRecord>;
    static const json::Table<BoxColliderRecord> kTable{
        {F::Member("center", &BoxColliderRecord::center), F::Member("size", &BoxColliderRecord::size)}, kStrict};
    return kTable;
}

const json::Table<TemplateNode>& TemplateTable() {
    using F = json::Fields<TemplateNode>;
    using R = TemplateNode;
    // The table names itself for `children`, so nested objects obey the same rules at every level.
    // It is still under construction at that point: only its address or a reference may be taken,
    // and nothing may be read through it.
    static const json::Table<R> kTable{{
                                           F::Member("name", &R::name),
                                           F::Member("tag", &R::tag),
                                           F::Member("layer", &R::layer).Range(0, 31),
                                           F::Member("active", &R::active),
                                           F::Member("position", &R::position),
                                           F::Member("rotation", &R::rotation),
                                           F::Member("scale", &R::scale),
                                           F::Record("spriteRenderer", &R::spriteRenderer, SpriteRendererTable()),
                                           F::Record("boxCollider", &R::boxCollider, BoxColliderTable()),
                                           F::Records("children", &R::children, kTable),
                                       },
                                       kStrict};
    return kTable;
}

// Templates nest: the depth is checked before the tree is read, so a hostile file cannot exhaust the stack.
int Depth(const OrderedJson& n, int depth, const std::string& source) {
    // The root is depth 0, so 64 levels below it pass and a 65th throws. The throw also bounds
    // this function's own recursion.
    if (depth > kMaxTemplateDepth) Bad(source, "objects nest too deeply");
    int deepest = depth;
    if (n.is_object())
        if (auto it = n.find("children"); it != n.end() && it->is_array())
            for (const auto& c : *it) deepest = std::max(deepest, Depth(c, depth + 1, source));
    return deepest;
}

// Parses, runs the optional precheck on the raw tree, then fills a default-constructed record.
// Parse and record errors are rethrown as BundleError, so callers deal with one exception type.
template <class R>
R ReadAsset(const json::Table<R>& table, std::string_view text, const std::string& source,
            int (*precheck)(const OrderedJson&, int, const std::string&) = nullptr) {
    try {
        OrderedJson doc = ParseJson(text, source);
        // Must run before ReadTree, which descends into nested objects. The returned depth is not
        // needed; the precheck rejects a document by throwing.
        if (precheck) precheck(doc, 0, source);
        R record;
        json::ReadTree(table, doc, source, record);
        return record;
    } catch (const JsonParseError& e) {
        throw BundleError(e.what());
    } catch (const json::RecordError& e) {
        throw BundleError(e.what());
    }
}

// Builds one template. It holds references to the caller's `source` and `refs`, so it must not
// outlive them. The texture cache and the object count span the whole tree, hence a fresh builder
// for each template.
struct TemplateBuilder {
    const std::string& source;
    const AssetRefs& refs;
    std::map<std::string, std::shared_ptr<Texture2D>> textures;
    size_t nodes = 0;

    GameObjectPtr Node(const TemplateNode& n, const std::string& defaultName) {
        // Counts before comparing: the 20000th object is built and the next one throws. The
        // objects built so far are released as the exception unwinds.
        if (++nodes > kMaxTemplateNodes) Bad(source, "too many objects");
        // Outside the scene: no engine, so it is neither a root nor updated.
        auto obj = std::make_shared<GameObject>(n.name.value_or(defaultName), nullptr);
        const std::string at = "object \"" + obj->name + "\": ";
        if (n.tag) obj->tag = *n.tag;
        if (n.layer) obj->layer = *n.layer;
        if (n.active) obj->SetActive(*n.active);
        auto& t = obj->transform();
        t.localPosition = n.position;
        // The file gives Euler angles in degrees and glm expects radians: 90 becomes about 1.5708.
        t.localRotation = glm::quat(glm::radians(n.rotation));
        t.localScale = n.scale;
        if (const auto& s = n.spriteRenderer) {
            auto r = obj->AddComponent<SpriteRenderer>();
            if (s->texture) r->texture = TextureRef(*s->texture, source, at + "texture", refs, &textures);
            if (s->material) {
                if (!refs.other) Bad(source, at + "material \"" + *s->material + "\" cannot be resolved here");
                // Materials are not cached: each object that names one gets its own instance, and
                // the material's texture is read apart from the `textures` map. The path serves as
                // name and source, so errors point at the material file.
                r->sharedMaterial = ReadMaterial(refs.other(*s->material), *s->material, *s->material, refs);
            }
            r->color = s->color;
            r->size = s->size;
            r->sortingOrder = s->sortingOrder;
        }
        if (const auto& b = n.boxCollider) {
            auto c = obj->AddComponent<BoxCollider>();
            c->center = b->center;
            c->size = b->size;
        }
        // Depth has already limited this recursion. An unnamed child is called "GameObject", while
        // an unnamed root takes the template's name.
        for (const auto& c : n.children) Node(c, "GameObject")->transform().SetParent(&t, false);
        return obj;
    }
};
}  // namespace

std::shared_ptr<Material> ReadMaterial(std::string_view text, const std::string& name, const std::string& source,
                                       const AssetRefs& refs) {
    MaterialRecord r = ReadAsset(MaterialTable(), text, source);
    // The cast copies only the Material part of the record; the texture path stays behind and is
    // resolved below.
    auto m = std::make_shared<Material>(static_cast<const Material&>(r));
    m->name = name;
    if (r.mainTextureRef) m->mainTexture = TextureRef(*r.mainTextureRef, source, "mainTexture", refs, nullptr);
    return m;
}

std::shared_ptr<SoundBank> ReadSoundBank(std::string_view text, const std::string& name, const std::string& source,
                                         const AssetRefs& refs) {
    SoundBankRecord r = ReadAsset(SoundBankTable(), text, source);
    auto b = std::make_shared<SoundBank>(static_cast<const SoundBank&>(r));
    b->name = name;
    // Order and repeats are kept. A clip listed twice becomes two AudioClips, which makes
    // RandomClip pick it twice as often.
    for (const auto& ref : r.clipRefs) {
        if (!refs.sameBundle) Bad(source, "clip \"" + ref + "\" cannot be resolved here");
        auto clip = std::make_shared<AudioClip>();
        auto slash = ref.rfind('/');
        std::string file = slash == std::string::npos ? ref : ref.substr(slash + 1);
        // The clip's name is the file name without its last extension: "sfx/hit.01.ogg" gives
        // "hit.01". Without a dot rfind returns npos and the whole file name is kept.
        clip->name = file.substr(0, file.rfind('.'));
        // Stores the entry's bytes as they are; no decoding takes place here, so a damaged clip is
        // not noticed at this point.
        clip->data = refs.sameBundle(ref);
        b->audioClips.push_back(std::move(clip));
    }
    return b;
}

std::shared_ptr<SpriteAtlas> ReadSpriteAtlas(std::string_view text, const std::string& name, const std::string& source,
                                             const AssetRefs& refs) {
    SpriteAtlasRecord r = ReadAsset(SpriteAtlasTable(), text, source);
    auto a = std::make_shared<SpriteAtlas>(static_cast<const SpriteAtlas&>(r));
    a->name = name;
    // Has to come before the loop, which measures the sprites against the texture's size.
    a->texture = TextureRef(r.textureRef, source, "texture", refs, nullptr);
    // A rect is x, y, width, height in z and w. It may touch the edge: in a texture 256 wide, x =
    // 200 with width 56 passes and width 57 is refused. Empty and negative rects are refused too.
    for (const auto& sp : a->sprites)
        if (sp.rect.x < 0 || sp.rect.y < 0 || sp.rect.z <= 0 || sp.rect.w <= 0 ||
            sp.rect.x + sp.rect.z > float(a->texture->width) || sp.rect.y + sp.rect.w > float(a->texture->height))
            Bad(source, "sprite \"" + sp.name + "\" lies outside its texture");
    return a;
}

namespace {
// Walks the raw JSON rather than the records, so listing references needs no valid template.
// Members of the wrong type are skipped here; ReadTemplate refuses them.
void CollectTemplateRefs(const OrderedJson& n, AssetReferences& out, int depth, const std::string& source) {
    // Checked here as well, since ReferencesOf does not go through ReadAsset and its Depth
    // precheck.
    if (depth > kMaxTemplateDepth) Bad(source, "objects nest too deeply");
    if (!n.is_object()) return;
    // `contains` must come first: on a const JSON object, operator[] with a missing key is
    // undefined.
    if (n.contains("spriteRenderer") && n["spriteRenderer"].is_object()) {
        const auto& s = n["spriteRenderer"];
        for (const char* k : {"texture", "material"})
            if (s.contains(k) && s[k].is_string()) out.other.push_back(s[k].get<std::string>());
    }
    if (n.contains("children") && n["children"].is_array())
        for (const auto& c : n["children"]) CollectTemplateRefs(c, out, depth + 1, source);
}
}  // namespace

GameObjectPtr ReadTemplate(std::string_view text, const std::string& name, const std::string& source,
                           const AssetRefs& refs) {
    // Depth is passed as the precheck so that nesting is bounded before the records and the
    // objects are built recursively.
    TemplateNode root = ReadAsset(TemplateTable(), text, source, &Depth);
    TemplateBuilder builder{source, refs, {}, 0};
    return builder.Node(root, name);
}

// Lists the paths an asset names directly, without opening them. The extension includes its dot
// and is compared case-sensitively. An unlisted one must still hold a JSON object and yields empty
// lists. The parameter `json` hides the namespace alias of that name in this function.
AssetReferences ReferencesOf(std::string_view json, const std::string& extension, const std::string& source) {
    AssetReferences out;
    // These two kinds are not read as JSON, so they must return before the parse.
    if (extension == ".png" || extension == ".bytes") return out;
    OrderedJson doc;
    try {
        doc = ParseJson(json, source);
    } catch (const JsonParseError& e) {
        throw BundleError(e.what());
    }
    if (!doc.is_object()) Bad(source, "document: expected an object");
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
        // Clip paths keep their file order and repeats; only `other` is sorted and made unique
        // below.
        if (doc.contains("audioClips") && doc["audioClips"].is_array())
            for (const auto& c : doc["audioClips"])
                if (c.is_string()) out.sameBundle.push_back(c.get<std::string>());
    }
    // Materials referenced by templates reference textures in turn; the packer follows them.
    std::sort(out.other.begin(), out.other.end());
    // std::unique drops neighbouring repeats only, which is why the sort comes first: b, a, b
    // becomes a, b, b and then a, b.
    out.other.erase(std::unique(out.other.begin(), out.other.end()), out.other.end());
    return out;
}

namespace {
// Wraps a typed reader and the type's Destroy behind the untyped AssetKind interface. The reader
// is captured as a plain function pointer, so the entry has no lifetime to look after.
template <class T>
AssetKind Kind(const char* ext, std::shared_ptr<T> (*reader)(std::string_view, const std::string&, const std::string&,
                                                             const AssetRefs&)) {
    return AssetKind{typeid(T), ext,
                     [reader](std::string_view bytes, const std::string& name, const std::string& source,
                              const AssetRefs& refs) { return EngineObject(reader(bytes, name, source, refs)); },
                     [](const EngineObject& o) {
                         // An object of another type gives a null pointer and is left alone.
                         if (auto p = o.As<T>()) p->Destroy();
                     }};
}

// Adapts ReadTexture, which takes no references, to the reader signature that Kind expects.
std::shared_ptr<Texture2D> TextureKind(std::string_view b, const std::string& n, const std::string& s,
                                       const AssetRefs&) {
    return ReadTexture(b, n, s);
}
std::shared_ptr<TextAsset> TextKind(std::string_view b, const std::string& n, const std::string&, const AssetRefs&) {
    auto t = std::make_shared<TextAsset>();
    t->name = n;
    // Copies the bytes, because the view belongs to the caller and may end before the asset does.
    t->bytes = std::string(b);
    return t;
}

const std::vector<AssetKind>& Kinds() {
    static const std::vector<AssetKind> kKinds = [] {
        std::vector<AssetKind> k;
        k.push_back(Kind<Texture2D>(".png", &TextureKind));
        k.push_back(Kind<Material>(".mat", &ReadMaterial));
        k.push_back(Kind<SoundBank>(".soundbank", &ReadSoundBank));
        k.push_back(Kind<SpriteAtlas>(".spriteatlas", &ReadSpriteAtlas));
        k.push_back(Kind<TextAsset>(".bytes", &TextKind));
        // Written out by hand because a GameObject is torn down through DestroyImmediate, whereas
        // Kind calls the object's own Destroy.
        k.push_back(AssetKind{typeid(GameObject), ".prefab",
                              [](std::string_view b, const std::string& n, const std::string& s, const AssetRefs& r) {
                                  return EngineObject(ReadTemplate(b, n, s, r));
                              },
                              [](const EngineObject& o) {
                                  if (auto g = o.As<GameObject>()) GameObject::DestroyImmediate(g);
                              }});
        return k;
    }();
    return kKinds;
}
}  // namespace

// Matches the exact type, so a class derived from a listed one is not found. The result points
// into a static list that is not changed after it is built and can be kept; null means the type
// has no reader.
const AssetKind* AssetKindOf(std::type_index type) {
    for (const auto& k : Kinds())
        if (k.type == type) return &k;
    return nullptr;
}

}  // namespace platform
