// Lists: items laid out in a column, a row or flowing lines, made from a default item component, with
// single or multiple selection. A virtual list keeps only the cells in view (plus one row) and hands
// each cell its index through the item renderer when it comes into view.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/UIComponent.h"

namespace platform::ui {

class UIList : public UIComponent {
public:
    UIList();
    ~UIList() override;

    std::string defaultItem;  // package address of the item component
    ListLayoutType layout = ListLayoutType::SingleColumn;
    ListSelectionMode selectionMode = ListSelectionMode::Single;
    float lineGap = 0, columnGap = 0;
    int lineCount = 0, columnCount = 0;  // flow lines / columns; 0: as many as fit
    // Called for each cell that shows an index: (index, cell).
    std::function<void(int, UIObject*)> itemRenderer;
    // Gives the item address for an index (lists of mixed items); empty: defaultItem.
    std::function<std::string(int)> itemProvider;

    // Items made from the default item (non-virtual lists).
    UIObject* AddItemFromPool(const std::string& url = {});
    void RemoveChildToPool(UIObject* child);
    void RemoveChildrenToPool();
    UIObjectPtr GetFromPool(const std::string& url = {});
    void ReturnToPool(const UIObjectPtr& obj);

    // Number of items: a non-virtual list makes or drops cells and renders each; a virtual list only
    // notes the count and shows the cells in view.
    int numItems() const;
    void SetNumItems(int n);
    void SetVirtual();
    bool isVirtual() const { return virtual_; }
    // Re-renders the cells in view (virtual) or every cell.
    void RefreshVirtualList();

    // Selection by item index.
    int selectedIndex() const;
    void SetSelectedIndex(int index);
    std::vector<int> GetSelection() const;
    void AddSelection(int index, bool scrollItToView = false);
    void RemoveSelection(int index);
    void ClearSelection();
    void SelectAll();
    // Scrolls so that an item is in view.
    void ScrollToView(int index, bool animated = false);
    // Index of a cell's item (virtual lists: the item the cell shows now); -1 when not a cell.
    int ChildIndexToItemIndex(int childIndex) const;
    int ItemIndexToChildIndex(int itemIndex) const;
    int ItemIndexOf(const UIObject* cell) const;
    // Sizes the list to show `count` items (combo box popups).
    void ResizeToFit(int count, float minSize = 0);
    // Cells made since the list was built (virtual lists reuse them).
    int cellsCreated() const { return cellsCreated_; }

    void Tick(float dt) override;
    UIObject* HitTest(glm::vec2 local) override;

protected:
    void OnSizeChanged(float dw, float dh) override;
    void OnChildrenChanged() override;

protected:
private:
    UIObjectPtr MakeItem(const std::string& url);
    void SetupCell(UIObject* cell);
    void OnCellClick(EventContext& ctx);
    void LayoutItems();
    // Virtual lists.
    glm::vec2 ItemSize() const;
    int ItemsPerLine() const;
    void UpdateVirtual(bool force);
    void SelectionChangedOnCells();

    std::vector<UIObjectPtr> pool_;
    bool virtual_ = false;
    int numItems_ = 0;
    glm::vec2 itemSize_{0.0f};
    int firstShown_ = -1, shownCount_ = 0;
    std::vector<int> cellIndex_;         // virtual: item index each child shows
    std::vector<bool> virtualSelected_;  // virtual: selection by item index
    int lastSelected_ = -1;
    bool laying_ = false, layoutDirty_ = true;
    float lastScroll_ = -1;
    int cellsCreated_ = 0;
};

}  // namespace platform::ui
