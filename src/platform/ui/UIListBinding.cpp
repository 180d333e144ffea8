// UI.UIList: items, selection, virtual lists and script item renderers.
#include "platform/ui/UiBindingParts.h"

#include "platform/ui/UIList.h"

namespace platform::ui {

void BindUIList(lua::State& state) {
    lua::Bind<UIList>(state, "UI.UIList")
        .Base<UIComponent>()
        .Base<UIObject>()
        .Accessor(
            "numItems", [](UIList* l) { return l->numItems(); }, [](UIList* l, int n) { l->SetNumItems(n); })
        .Accessor(
            "selectedIndex", [](UIList* l) { return l->selectedIndex(); },
            [](UIList* l, int i) { l->SetSelectedIndex(i); })
        .Accessor(
            "defaultItem", [](UIList* l) { return l->defaultItem; },
            [](UIList* l, std::string u) { l->defaultItem = std::move(u); })
        .Accessor(
            "itemRenderer", [](UIList*) { return std::function<void(int, ObjPtr)>(); },
            [](UIList* l, std::function<void(int, ObjPtr)> fn) {
                if (!fn) {
                    l->itemRenderer = nullptr;
                    return;
                }
                l->itemRenderer = [fn = std::move(fn)](int index, UIObject* cell) { fn(index, Shared(cell)); };
            })
        .Getter("isVirtual", [](UIList* l) { return l->isVirtual(); })
        .Method("SetVirtual", [](UIList* l) { l->SetVirtual(); })
        .Method("RefreshVirtualList", [](UIList* l) { l->RefreshVirtualList(); })
        .Method("AddItemFromPool", [](UIList* l) { return Shared(l->AddItemFromPool()); })
        .Method("AddItemFromPool", [](UIList* l, std::string url) { return Shared(l->AddItemFromPool(url)); })
        .Method("RemoveChildrenToPool", [](UIList* l) { l->RemoveChildrenToPool(); })
        .Method("GetSelection", [](UIList* l) { return l->GetSelection(); })
        .Method("AddSelection", [](UIList* l, int i, bool scroll) { l->AddSelection(i, scroll); })
        .Method("RemoveSelection", [](UIList* l, int i) { l->RemoveSelection(i); })
        .Method("ClearSelection", [](UIList* l) { l->ClearSelection(); })
        .Method("ScrollToView", [](UIList* l, int i) { l->ScrollToView(i); })
        .Method("ChildIndexToItemIndex", [](UIList* l, int i) { return l->ChildIndexToItemIndex(i); })
        .Method("ItemIndexToChildIndex", [](UIList* l, int i) { return l->ItemIndexToChildIndex(i); })
        .Method("OnClickItem",
                [](UIList* l, Listener fn) { return l->AddEventListener(EventType::ClickItem, Adapt(std::move(fn))); });
}

}  // namespace platform::ui
