// Sorting layers for scripts.
#include "platform/lua/SceneTypes.h"

#include "platform/engine/SceneRendering.h"

namespace platform::lua {

void BindSortingLayer(State& state) {
    struct SortingLayerTag {};
    Bind<SortingLayerTag>(state, "SortingLayer")
        .Static("NameToID", [](std::string n) { return SortingLayer::NameToID(n); })
        .Static("IDToName", [](int id) { return SortingLayer::IDToName(id); })
        .Static("GetLayerValueFromID", [](int id) { return SortingLayer::GetLayerValueFromID(id); })
        .Static("Add", [](std::string n) { return SortingLayer::Add(n); });
}

}  // namespace platform::lua
