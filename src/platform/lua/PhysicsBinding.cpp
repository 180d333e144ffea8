// Colliders, ray casts and layer masks for scripts.
#include "platform/lua/SceneTypes.h"

#include "platform/engine/Physics.h"

namespace platform::lua {

namespace {

int PushRaycastResult(lua_State* L, bool hit, const RaycastHit& h) {
    lua_pushboolean(L, hit);
    Convert<std::shared_ptr<RaycastHit>>::Push(L, std::make_shared<RaycastHit>(h));
    return 2;
}

}  // namespace

void BindBoxCollider(State& state) {
    auto b = Bind<BoxCollider>(state, "BoxCollider");
    b.Property("center", &BoxCollider::center)
        .Property("size", &BoxCollider::size)
        .Getter("bounds", [](BoxCollider* c) { return c->bounds(); });
    ComponentMembers<BoxCollider>(b);
}

void BindRaycastHit(State& state) {
    Bind<RaycastHit>(state, "RaycastHit")
        .Constructor<>()
        .Property("point", &RaycastHit::point)
        .Property("normal", &RaycastHit::normal)
        .Property("distance", &RaycastHit::distance)
        .Getter("collider", [](RaycastHit* h) { return h->GetCollider(); })
        .Getter("gameObject",
                [](RaycastHit* h) { return h->gameObject() ? h->gameObject()->shared_from_this() : GameObjectPtr(); })
        .Getter("transform", [](RaycastHit* h) { return TransformHandle(h->transform()); });
}

void BindPhysics(State& state) {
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
}

void BindLayerMask(State& state) {
    Bind<LayerMask>(state, "LayerMask")
        .Static("NameToLayer", [](std::string n) { return LayerMask::NameToLayer(n); })
        .Static("LayerToName", [](int l) { return LayerMask::LayerToName(l); })
        .StaticRaw("GetMask", [](lua_State* L) {
            std::vector<std::string> names;
            for (int i = 1; i <= lua_gettop(L); ++i) names.push_back(Convert<std::string>::Get(L, i));
            lua_pushinteger(L, LayerMask::GetMask(names));
            return 1;
        });
}

}  // namespace platform::lua
