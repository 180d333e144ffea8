// Bindings of the scene's value types, cameras, input, colliders, sprites and layers.
#include "platform/lua/SceneTypes.h"

#include <glm/gtc/quaternion.hpp>
#include <map>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Renderers.h"
#include "platform/render/Keys.h"

namespace platform::lua {
namespace {

Engine& CurrentEngine() {
    Engine* e = Engine::Current();
    if (!e) throw BindingError("no engine is running");
    return *e;
}

std::map<std::string, ComponentKind>& Kinds() {
    static std::map<std::string, ComponentKind> kinds;
    return kinds;
}

// Key names as scripts write them ("space", "left ctrl", "S") in SDL's spelling.
std::string KeyName(const std::string& name) {
    const int k = render::KeyFromName(name);
    return k == 0 ? name : render::KeyName(k);
}

// The component accessors every component binding shares.
template <class T, class B>
void ComponentMembers(B& b) {
    b.Getter("gameObject", [](T* c) { return c->gameObject() ? c->gameObject()->shared_from_this() : GameObjectPtr(); })
        .Getter("transform", [](T* c) { return TransformHandle(c->transform()); })
        .Accessor(
            "enabled", [](T* c) { return c->enabled; }, [](T* c, bool e) { c->enabled = e; });
}

int PushRaycastResult(lua_State* L, bool hit, const RaycastHit& h) {
    lua_pushboolean(L, hit);
    Convert<std::shared_ptr<RaycastHit>>::Push(L, std::make_shared<RaycastHit>(h));
    return 2;
}

}  // namespace

void RegisterComponentKind(const std::string& name, ComponentKind kind) { Kinds()[name] = std::move(kind); }

const ComponentKind* FindComponentKind(const std::string& name) {
    auto it = Kinds().find(name);
    return it == Kinds().end() ? nullptr : &it->second;
}

void BindSceneTypes(State& state) {
    using glm::vec2;
    using glm::vec3;
    using glm::vec4;

    Bind<vec2>(state, "Vector2")
        .Value()
        .NumberFactory([](float x, float y) { return vec2(x, y); })
        .Factory([] { return vec2(0.0f); })
        .Property("x", &vec2::x)
        .Property("y", &vec2::y)
        .StaticGetter("zero", [] { return vec2(0.0f); })
        .StaticGetter("one", [] { return vec2(1.0f); })
        .Getter("magnitude", [](vec2* v) { return glm::length(*v); })
        .Static("Distance", [](vec2 a, vec2 b) { return glm::distance(a, b); });

    Bind<vec4>(state, "Color")
        .Value()
        .NumberFactory([](float r, float g, float b, float a) { return vec4(r, g, b, a); })
        .Factory([](float r, float g, float b) { return vec4(r, g, b, 1.0f); })
        .Factory([] { return vec4(0.0f); })
        .Property("r", &vec4::r)
        .Property("g", &vec4::g)
        .Property("b", &vec4::b)
        .Property("a", &vec4::a)
        .StaticGetter("white", [] { return vec4(1, 1, 1, 1); })
        .StaticGetter("black", [] { return vec4(0, 0, 0, 1); })
        .StaticGetter("red", [] { return vec4(1, 0, 0, 1); })
        .StaticGetter("green", [] { return vec4(0, 1, 0, 1); })
        .StaticGetter("blue", [] { return vec4(0, 0, 1, 1); })
        .StaticGetter("clear", [] { return vec4(0, 0, 0, 0); });

    Bind<glm::quat>(state, "Quaternion")
        .Value()
        .NumberFactory([](float x, float y, float z, float w) { return glm::quat(w, x, y, z); })
        .Property("x", &glm::quat::x)
        .Property("y", &glm::quat::y)
        .Property("z", &glm::quat::z)
        .Property("w", &glm::quat::w)
        .StaticGetter("identity", [] { return glm::quat(1, 0, 0, 0); })
        .Static("Euler", [](float x, float y, float z) { return glm::quat(glm::radians(vec3(x, y, z))); })
        .Static("AngleAxis",
                [](float degrees, vec3 axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); })
        .Getter("eulerAngles", [](glm::quat* q) { return glm::degrees(glm::eulerAngles(*q)); })
        .Method("MultiplyVector", [](glm::quat* q, vec3 v) { return *q * v; })
        .Method("Multiply", [](glm::quat* q, glm::quat r) { return *q * r; });

    Bind<Rect>(state, "Rect")
        .Value()
        .NumberFactory([](float x, float y, float w, float h) {
            return Rect{x, y, w, h};
        })
        .Factory([] { return Rect(); })
        .Property("x", &Rect::x)
        .Property("y", &Rect::y)
        .Property("width", &Rect::width)
        .Property("height", &Rect::height)
        .Getter("xMin", [](Rect* r) { return r->xMin(); })
        .Getter("yMin", [](Rect* r) { return r->yMin(); })
        .Getter("xMax", [](Rect* r) { return r->xMax(); })
        .Getter("yMax", [](Rect* r) { return r->yMax(); })
        .Method("Contains", [](Rect* r, vec2 p) { return r->Contains(p); });

    Bind<Ray>(state, "Ray")
        .Value()
        .Factory([](vec3 origin, vec3 direction) { return Ray(origin, direction); })
        .Property("origin", &Ray::origin)
        .Accessor(
            "direction", [](Ray* r) { return r->direction; }, [](Ray* r, vec3 d) { *r = Ray(r->origin, d); })
        .Method("GetPoint", [](Ray* r, float d) { return r->GetPoint(d); });

    Bind<Bounds>(state, "Bounds")
        .Value()
        .Factory([](vec3 center, vec3 size) { return Bounds(center, size); })
        .Property("center", &Bounds::center)
        .Property("extents", &Bounds::extents)
        .Accessor(
            "size", [](Bounds* b) { return b->size(); }, [](Bounds* b, vec3 s) { b->extents = s * 0.5f; })
        .Getter("min", [](Bounds* b) { return b->min(); })
        .Getter("max", [](Bounds* b) { return b->max(); })
        .Method("Contains", [](Bounds* b, vec3 p) { return b->Contains(p); })
        .Method("Intersects", [](Bounds* b, Bounds o) { return b->Intersects(o); })
        .Method("IntersectRay", [](Bounds* b, Ray r) { return b->IntersectRay(r).has_value(); })
        .Method("Encapsulate", [](Bounds* b, vec3 p) { b->Encapsulate(p); });

    {
        auto b = Bind<BoxCollider>(state, "BoxCollider");
        b.Property("center", &BoxCollider::center)
            .Property("size", &BoxCollider::size)
            .Getter("bounds", [](BoxCollider* c) { return c->bounds(); });
        ComponentMembers<BoxCollider>(b);
    }

    Bind<RaycastHit>(state, "RaycastHit")
        .Constructor<>()
        .Property("point", &RaycastHit::point)
        .Property("normal", &RaycastHit::normal)
        .Property("distance", &RaycastHit::distance)
        .Getter("collider", [](RaycastHit* h) { return h->GetCollider(); })
        .Getter("gameObject",
                [](RaycastHit* h) { return h->gameObject() ? h->gameObject()->shared_from_this() : GameObjectPtr(); })
        .Getter("transform", [](RaycastHit* h) { return TransformHandle(h->transform()); });

    Bind<Physics>(state, "Physics")
        .StaticGetter("AllLayers", [] { return Physics::AllLayers; })
        .Static("SyncTransforms", [] { Physics::SyncTransforms(); })
        // Raycast(ray [, maxDistance [, layerMask]]) returns whether it hit and the hit.
        .StaticRaw("Raycast", [](lua_State* L) {
            Ray ray = Convert<Ray>::Get(L, 1);
            float maxDistance = lua_isnoneornil(L, 2) ? 1e30f : Convert<float>::Get(L, 2);
            int mask = lua_isnoneornil(L, 3) ? Physics::AllLayers : Convert<int>::Get(L, 3);
            RaycastHit hit;
            bool ok = Physics::Raycast(ray, hit, maxDistance, mask);
            return PushRaycastResult(L, ok, hit);
        });

    Bind<LayerMask>(state, "LayerMask")
        .Static("NameToLayer", [](std::string n) { return LayerMask::NameToLayer(n); })
        .Static("LayerToName", [](int l) { return LayerMask::LayerToName(l); })
        .StaticRaw("GetMask", [](lua_State* L) {
            std::vector<std::string> names;
            for (int i = 1; i <= lua_gettop(L); ++i) names.push_back(Convert<std::string>::Get(L, i));
            lua_pushinteger(L, LayerMask::GetMask(names));
            return 1;
        });

    struct SortingLayerTag {};
    Bind<SortingLayerTag>(state, "SortingLayer")
        .Static("NameToID", [](std::string n) { return SortingLayer::NameToID(n); })
        .Static("IDToName", [](int id) { return SortingLayer::IDToName(id); })
        .Static("GetLayerValueFromID", [](int id) { return SortingLayer::GetLayerValueFromID(id); })
        .Static("Add", [](std::string n) { return SortingLayer::Add(n); });

    Bind<RenderTexture>(state, "RenderTexture")
        .Factory([](int w, int h, int depth) { return std::make_shared<RenderTexture>(w, h, depth); })
        .Factory([](int w, int h) { return std::make_shared<RenderTexture>(w, h); })
        .Getter("width", [](RenderTexture* t) { return t->width(); })
        .Getter("height", [](RenderTexture* t) { return t->height(); })
        .Getter("depth", [](RenderTexture* t) { return t->depth(); })
        .Method("Release", [](RenderTexture* t) { t->Release(); })
        .StaticAccessor(
            "active", [] { return RenderTexture::active; },
            [](std::shared_ptr<RenderTexture> t) { RenderTexture::active = std::move(t); });

    BindEnum<CameraClearFlags>(state, "CameraClearFlags",
                               {{"Skybox", CameraClearFlags::Skybox},
                                {"SolidColor", CameraClearFlags::SolidColor},
                                {"Depth", CameraClearFlags::Depth},
                                {"Nothing", CameraClearFlags::Nothing}});
    BindEnum<DepthTextureMode>(state, "DepthTextureMode",
                               {{"None", DepthTextureMode::None}, {"Depth", DepthTextureMode::Depth}});
    {
        auto b = Bind<Camera>(state, "Camera");
        b.Property("orthographic", &Camera::orthographic)
            .Property("orthographicSize", &Camera::orthographicSize)
            .Property("fieldOfView", &Camera::fieldOfView)
            .Property("nearClipPlane", &Camera::nearClipPlane)
            .Property("farClipPlane", &Camera::farClipPlane)
            .Property("depth", &Camera::depth)
            .Property("clearFlags", &Camera::clearFlags)
            .Property("backgroundColor", &Camera::backgroundColor)
            .Property("cullingMask", &Camera::cullingMask)
            .Property("rect", &Camera::rect)
            .Property("targetTexture", &Camera::targetTexture)
            .Property("depthTextureMode", &Camera::depthTextureMode)
            .Getter("pixelWidth", [](Camera* c) { return c->pixelWidth(); })
            .Getter("pixelHeight", [](Camera* c) { return c->pixelHeight(); })
            .Getter("pixelRect", [](Camera* c) { return c->pixelRect(); })
            .Getter("aspect", [](Camera* c) { return c->aspect(); })
            .StaticGetter("main", [] { return Camera::main(); })
            .StaticGetter("allCamerasCount", [] { return static_cast<int>(Camera::allCameras().size()); })
            .Method("WorldToScreenPoint", [](Camera* c, vec3 p) { return c->WorldToScreenPoint(p); })
            .Method("ScreenToWorldPoint", [](Camera* c, vec3 p) { return c->ScreenToWorldPoint(p); })
            .Method("WorldToViewportPoint", [](Camera* c, vec3 p) { return c->WorldToViewportPoint(p); })
            .Method("ViewportToWorldPoint", [](Camera* c, vec3 p) { return c->ViewportToWorldPoint(p); })
            .Method("ScreenToViewportPoint", [](Camera* c, vec3 p) { return c->ScreenToViewportPoint(p); })
            .Method("ViewportToScreenPoint", [](Camera* c, vec3 p) { return c->ViewportToScreenPoint(p); })
            .Method("ScreenPointToRay", [](Camera* c, vec3 p) { return c->ScreenPointToRay(p); })
            .Method("ViewportPointToRay", [](Camera* c, vec3 p) { return c->ViewportPointToRay(p); })
            .Method("Render", [](Camera* c) { c->Render(); });
        ComponentMembers<Camera>(b);
    }

    struct ScreenTag {};
    Bind<ScreenTag>(state, "Screen")
        .StaticGetter("width", [] { return CurrentEngine().screenWidth; })
        .StaticGetter("height", [] { return CurrentEngine().screenHeight; })
        .StaticAccessor(
            "sleepTimeout", [] { return CurrentEngine().sleepTimeout; },
            [](int t) { CurrentEngine().sleepTimeout = t; });

    BindEnum<TouchPhase>(state, "TouchPhase",
                         {{"Began", TouchPhase::Began},
                          {"Moved", TouchPhase::Moved},
                          {"Stationary", TouchPhase::Stationary},
                          {"Ended", TouchPhase::Ended},
                          {"Canceled", TouchPhase::Canceled}});
    Bind<Touch>(state, "Touch")
        .Property("fingerId", &Touch::fingerId)
        .Property("position", &Touch::position)
        .Property("deltaPosition", &Touch::deltaPosition)
        .Property("phase", &Touch::phase);

    struct InputTag {};
    Bind<InputTag>(state, "Input")
        .StaticGetter("touchCount", [] { return CurrentEngine().input().touchCount(); })
        .Static("GetTouch",
                [](int i) {
                    const auto& t = CurrentEngine().input().touches;
                    if (i < 0 || static_cast<size_t>(i) >= t.size())
                        throw BindingError("Input.GetTouch: index out of bounds");
                    return std::make_shared<Touch>(t[static_cast<size_t>(i)]);
                })
        .StaticGetter("mousePosition", [] { return vec3(CurrentEngine().input().mousePosition, 0.0f); })
        .StaticGetter("mouseScrollDelta", [] { return CurrentEngine().input().wheelDelta; })
        .StaticGetter("inputString", [] { return CurrentEngine().input().text; })
        .StaticGetter("anyKey",
                      [] {
                          auto& in = CurrentEngine().input();
                          return !in.keysHeld.empty() || in.buttonHeld[0] || in.buttonHeld[1] || in.buttonHeld[2];
                      })
        .StaticGetter("anyKeyDown",
                      [] {
                          auto& in = CurrentEngine().input();
                          return !in.keysDown.empty() || in.buttonDown[0] || in.buttonDown[1] || in.buttonDown[2];
                      })
        .Static("GetMouseButton", [](int b) { return CurrentEngine().input().GetMouseButton(b); })
        .Static("GetMouseButtonDown", [](int b) { return CurrentEngine().input().GetMouseButtonDown(b); })
        .Static("GetMouseButtonUp", [](int b) { return CurrentEngine().input().GetMouseButtonUp(b); })
        .Static("GetKey", [](std::string k) { return CurrentEngine().input().GetKey(KeyName(k)); })
        .Static("GetKeyDown", [](std::string k) { return CurrentEngine().input().GetKeyDown(KeyName(k)); })
        .Static("GetKeyUp", [](std::string k) { return CurrentEngine().input().GetKeyUp(KeyName(k)); })
        .Static("GetAxis",
                [](std::string axis) { return axis == "Mouse ScrollWheel" ? CurrentEngine().input().wheel : 0.0f; });

    Bind<MaterialPropertyBlock>(state, "MaterialPropertyBlock")
        .Constructor<>()
        .Method("SetColor", [](MaterialPropertyBlock* b, std::string n, vec4 c) { b->SetColor(n, c); })
        .Method("GetColor", [](MaterialPropertyBlock* b, std::string n) { return b->GetColor(n).value_or(vec4(0.0f)); })
        .Method("SetFloat", [](MaterialPropertyBlock* b, std::string n, float v) { b->SetFloat(n, v); })
        .Method("GetFloat", [](MaterialPropertyBlock* b, std::string n) { return b->GetFloat(n).value_or(0.0f); })
        .Method("Clear", [](MaterialPropertyBlock* b) { b->Clear(); })
        .Getter("isEmpty", [](MaterialPropertyBlock* b) { return b->isEmpty(); });

    Bind<Sprite>(state, "Sprite")
        // Create(texture, rect in texture pixels from its top-left, pivot normalised from the bottom left)
        .Static("Create",
                [](std::shared_ptr<Texture2D> texture, Rect rect, vec2 pivot) {
                    if (!texture) throw BindingError("Sprite.Create: no texture");
                    auto s = std::make_shared<Sprite>();
                    s->texture = std::move(texture);
                    s->rect = {rect.x, rect.y, rect.width, rect.height};
                    s->pivot = pivot;
                    return s;
                })
        .Property("name", &Sprite::name)
        .Getter("texture", [](Sprite* s) { return s->texture; })
        .Getter("rect",
                [](Sprite* s) {
                    return Rect{s->rect.x, s->rect.y, s->rect.z, s->rect.w};
                })
        .Getter("pivot", [](Sprite* s) { return s->pivot; });

    {
        auto b = Bind<SpriteRenderer>(state, "SpriteRenderer");
        b.Accessor(
             "sprite", [](SpriteRenderer* r) { return std::const_pointer_cast<Sprite>(r->sprite); },
             [](SpriteRenderer* r, std::shared_ptr<Sprite> s) { r->sprite = std::move(s); })
            .Property("texture", &SpriteRenderer::texture)
            .Property("color", &SpriteRenderer::color)
            .Property("size", &SpriteRenderer::size)
            .Property("flipX", &SpriteRenderer::flipX)
            .Property("flipY", &SpriteRenderer::flipY)
            .Accessor(
                "sortingOrder", [](SpriteRenderer* r) { return r->sortingOrder; },
                [](SpriteRenderer* r, int o) { r->sortingOrder = o; })
            .Accessor(
                "sortingLayerID", [](SpriteRenderer* r) { return r->sortingLayerID; },
                [](SpriteRenderer* r, int id) { r->sortingLayerID = id; })
            .Accessor(
                "sortingLayerName", [](SpriteRenderer* r) { return r->sortingLayerName(); },
                [](SpriteRenderer* r, std::string n) { r->set_sortingLayerName(n); })
            .Property("sharedMaterial", &SpriteRenderer::sharedMaterial)
            .Property("material", &SpriteRenderer::sharedMaterial)
            .Getter("bounds", [](SpriteRenderer* r) { return r->bounds(); })
            .Method("SetPropertyBlock",
                    [](SpriteRenderer* r, std::shared_ptr<MaterialPropertyBlock> b) { r->SetPropertyBlock(b.get()); })
            .Method("GetPropertyBlock",
                    [](SpriteRenderer* r) { return std::make_shared<MaterialPropertyBlock>(r->GetPropertyBlock()); })
            .Method("HasPropertyBlock", [](SpriteRenderer* r) { return r->HasPropertyBlock(); });
        ComponentMembers<SpriteRenderer>(b);
    }

    RegisterComponentKind<Camera>("Camera");
    RegisterComponentKind<SpriteRenderer>("SpriteRenderer");
    RegisterComponentKind<BoxCollider>("BoxCollider");
}

}  // namespace platform::lua
