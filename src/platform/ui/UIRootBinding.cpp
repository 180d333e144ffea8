// UI.UIRoot: the stage's root with popups, tooltips, focus and the modal layer.
#include "platform/ui/UiBindingParts.h"

#include "platform/ui/UIRoot.h"

namespace platform::ui {

void BindUIRoot(lua::State& state) {
    lua::Bind<UIRoot>(state, "UI.UIRoot")
        .Base<UIComponent>()
        .Base<UIObject>()
        .StaticGetter("inst", [] { return Shared(&UIRoot::Instance()); })
        .StaticGetter("touchOnUI", [] { return UIRoot::Instance().touchOnUI(); })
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
