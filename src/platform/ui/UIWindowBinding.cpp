// UI.UIWindow.
#include "platform/ui/UiBindingParts.h"

#include "platform/ui/UIWindow.h"

namespace platform::ui {

void BindUIWindow(lua::State& state) {
    lua::Bind<UIWindow>(state, "UI.UIWindow")
        .Base<UIComponent>()
        .Base<UIObject>()
        .Factory([] { return std::make_shared<UIWindow>(); })
        .Accessor(
            "contentPane", [](UIWindow* w) { return Shared(w->contentPane()); },
            [](UIWindow* w, ObjPtr pane) {
                auto c = std::dynamic_pointer_cast<UIComponent>(pane);
                if (pane && !c) throw lua::BindingError("a window's content pane is a component");
                w->SetContentPane(c);
            })
        .Accessor(
            "modal", [](UIWindow* w) { return w->modal; }, [](UIWindow* w, bool m) { w->modal = m; })
        .Getter("isShowing", [](UIWindow* w) { return w->isShowing(); })
        .Method("Show", [](UIWindow* w) { w->Show(); })
        .Method("Hide", [](UIWindow* w) { w->Hide(); })
        .Method("BringToFront", [](UIWindow* w) { w->BringToFront(); });
}

}  // namespace platform::ui
