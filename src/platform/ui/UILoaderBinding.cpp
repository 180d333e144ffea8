// UI.UILoader and UI.UIModelHolder (a scene model shown in the interface).
#include "platform/ui/UiBindingParts.h"

#include "platform/lua/SceneTypes.h"
#include "platform/ui/UILoader.h"

namespace platform::ui {

void BindUILoader(lua::State& state) {
    lua::Bind<UILoader>(state, "UI.UILoader")
        .Base<UIObject>()
        .Accessor(
            "url", [](UILoader* l) { return l->url(); }, [](UILoader* l, std::string u) { l->SetURL(u); })
        .Getter("component", [](UILoader* l) { return Shared(l->component()); });
}

void BindUIModelHolder(lua::State& state) {
    lua::Bind<UIModelHolder>(state, "UI.UIModelHolder")
        .Base<UIObject>()
        .Method("SetModel", [](UIModelHolder* m, GameObjectPtr g, float w, float h) { m->SetModel(g, w, h); })
        .Getter("model", [](UIModelHolder* m) { return m->model(); })
        .Getter("camera",
                [](UIModelHolder* m) {
                    return m->camera() ? std::static_pointer_cast<Camera>(m->camera()->shared_from_this()) : nullptr;
                })
        .Accessor(
            "distance", [](UIModelHolder* m) { return m->distance; },
            [](UIModelHolder* m, float d) { m->distance = d; });
}

}  // namespace platform::ui
