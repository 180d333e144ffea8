// UI.UILabel, UI.UIButton and the drop-down UI.UIComboBox.
#include "platform/ui/UiBindingParts.h"

#include "platform/ui/UIButton.h"

namespace platform::ui {

void BindUILabel(lua::State& state) {
    lua::Bind<UILabel>(state, "UI.UILabel")
        .Base<UIComponent>()
        .Base<UIObject>()
        .Accessor(
            "title", [](UILabel* l) { return l->title(); }, [](UILabel* l, std::string t) { l->SetTitle(t); });
}

void BindUIButton(lua::State& state) {
    lua::Bind<UIButton>(state, "UI.UIButton")
        .Base<UILabel>()
        .Base<UIComponent>()
        .Base<UIObject>()
        .Accessor(
            "selected", [](UIButton* b) { return b->selected(); }, [](UIButton* b, bool s) { b->SetSelected(s); })
        .Accessor(
            "sound", [](UIButton* b) { return b->sound; }, [](UIButton* b, std::string s) { b->sound = std::move(s); })
        .Accessor(
            "changeStateOnClick", [](UIButton* b) { return b->changeStateOnClick; },
            [](UIButton* b, bool v) { b->changeStateOnClick = v; })
        .Getter("mode",
                [](UIButton* b) {
                    return b->mode == ButtonMode::Check   ? std::string("check")
                           : b->mode == ButtonMode::Radio ? std::string("radio")
                                                          : std::string("common");
                })
        .Method("FireClick", [](UIButton* b) { b->FireClick(); });
}

void BindUIComboBox(lua::State& state) {
    lua::Bind<UIComboBox>(state, "UI.UIComboBox")
        .Base<UILabel>()
        .Base<UIComponent>()
        .Base<UIObject>()
        .Accessor(
            "items", [](UIComboBox* c) { return c->items; },
            [](UIComboBox* c, std::vector<std::string> v) { c->SetItems(std::move(v)); })
        .Accessor(
            "values", [](UIComboBox* c) { return c->values; },
            [](UIComboBox* c, std::vector<std::string> v) { c->values = std::move(v); })
        .Accessor(
            "selectedIndex", [](UIComboBox* c) { return c->selectedIndex(); },
            [](UIComboBox* c, int i) { c->SetSelectedIndex(i); })
        .Accessor(
            "value", [](UIComboBox* c) { return c->value(); }, [](UIComboBox* c, std::string v) { c->SetValue(v); })
        .Accessor(
            "visibleItemCount", [](UIComboBox* c) { return c->visibleItemCount; },
            [](UIComboBox* c, int v) { c->visibleItemCount = v; })
        .Method("ShowDropdown", [](UIComboBox* c) { c->ShowDropdown(); })
        .Method("HideDropdown", [](UIComboBox* c) { c->HideDropdown(); });
}

}  // namespace platform::ui
