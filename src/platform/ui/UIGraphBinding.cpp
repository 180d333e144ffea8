// UI.UIGraph (shapes drawn in code) and UI.UIImage.
#include "platform/ui/UiBindingParts.h"

#include "platform/ui/UIGraph.h"

namespace platform::ui {

void BindUIGraph(lua::State& state) {
    lua::Bind<UIGraph>(state, "UI.UIGraph")
        .Base<UIObject>()
        .Factory([] { return std::make_shared<UIGraph>(); })
        .Method("DrawRect",
                [](UIGraph* g, float w, float h, float line, std::string lineColor, std::string fill) {
                    g->DrawRect(w, h, line, ParseColor(lineColor).value_or(Color{}),
                                ParseColor(fill).value_or(Color{1, 1, 1, 1}));
                })
        .Method("DrawEllipse", [](UIGraph* g, float w, float h, std::string fill) {
            g->DrawEllipse(w, h, ParseColor(fill).value_or(Color{1, 1, 1, 1}));
        });
}

void BindUIImage(lua::State& state) { lua::Bind<UIImage>(state, "UI.UIImage").Base<UIObject>(); }

}  // namespace platform::ui
