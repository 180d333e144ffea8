// UI.UIComponent: children, controllers, transitions and the scroll pane of a component.
#include "platform/ui/UiBindingParts.h"

#include "platform/ui/UIComponent.h"

namespace platform::ui {

namespace {

template <class B>
void BindComponentMembers(B& b) {
    b.Getter("numChildren", [](UIComponent* c) { return c->numChildren(); })
        .Getter("numControllers", [](UIComponent* c) { return c->numControllers(); })
        .Getter("scrollPane", [](UIComponent* c) { return c->scrollPane(); })
        .Getter("resourceURL", [](UIComponent* c) { return c->resourceURL(); })
        .Accessor(
            "opaque", [](UIComponent* c) { return c->opaque; }, [](UIComponent* c, bool v) { c->opaque = v; })
        .Method("AddChild", [](UIComponent* c, ObjPtr child) { return Shared(c->AddChild(child)); })
        .Method("AddChildAt", [](UIComponent* c, ObjPtr child, int i) { return Shared(c->AddChildAt(child, i)); })
        .Method("RemoveChild", [](UIComponent* c, ObjPtr child) { c->RemoveChild(child.get()); })
        .Method("RemoveChild", [](UIComponent* c, ObjPtr child, bool dispose) { c->RemoveChild(child.get(), dispose); })
        .Method("RemoveChildren", [](UIComponent* c) { c->RemoveChildren(); })
        .Method("GetChildAt", [](UIComponent* c, int i) { return Shared(c->GetChildAt(i)); })
        .Method("GetChild", [](UIComponent* c, std::string n) { return Shared(c->GetChild(n)); })
        .Method("GetChildByPath", [](UIComponent* c, std::string p) { return Shared(c->GetChildByPath(p)); })
        .Method("GetChildIndex", [](UIComponent* c, ObjPtr child) { return c->GetChildIndex(child.get()); })
        .Method("SetChildIndex", [](UIComponent* c, ObjPtr child, int i) { c->SetChildIndex(child.get(), i); })
        .Method("GetController", [](UIComponent* c, std::string n) { return c->GetController(n); })
        .Method("GetControllerAt", [](UIComponent* c, int i) { return c->GetControllerAt(i); })
        .Method("GetTransition", [](UIComponent* c, std::string n) { return c->GetTransition(n); })
        .Method("GetTransitionAt", [](UIComponent* c, int i) { return c->GetTransitionAt(i); });
}

}  // namespace

void BindUIComponent(lua::State& state) {
    auto c = lua::Bind<UIComponent>(state, "UI.UIComponent").Base<UIObject>().Factory([] {
        return std::make_shared<UIComponent>();
    });
    BindComponentMembers(c);
}

}  // namespace platform::ui
