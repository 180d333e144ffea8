// UI.ScrollPane.
#include "platform/ui/UiBindingParts.h"

#include "platform/ui/ScrollPane.h"

namespace platform::ui {

void BindScrollPane(lua::State& state) {
    lua::Bind<ScrollPane>(state, "UI.ScrollPane")
        .Accessor(
            "posX", [](ScrollPane* s) { return s->posX(); }, [](ScrollPane* s, float v) { s->SetPosX(v); })
        .Accessor(
            "posY", [](ScrollPane* s) { return s->posY(); }, [](ScrollPane* s, float v) { s->SetPosY(v); })
        .Accessor(
            "percY", [](ScrollPane* s) { return s->percY(); }, [](ScrollPane* s, float v) { s->SetPercY(v); })
        .Accessor(
            "percX", [](ScrollPane* s) { return s->percX(); }, [](ScrollPane* s, float v) { s->SetPercX(v); })
        .Getter("contentHeight", [](ScrollPane* s) { return s->contentSize().y; })
        .Getter("contentWidth", [](ScrollPane* s) { return s->contentSize().x; })
        .Getter("viewHeight", [](ScrollPane* s) { return s->viewSize().y; })
        .Getter("isDragged", [](ScrollPane* s) { return s->isDragged(); })
        .Method("SetPosY", [](ScrollPane* s, float y, bool animated) { s->SetPosY(y, animated); })
        .Method("ScrollTop", [](ScrollPane* s) { s->ScrollTop(); })
        .Method("ScrollBottom", [](ScrollPane* s) { s->ScrollBottom(); })
        .Method("ScrollDown", [](ScrollPane* s) { s->ScrollDown(); })
        .Method("ScrollUp", [](ScrollPane* s) { s->ScrollUp(); });
}

}  // namespace platform::ui
