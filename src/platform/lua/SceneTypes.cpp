// The registry of component kinds scripts add by name, and the publishing of the scene types, each
// from its own binding file.
#include "platform/lua/SceneTypes.h"

#include <map>

#include "platform/engine/Camera.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Renderers.h"

namespace platform::lua {
namespace {

std::map<std::string, ComponentKind>& Kinds() {
    // A function-local static is built on first use, so a registration made during static
    // initialisation elsewhere still finds a constructed map.
    static std::map<std::string, ComponentKind> kinds;
    return kinds;
}

}  // namespace

// Registering a name again replaces the earlier kind.
void RegisterComponentKind(const std::string& name, ComponentKind kind) { Kinds()[name] = std::move(kind); }

// Returns null for an unknown name, without adding an entry as operator[] would. Map nodes don't
// move, so the pointer stays valid when other names are added; registering the same name again
// changes the kind it points to.
const ComponentKind* FindComponentKind(const std::string& name) {
    auto it = Kinds().find(name);
    return it == Kinds().end() ? nullptr : &it->second;
}

void BindSceneTypes(State& state) {
    BindVector2(state);
    BindColor(state);
    BindQuaternion(state);
    BindRect(state);
    BindRay(state);
    BindBounds(state);
    BindBoxCollider(state);
    BindRaycastHit(state);
    BindPhysics(state);
    BindLayerMask(state);
    BindSortingLayer(state);
    BindRenderTexture(state);
    BindCamera(state);
    BindScreen(state);
    BindTouch(state);
    BindInput(state);
    BindMaterialPropertyBlock(state);
    BindSprite(state);
    BindSpriteRenderer(state);

    RegisterComponentKind<Camera>("Camera");
    RegisterComponentKind<SpriteRenderer>("SpriteRenderer");
    RegisterComponentKind<BoxCollider>("BoxCollider");
}

}  // namespace platform::lua
