// UI.UISceneDisplay: a UI object shown in the scene at a scene object's place.
#include "platform/ui/UiBindingParts.h"

#include "platform/lua/SceneTypes.h"
#include "platform/ui/UISceneDisplay.h"

namespace platform::ui {

void BindUISceneDisplay(lua::State& state) {
    // A UI object shown in the scene at a scene object's place (GameObject:AddComponent("UI.UISceneDisplay")
    // or UISceneDisplay.AddTo(gameObject, ui)).
    lua::Bind<UISceneDisplay>(state, "UI.UISceneDisplay")
        .Static("AddTo",
                [](GameObjectPtr g, ObjPtr ui) {
                    if (!g) throw lua::BindingError("UISceneDisplay.AddTo: GameObject expected");
                    auto d = g->AddComponent<UISceneDisplay>();
                    d->SetComponent(ui);
                    return d;
                })
        .Accessor(
            "component", [](UISceneDisplay* d) { return d->shared(); },
            [](UISceneDisplay* d, ObjPtr ui) { d->SetComponent(ui); })
        .Accessor(
            "sortingOrder", [](UISceneDisplay* d) { return d->sortingOrder; },
            [](UISceneDisplay* d, int o) { d->sortingOrder = o; })
        .Accessor(
            "sortingLayerName", [](UISceneDisplay* d) { return d->sortingLayerName(); },
            [](UISceneDisplay* d, std::string n) { d->set_sortingLayerName(n); })
        .Accessor(
            "enabled", [](UISceneDisplay* d) { return d->enabled; }, [](UISceneDisplay* d, bool e) { d->enabled = e; })
        .Getter("gameObject", [](UISceneDisplay* d) {
            return d->gameObject() ? d->gameObject()->shared_from_this() : GameObjectPtr();
        });
    lua::RegisterComponentKind<UISceneDisplay>("UI.UISceneDisplay");
}

}  // namespace platform::ui
