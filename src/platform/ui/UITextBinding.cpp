// UI.UIText and the editable UI.UIInput.
#include "platform/ui/UiBindingParts.h"

#include "platform/ui/UIText.h"

namespace platform::ui {

void BindUIText(lua::State& state) {
    lua::Bind<UIText>(state, "UI.UIText")
        .Base<UIObject>()
        .Factory([] { return std::make_shared<UIText>(); })
        .Accessor(
            "fontSize", [](UIText* t) { return t->textFormat().size; }, [](UIText* t, int s) { t->SetFontSize(s); })
        .Accessor(
            "font", [](UIText* t) { return t->textFormat().font; }, [](UIText* t, std::string f) { t->SetFont(f); })
        .Getter("textWidth", [](UIText* t) { return t->textSize().x; })
        .Getter("textHeight", [](UIText* t) { return t->textSize().y; });
}

void BindUIInput(lua::State& state) {
    lua::Bind<UIInput>(state, "UI.UIInput")
        .Base<UIText>()
        .Base<UIObject>()
        .Accessor(
            "promptText", [](UIInput* t) { return t->promptText; },
            [](UIInput* t, std::string v) { t->SetPromptText(std::move(v)); })
        .Accessor(
            "maxLength", [](UIInput* t) { return t->maxLength; }, [](UIInput* t, int v) { t->maxLength = v; })
        .Accessor(
            "restrict", [](UIInput* t) { return t->restrict; },
            [](UIInput* t, std::string v) { t->restrict = std::move(v); })
        .Accessor(
            "password", [](UIInput* t) { return t->password; }, [](UIInput* t, bool v) { t->password = v; })
        .Accessor(
            "editable", [](UIInput* t) { return t->editable; }, [](UIInput* t, bool v) { t->editable = v; })
        .Getter("caretPosition", [](UIInput* t) { return t->caretPosition(); })
        .Method("SetSelection", [](UIInput* t, int s, int n) { t->SetSelection(s, n); })
        .Method("ReplaceSelection", [](UIInput* t, std::string v) { t->ReplaceSelection(v); });
}

}  // namespace platform::ui
