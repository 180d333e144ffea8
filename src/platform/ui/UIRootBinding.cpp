// UI.UIRoot: the stage's root with its content scale and safe area (UI.Margin), popups, tooltips,
// focus and the modal layer.
#include "platform/ui/UiBindingParts.h"

#include "platform/ui/UIRoot.h"

namespace platform::lua {

// Insets (the safe area) travel as values.
template <>
struct Convert<platform::ui::Margin> : ValueConvert<platform::ui::Margin> {};

}  // namespace platform::lua

namespace platform::ui {

void BindUIRoot(lua::State& state) {
    lua::Bind<Margin>(state, "UI.Margin")
        .Value()
        .Factory([] { return Margin(); })
        .Property("left", &Margin::left)
        .Property("top", &Margin::top)
        .Property("right", &Margin::right)
        .Property("bottom", &Margin::bottom);
    lua::Bind<UIRoot>(state, "UI.UIRoot")
        .Base<UIComponent>()
        .Base<UIObject>()
        .StaticGetter("inst", [] { return Shared(&UIRoot::Instance()); })
        .StaticGetter("touchOnUI", [] { return UIRoot::Instance().touchOnUI(); })
        .Method("SetContentScale", [](UIRoot* r, float w, float h,
                                      std::string mode) { r->SetContentScale(w, h, ContentScaleModeByName(mode)); })
        .Method("ClearContentScale", [](UIRoot* r) { r->ClearContentScale(); })
        .Getter("contentScaleFactor", [](UIRoot* r) { return r->contentScaleFactor(); })
        .Getter("safeArea", [](UIRoot* r) { return r->safeArea(); })
        .Getter("focus", [](UIRoot* r) { return Shared(r->focus()); })
        .Method("SetFocus", [](UIRoot* r, ObjPtr o) { r->SetFocus(o.get()); })
        .Method("ShowPopup", [](UIRoot* r, ObjPtr p) { r->ShowPopup(p); })
        .Method("ShowPopup", [](UIRoot* r, ObjPtr p, ObjPtr target) { r->ShowPopup(p, target.get()); })
        .Method("HidePopup", [](UIRoot* r) { r->HidePopup(); })
        .Method("ShowTooltips", [](UIRoot* r, std::string t) { r->ShowTooltips(t); })
        .Method("HideTooltips", [](UIRoot* r) { r->HideTooltips(); })
        .Getter("hasModalWindow", [](UIRoot* r) { return r->hasModalWindow(); });
}

}  // namespace platform::ui
