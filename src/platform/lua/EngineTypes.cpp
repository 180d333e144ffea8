// Bindings of the engine types the scripts use to make, name and place scene objects.
#include "platform/lua/EngineTypes.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/lua/SceneTypes.h"

namespace platform::lua {

// A component found by class name, pushed as its own published class so that its members are reachable.
struct FoundComponent {
    // Keeps the component alive only between FindComponent and Push; the handle that a script
    // receives holds it weakly.
    std::shared_ptr<Component> component;
    // Null when nothing matched, which Push turns into nil.
    const ClassInfo* info = nullptr;
};
template <>
struct Convert<FoundComponent> {
    static bool Is(lua_State*, int) { return false; }
    static FoundComponent Get(lua_State*, int) { throw BindingError("a component cannot be passed here"); }
    static void Push(lua_State* L, const FoundComponent& f) {
        if (!f.component || !f.info) {
            lua_pushnil(L);
            return;
        }
        ReferenceHandle h;
        h.cls = f.info;
        h.raw = dynamic_cast<void*>(f.component.get());
        h.weak = f.component;
        h.weakHeld = true;
        PushHandle(L, f.info, std::move(h));
    }
};

Engine& CurrentEngine() {
    Engine* e = Engine::Current();
    if (!e) throw BindingError("no engine is running");
    return *e;
}

namespace {
// Searches depth first through the published bases, so a component also answers to the name of any
// ancestor. The comparison is exact and covers the whole qualified name.
bool NamedAs(const ClassInfo* info, const std::string& name) {
    if (info->qualifiedName == name) return true;
    for (auto& b : info->bases)
        if (NamedAs(b.info, name)) return true;
    return false;
}

// The first component of `g` whose published class, or one of its bases, is called `name`.
FoundComponent FindComponent(GameObject* g, const std::string& name) {
    for (auto& c : g->components()) {
        if (c->destroyed()) continue;
        const Component& object = *c;
        const ClassInfo* info = Registry::InfoByType(typeid(object));
        if (info && NamedAs(info, name)) return {c, info};
    }
    return {};
}
}  // namespace

void BindEngineTypes(State& state) {
    using glm::vec3;
    Bind<vec3>(state, "Vector3")
        .Value()
        .NumberFactory([](float x, float y, float z) { return vec3(x, y, z); })
        .Factory([] { return vec3(0.0f); })
        .Property("x", &vec3::x)
        .Property("y", &vec3::y)
        .Property("z", &vec3::z)
        .StaticGetter("zero", [] { return vec3(0.0f); })
        .StaticGetter("one", [] { return vec3(1.0f); })
        .Method("ToString", [](vec3* v) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v->x, v->y, v->z);
            return std::string(buf);
        });

    Bind<GameObject>(state, "GameObject")
        .Factory([](std::string name) { return GameObject::Create(std::move(name)); })
        .Factory([] { return GameObject::Create(); })
        .Property("name", &GameObject::name)
        .Property("tag", &GameObject::tag)
        .Property("layer", &GameObject::layer)
        .Getter("activeSelf", [](GameObject* g) { return g->activeSelf(); })
        .Getter("activeInHierarchy", [](GameObject* g) { return g->activeInHierarchy(); })
        .Method("SetActive", [](GameObject* g, bool active) { g->SetActive(active); })
        .Getter("transform", [](GameObject* g) { return TransformHandle(&g->transform()); })
        .Method("GetComponent", [](GameObject* g, std::string name) { return FindComponent(g, name); })
        // Adds a component of a kind scripts may add ("SpriteRenderer", "BoxCollider", "ClickComp", ...).
        .MethodRaw("AddComponent", 2,
                   [](lua_State* L) {
                       GameObject* g = Convert<GameObject*>::Get(L, 1);
                       const std::string kind = Convert<std::string>::Get(L, 2);
                       const ComponentKind* k = FindComponentKind(kind);
                       if (!g) throw BindingError("AddComponent called on nil");
                       if (!k || !k->add)
                           throw BindingError("AddComponent: \"" + kind + "\" cannot be added by scripts");
                       k->add(L, *g);
                       return 1;
                   })
        .Static("Find", [](std::string name) { return GameObject::Find(name); })
        .Static("Destroy", [](GameObjectPtr g) { GameObject::Destroy(g); })
        .Static("DestroyImmediate", [](GameObjectPtr g) { GameObject::DestroyImmediate(g); });

    Bind<Transform>(state, "Transform")
        .Accessor(
            "position", [](Transform* t) { return t->position(); }, [](Transform* t, vec3 v) { t->set_position(v); })
        .Property("localPosition", &Transform::localPosition)
        .Property("localRotation", &Transform::localRotation)
        .Accessor(
            "rotation", [](Transform* t) { return t->rotation(); },
            [](Transform* t, glm::quat q) {
                t->localRotation = t->parent() ? glm::inverse(t->parent()->rotation()) * q : q;
            })
        .Accessor(
            "localEulerAngles", [](Transform* t) { return glm::degrees(glm::eulerAngles(t->localRotation)); },
            [](Transform* t, vec3 e) { t->localRotation = glm::quat(glm::radians(e)); })
        .Method("TransformPoint",
                [](Transform* t, vec3 p) { return vec3(t->localToWorldMatrix() * glm::vec4(p, 1.0f)); })
        .Method("InverseTransformPoint",
                [](Transform* t, vec3 p) { return vec3(glm::inverse(t->localToWorldMatrix()) * glm::vec4(p, 1.0f)); })
        .Method("TransformVector",
                [](Transform* t, vec3 v) { return vec3(t->localToWorldMatrix() * glm::vec4(v, 0.0f)); })
        .Property("localScale", &Transform::localScale)
        .Getter("parent", [](Transform* t) { return TransformHandle(t->parent()); })
        .Getter("gameObject", [](Transform* t) { return t->gameObject().shared_from_this(); })
        .Getter("childCount", [](Transform* t) { return static_cast<int>(t->childCount()); })
        .Method("SetParent", [](Transform* t, std::shared_ptr<Transform> p) { t->SetParent(p.get(), true); })
        .Method("SetParent", [](Transform* t, std::shared_ptr<Transform> p,
                                bool worldPositionStays) { t->SetParent(p.get(), worldPositionStays); })
        .Method("GetChild",
                [](Transform* t, int i) {
                    if (i < 0 || static_cast<size_t>(i) >= t->childCount())
                        throw BindingError("Transform child index out of bounds");
                    return TransformHandle(t->GetChild(static_cast<size_t>(i)));
                })
        .Method("Find", [](Transform* t, std::string name) { return TransformHandle(t->Find(name)); });

    struct TimeTag {};
    Bind<TimeTag>(state, "Time")
        .StaticGetter("time", [] { return CurrentEngine().time(); })
        .StaticGetter("deltaTime", [] { return CurrentEngine().deltaTime(); })
        .StaticGetter("frameCount", [] { return CurrentEngine().frameCount(); })
        .StaticGetter("realtimeSinceStartup", [] { return CurrentEngine().realtimeSinceStartup(); })
        .StaticAccessor(
            "timeScale", [] { return CurrentEngine().timeScale; }, [](float s) { CurrentEngine().timeScale = s; });

    struct ApplicationTag {};
    Bind<ApplicationTag>(state, "Application")
        .StaticGetter("streamingAssetsPath", [] { return Application::streamingAssetsPath; })
        .StaticGetter("persistentDataPath", [] { return Application::persistentDataPath; })
        .StaticGetter("dataPath", [] { return Application::dataPath; })
        .StaticGetter("platform", [] { return Application::platform; })
        .StaticGetter("isEditor", [] { return Application::isEditor; })
        .StaticGetter("arguments", [] { return Application::arguments; })
        .StaticAccessor(
            "language", [] { return Application::language(); },
            [](std::string language) { Application::SetLanguage(language); })
        .Static("Quit", [] { Application::Quit(); });

    BindSceneTypes(state);
}

}  // namespace platform::lua
