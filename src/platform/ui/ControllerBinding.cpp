// UI.Controller: a component's pages.
#include "platform/ui/UiBindingParts.h"

#include "platform/ui/Controller.h"

namespace platform::ui {

void BindController(lua::State& state) {
    lua::Bind<Controller>(state, "UI.Controller")
        .Getter("name", [](Controller* c) { return c->name; })
        .Accessor(
            "selectedIndex", [](Controller* c) { return c->selectedIndex(); },
            [](Controller* c, int i) { c->SetSelectedIndex(i); })
        .Accessor(
            "selectedPage", [](Controller* c) { return c->selectedPage(); },
            [](Controller* c, std::string p) { c->SetSelectedPage(p); })
        .Getter("previousIndex", [](Controller* c) { return c->previousIndex(); })
        .Getter("pageCount", [](Controller* c) { return c->pageCount(); })
        .Method("GetPageName", [](Controller* c, int i) { return c->PageName(i); })
        .Method("OnChanged", [](Controller* c,
                                Listener fn) { return c->AddEventListener(EventType::Changed, Adapt(std::move(fn))); })
        .Method("RemoveEventListener", [](Controller* c, int id) { c->RemoveEventListener(id); });
}

}  // namespace platform::ui
