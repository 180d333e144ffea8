// CameraManager's members of the script surface, with its event and tap-zone types.
#include "camera/CameraManagerBinding.h"

#include "camera/CameraManager.h"
#include "platform/lua/Binding.h"
#include "platform/lua/EngineObjectConvert.h"
#include "platform/lua/SceneTypes.h"

namespace lua = platform::lua;
using platform::GameObjectPtr;

namespace {
// Publishes the camera manager, its event and enum types and the tap-zone component to Lua. Most
// entries forward straight to the C++ members; the lambdas adapt arguments, check for missing
// events and turn plain object pointers into shared ones. Lock serves the two edge markers: it
// turns a weak reference into a shared pointer and gives null for an object that is gone or
// already marked destroyed, so scripts don't receive a dead object that something else still
// holds.
GameObjectPtr Lock(const platform::GameObjectRef& r) {
    auto p = r.lock();
    return p && !p->destroyed() ? p : nullptr;
}
}  // namespace

void BindCameraManager(lua::State& state) {
    lua::Bind<CameraManager::CameraEvent>(state, "CameraManager.CameraEvent")
        .Constructor<>()
        .Property("point", &CameraManager::CameraEvent::point);
    lua::BindEnum<CameraManager::RaycastTarget>(
        state, "CameraManager.RaycastTarget",
        {{"ZONE", CameraManager::RaycastTarget::ZONE}, {"GROUND", CameraManager::RaycastTarget::GROUND}});
    // The getter hands out a shared pointer made from the component's plain owner pointer, so a
    // script's reference shares ownership of the scene object. A component without an owner gives
    // an empty pointer.
    lua::Bind<ClickComp>(state, "ClickComp")
        .Property("param", &ClickComp::param)
        .Property("action", &ClickComp::action)
        .Method("SetData",
                [](ClickComp* c, std::string p, std::function<void()> a) { c->SetData(std::move(p), std::move(a)); })
        .Getter("gameObject",
                [](ClickComp* c) { return c->gameObject() ? c->gameObject()->shared_from_this() : GameObjectPtr(); });

    // Scripts can replace the instance as well as read it. The slot is a plain pointer that owns
    // nothing, and the manager's Start and OnDestroy write to it too.
    lua::Bind<CameraManager>(state, "CameraManager")
        .StaticAccessor(
            "instance", [] { return CameraManager::instance; }, [](CameraManager* m) { CameraManager::instance = m; })
        .Method("IsPointerOverUIObject", &CameraManager::IsPointerOverUIObject)
        .Method("IsUsingUI", &CameraManager::IsUsingUI)
        .Method("IsInScreen", [](CameraManager* m, glm::vec3 p) { return m->IsInScreen(p); })
        .Method("UpdateZoneTap", &CameraManager::UpdateZoneTap)
        .Method("UpdateCameraPan", &CameraManager::UpdateCameraPan)
        .Method("OnCameraPan",
                [](CameraManager* m, std::shared_ptr<CameraManager::CameraEvent> e) {
                    // The event is dereferenced for its point, so a missing one is raised as a
                    // script error.
                    if (!e) throw lua::BindingError("OnCameraPan: no event");
                    m->OnCameraPan(*e);
                })
        .Method("OnStopCameraPan",
                [](CameraManager* m, std::shared_ptr<CameraManager::CameraEvent> e) {
                    // A missing event is accepted here, since stopping a pan uses nothing from it.
                    if (e) m->OnStopCameraPan(*e);
                })
        .Method("CheckBoard", [](CameraManager* m, glm::vec3 d) { m->CheckBoard(d); })
        .Method("AddClickComp",
                [](CameraManager* m, GameObjectPtr obj, std::string param, std::function<void()> action) {
                    // A null object is passed through on purpose of the callee's own check:
                    // AddClickComp throws std::invalid_argument for it.
                    m->AddClickComp(obj, std::move(param), std::move(action));
                })
        .Method("ScreenCapture",
                [](CameraManager* m, std::shared_ptr<platform::Camera> c, platform::Rect r) { m->ScreenCapture(c, r); })
        .Method("GetScreenCapture", [](CameraManager* m) { return m->GetScreenCapture(); })
        .Method("SaveScreenCapture", [](CameraManager* m, std::string name) { m->SaveScreenCapture(name); })
        .Method("SetDepthEnabled", [](CameraManager* m, bool b) { m->SetDepthEnabled(b); })
        .Method("HideLayer", [](CameraManager* m, std::string n) { m->HideLayer(n); })
        .Method("ShowLayer", [](CameraManager* m, std::string n) { m->ShowLayer(n); })
        // HitTest(ray, hit, length, mask) fills `hit`; the hit is also the second result, and
        // HitTest(ray, length, mask) returns a fresh one, as out parameters are handed back.
        .StaticRaw("HitTest",
                   [](lua_State* L) {
                       // The argument count picks the form. HitTest(ray, 100, mask) has three, so
                       // length is read from position 2 and mask from 3; with a hit in second
                       // place both move up by one.
                       const bool withHit = lua_gettop(L) >= 4;
                       const platform::Ray ray = lua::Convert<platform::Ray>::Get(L, 1);
                       std::shared_ptr<platform::RaycastHit> hit =
                           withHit ? lua::Convert<std::shared_ptr<platform::RaycastHit>>::Get(L, 2) : nullptr;
                       // Covers the short form and a hit argument that converts to null, so the
                       // dereference below has a record to fill.
                       if (!hit) hit = std::make_shared<platform::RaycastHit>();
                       const int length = lua::Convert<int>::Get(L, withHit ? 3 : 2);
                       const int mask = lua::Convert<int>::Get(L, withHit ? 4 : 3);
                       // The boolean goes on the stack first and becomes the first result. The hit
                       // record follows even after a miss, so scripts must test the boolean before
                       // using it.
                       lua_pushboolean(L, CameraManager::HitTest(ray, *hit, length, mask));
                       lua::Convert<std::shared_ptr<platform::RaycastHit>>::Push(L, hit);
                       // Tells Lua how many of the pushed values are results; it must match the
                       // two pushes above.
                       return 2;
                   })
        .Property("MainCamera", &CameraManager::MainCamera)
        .Property("UICamera", &CameraManager::UICamera)
        .Accessor(
            "leftObj", [](CameraManager* m) { return Lock(m->leftObj); },
            [](CameraManager* m, GameObjectPtr g) { m->leftObj = g; })
        .Accessor(
            "rightObj", [](CameraManager* m) { return Lock(m->rightObj); },
            [](CameraManager* m, GameObjectPtr g) { m->rightObj = g; })
        .Property("EventSystem", &CameraManager::EventSystem)
        .Property("isStopUpdate", &CameraManager::isStopUpdate)
        .Property("isStopClick", &CameraManager::isStopClick)
        .Property("isStopMove", &CameraManager::isStopMove)
        .Property("deltaX", &CameraManager::deltaX)
        .Property("FullWidth2SceneWidth", &CameraManager::FullWidth2SceneWidth)
        .Getter("gameObject", [](CameraManager* m) {
            return m->gameObject() ? m->gameObject()->shared_from_this() : GameObjectPtr();
        });

    // Registered under the same name that the type is bound with above; keep the two equal when
    // renaming.
    lua::RegisterComponentKind<ClickComp>("ClickComp");
}
