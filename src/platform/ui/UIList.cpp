// List layout, the item pool, selection, and the virtual list that reuses the cells in view.
#include "platform/ui/UIList.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ScrollPane.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIPackage.h"

namespace platform::ui {

namespace {
// The main axis is the one the list grows along: 1 (y) for columns and horizontal flow.
int MainAxis(ListLayoutType l) {
    // The result indexes glm vectors directly: v[axis] runs along the list and v[1 - axis] runs
    // across it.
    return l == ListLayoutType::SingleColumn || l == ListLayoutType::FlowHorizontal ? 1 : 0;
}
bool CellSelected(UIObject* cell) {
    auto* b = dynamic_cast<UIButton*>(cell);
    return b && b->selected();
}
void SelectCell(UIObject* cell, bool s) {
    // Cells that are not buttons, and null, are passed over. The real mode is put back once the
    // state is set.
    if (auto* b = dynamic_cast<UIButton*>(cell)) {
        const ButtonMode m = b->mode;
        if (m == ButtonMode::Common) b->mode = ButtonMode::Check;  // cells show selection whatever their mode
        b->SetSelected(s);
        b->mode = m;
    }
}
}  // namespace

// A plain list has one child per item, and its selection lives in the cells. After SetVirtual the
// children are only windows onto items: cellIndex_ maps each child to an item index, and
// virtualSelected_ holds the selection, since most items may have no cell. Both kinds take cells
// from pool_ and give them back to it.
UIList::UIList() : UIComponent(ObjectType::List) { opaque = true; }
UIList::~UIList() = default;

// Cells are built here and set up once. A cell that returns from the pool skips this step, so its
// click listener is not added twice.
UIObjectPtr UIList::MakeItem(const std::string& url) {
    const std::string u = url.empty() ? defaultItem : url;
    UIObjectPtr obj = UIPackage::CreateObjectFromURL(u);
    if (!obj) return nullptr;
    ++cellsCreated_;
    obj->data = u;  // the address it came from, for the pool
    SetupCell(obj.get());
    return obj;
}

void UIList::SetupCell(UIObject* cell) {
    // OnCellClick decides what a click selects, so the button must not change its own state as
    // well.
    if (auto* b = dynamic_cast<UIButton*>(cell)) b->changeStateOnClick = false;
    cell->AddEventListener(EventType::Click, [this](EventContext& ctx) { OnCellClick(ctx); });
}

// Takes the first pooled cell made from the same address and builds a new one only when there is
// none. Null means that the item could not be created.
UIObjectPtr UIList::GetFromPool(const std::string& url) {
    const std::string u = url.empty() ? defaultItem : url;
    for (size_t i = 0; i < pool_.size(); ++i)
        if (pool_[i]->data == u) {
            UIObjectPtr o = pool_[i];
            pool_.erase(pool_.begin() + static_cast<long>(i));
            return o;
        }
    return MakeItem(u);
}

void UIList::ReturnToPool(const UIObjectPtr& obj) {
    if (obj) pool_.push_back(obj);
}

UIObject* UIList::AddItemFromPool(const std::string& url) {
    UIObjectPtr o = GetFromPool(url);
    if (!o) return nullptr;
    // A pooled cell may still carry the selection of the item it showed before.
    if (auto* b = dynamic_cast<UIButton*>(o.get())) b->SetSelected(false);
    return AddChild(o);
}

void UIList::RemoveChildToPool(UIObject* child) {
    // This reference keeps the cell alive between leaving the children and entering the pool.
    UIObjectPtr keep = SharedChild(child);
    if (!keep) return;
    RemoveChild(child);
    ReturnToPool(keep);
}

void UIList::RemoveChildrenToPool() {
    while (numChildren() > 0) RemoveChildToPool(GetChildAt(numChildren() - 1));
}

int UIList::numItems() const { return virtual_ ? numItems_ : numChildren(); }

void UIList::SetNumItems(int n) {
    n = std::max(0, n);
    if (virtual_) {
        numItems_ = n;
        // Shrinking forgets the selection of the dropped items, and added items start unselected.
        // The vector must stay as long as numItems_, because the selection methods index it after
        // checking only against numItems().
        virtualSelected_.resize(static_cast<size_t>(n), false);
        if (lastSelected_ >= n) lastSelected_ = -1;
        UpdateVirtual(true);
        return;
    }
    while (numChildren() > n) RemoveChildToPool(GetChildAt(numChildren() - 1));
    while (numChildren() < n) {
        const std::string url = itemProvider ? itemProvider(numChildren()) : std::string();
        // Without this break a failed creation would loop forever, as the child count would stop
        // growing.
        if (!AddItemFromPool(url)) break;
    }
    if (itemRenderer)
        for (int i = 0; i < numChildren(); ++i) itemRenderer(i, GetChildAt(i));
    // Runs after the renderer, which may have changed cell sizes.
    LayoutItems();
}

// Call this before SetNumItems, as the count restarts at 0. Existing cells move to the pool for
// reuse.
void UIList::SetVirtual() {
    if (virtual_) return;
    if (!scrollPane_) SetupScroll(MainAxis(layout) ? ScrollType::Vertical : ScrollType::Horizontal, true, true, true);
    // Set before the children are removed, so that OnChildrenChanged does not run the plain layout
    // for them.
    virtual_ = true;
    numItems_ = 0;
    RemoveChildrenToPool();
    AddEventListener(EventType::Scroll, [this](EventContext&) { UpdateVirtual(false); });
}

// Virtual lists give every item one size, measured once on a default cell that then goes to the
// pool for later use. The fallback size is not cached, so a later call tries to measure again.
glm::vec2 UIList::ItemSize() const {
    if (itemSize_.x > 0 || itemSize_.y > 0) return itemSize_;
    auto* self = const_cast<UIList*>(this);
    UIObjectPtr proto = self->GetFromPool();
    if (!proto) return {100, 30};
    self->itemSize_ = proto->size();
    self->ReturnToPool(proto);
    return self->itemSize_;
}

int UIList::ItemsPerLine() const {
    const glm::vec2 item = ItemSize();
    const glm::vec2 view = scrollPane_ ? scrollPane_->viewSize() : size_;
    switch (layout) {
        case ListLayoutType::SingleColumn:
        case ListLayoutType::SingleRow: return 1;
        case ListLayoutType::FlowHorizontal:
            if (columnCount > 0) return columnCount;
            // n items need n * item + (n - 1) * gap, hence the gap added to the view. A view of
            // 320 with items of 100 and a gap of 10 gives 330 / 110 = 3. The result is at least 1,
            // which UpdateVirtual relies on when it divides by it.
            return std::max(1, static_cast<int>(std::floor((view.x + columnGap) / std::max(1.0f, item.x + columnGap))));
        case ListLayoutType::FlowVertical:
            if (lineCount > 0) return lineCount;
            return std::max(1, static_cast<int>(std::floor((view.y + lineGap) / std::max(1.0f, item.y + lineGap))));
    }
    return 1;
}

// Works out which items are in view, gives each a cell and places the cells in content space. With
// force, every shown cell is selected and rendered anew; without it, only those whose index
// changed. The laying_ flag makes calls that come back here during the update, for example from a
// scroll event, return at once.
void UIList::UpdateVirtual(bool force) {
    if (!virtual_ || laying_) return;
    laying_ = true;
    const int axis = MainAxis(layout);
    const glm::vec2 item = ItemSize();
    const int perLine = ItemsPerLine();
    const float mainGap = axis ? lineGap : columnGap, crossGap = axis ? columnGap : lineGap;
    const float lineLen = item[axis] + mainGap;
    // Rounds up, so 10 items at 3 per line make 4 lines.
    const int lines = (numItems_ + perLine - 1) / perLine;
    glm::vec2 content{0.0f};
    // There is no gap after the last line. An empty list would give a negative length, hence the
    // clamp to 0.
    content[axis] = std::max(0.0f, lines * lineLen - mainGap);
    content[1 - axis] = perLine * (item[1 - axis] + crossGap) - crossGap;
    if (scrollPane_) scrollPane_->SetContentSize(content);
    const float view = scrollPane_ ? scrollPane_->viewSize()[axis] : size_[axis];
    const float pos = scrollPane_ ? (axis ? scrollPane_->posY() : scrollPane_->posX()) : 0;
    const int firstLine = std::clamp(static_cast<int>(std::floor(std::max(0.0f, pos) / std::max(1.0f, lineLen))), 0,
                                     std::max(0, lines - 1));
    const int wantLines = static_cast<int>(std::ceil(view / std::max(1.0f, lineLen))) + 1;
    const int first = firstLine * perLine;
    // The last line may be short: with 10 items, 3 per line and first = 9, only 1 is left.
    const int count = std::clamp(std::min(numItems_ - first, wantLines * perLine), 0, numItems_);

    // Scrolling within the same range needs no work, because cell positions are relative to the
    // content and not to the view.
    if (!force && first == firstShown_ && count == shownCount_) {
        laying_ = false;
        return;
    }
    // Cells that still show an index of the new range keep it; the others take the new indices.
    std::vector<int> old = cellIndex_;
    // Matches the old map to the present child count; children without an entry get -1, meaning no
    // item.
    old.resize(static_cast<size_t>(numChildren()), -1);
    std::vector<bool> taken(static_cast<size_t>(count), false);
    std::vector<int> assign(static_cast<size_t>(numChildren()), -1);
    for (int c = 0; c < numChildren(); ++c) {
        const int idx = old[static_cast<size_t>(c)];
        // An index is kept by one cell only. If the range moves from 0-5 to 3-8, the cells showing
        // 3, 4 and 5 stay, and the other three take 6, 7 and 8.
        if (idx >= first && idx < first + count && !taken[static_cast<size_t>(idx - first)]) {
            assign[static_cast<size_t>(c)] = idx;
            taken[static_cast<size_t>(idx - first)] = true;
        }
    }
    int next = 0;
    // Hands out the indices that no cell has kept, in rising order, then -1. The position in next
    // carries over from the reassignment loop to the loop that adds cells.
    auto nextFree = [&]() {
        while (next < count && taken[static_cast<size_t>(next)]) ++next;
        return next < count ? first + next++ : -1;
    };
    std::vector<bool> fresh(static_cast<size_t>(numChildren()), false);
    for (int c = 0; c < numChildren(); ++c)
        if (assign[static_cast<size_t>(c)] < 0) {
            assign[static_cast<size_t>(c)] = nextFree();
            fresh[static_cast<size_t>(c)] = true;
        }
    // Surplus cells go back to the pool; missing ones come from it.
    for (int c = numChildren() - 1; c >= 0; --c)
        if (assign[static_cast<size_t>(c)] < 0) {
            // Going from the back keeps the lower child indices valid. Both vectors lose the same
            // entry, since they are matched to the children by position.
            RemoveChildToPool(GetChildAt(c));
            assign.erase(assign.begin() + c);
            fresh.erase(fresh.begin() + c);
        }
    for (int idx; (idx = nextFree()) >= 0;) {
        // If no cell can be made, the remaining indices go without one.
        if (!AddItemFromPool()) break;
        assign.push_back(idx);
        fresh.push_back(true);
    }
    // Stored before the renderer runs, so a callback that asks for a cell's item index gets the
    // new one.
    cellIndex_ = assign;
    for (int c = 0; c < numChildren(); ++c) {
        const int idx = cellIndex_[static_cast<size_t>(c)];
        UIObject* cell = GetChildAt(c);
        const int line = idx / perLine, col = idx % perLine;
        glm::vec2 p{0.0f};
        p[axis] = line * lineLen;
        p[1 - axis] = col * (item[1 - axis] + crossGap);
        cell->SetPosition(p.x, p.y);
        // A reassigned or pooled cell still shows another item, so its selection and content are
        // replaced. A cell that kept its index needs neither.
        if (force || fresh[static_cast<size_t>(c)]) {
            SelectCell(cell, virtualSelected_[static_cast<size_t>(idx)]);
            if (itemRenderer) itemRenderer(idx, cell);
        }
    }
    firstShown_ = first;
    shownCount_ = count;
    laying_ = false;
}

void UIList::RefreshVirtualList() {
    if (virtual_)
        UpdateVirtual(true);
    else if (itemRenderer)
        for (int i = 0; i < numChildren(); ++i) itemRenderer(i, GetChildAt(i));
}

void UIList::LayoutItems() {
    if (virtual_ || laying_) return;
    laying_ = true;
    const glm::vec2 view = scrollPane_ ? scrollPane_->viewSize() : size_;
    float cx = 0, cy = 0, lineMax = 0;
    int inLine = 0;
    for (auto& c : children_) {
        // Hidden cells take up no space and leave no gap.
        if (!c->internalVisible()) continue;
        switch (layout) {
            case ListLayoutType::SingleColumn:
                c->SetPosition(0, cy);
                cy += c->height() + lineGap;
                break;
            case ListLayoutType::SingleRow:
                c->SetPosition(cx, 0);
                cx += c->width() + columnGap;
                break;
            case ListLayoutType::FlowHorizontal:
                // The check on inLine lets a cell wider than the view have a line to itself
                // without an empty line before it. In a view of 250, cells of 100 with a gap of 10
                // put the third at 220; it would end at 320, so it wraps. The next line starts
                // below the tallest cell of this one.
                if (inLine > 0 &&
                    ((columnCount > 0 && inLine >= columnCount) || (columnCount <= 0 && cx + c->width() > view.x))) {
                    cx = 0, cy += lineMax + lineGap, lineMax = 0, inLine = 0;
                }
                c->SetPosition(cx, cy);
                cx += c->width() + columnGap;
                lineMax = std::max(lineMax, c->height());
                ++inLine;
                break;
            case ListLayoutType::FlowVertical:
                if (inLine > 0 &&
                    ((lineCount > 0 && inLine >= lineCount) || (lineCount <= 0 && cy + c->height() > view.y))) {
                    cy = 0, cx += lineMax + columnGap, lineMax = 0, inLine = 0;
                }
                c->SetPosition(cx, cy);
                cy += c->height() + lineGap;
                lineMax = std::max(lineMax, c->width());
                ++inLine;
                break;
        }
    }
    laying_ = false;
    // The base version is called by name, as the override in this class would start the layout
    // again without end.
    UIComponent::OnChildrenChanged();
}

void UIList::OnChildrenChanged() {
    if (laying_) return;
    if (virtual_) return;  // the virtual layout sets the content size itself
    LayoutItems();
}

void UIList::OnSizeChanged(float dw, float dh) {
    UIComponent::OnSizeChanged(dw, dh);
    // A new size can change both the items per line and the number of lines in view, so the update
    // is forced.
    if (virtual_)
        UpdateVirtual(true);
    else
        LayoutItems();
}

int UIList::ChildIndexToItemIndex(int childIndex) const {
    if (childIndex < 0 || childIndex >= numChildren()) return -1;
    if (!virtual_) return childIndex;
    // While UpdateVirtual adds cells, there can be more children than entries in cellIndex_.
    return childIndex < static_cast<int>(cellIndex_.size()) ? cellIndex_[static_cast<size_t>(childIndex)] : -1;
}

int UIList::ItemIndexToChildIndex(int itemIndex) const {
    if (!virtual_) return itemIndex >= 0 && itemIndex < numChildren() ? itemIndex : -1;
    for (size_t c = 0; c < cellIndex_.size(); ++c)
        if (cellIndex_[c] == itemIndex) return static_cast<int>(c);
    return -1;
}

int UIList::ItemIndexOf(const UIObject* cell) const { return ChildIndexToItemIndex(GetChildIndex(cell)); }

// Indices come in rising order. For a virtual list they include selected items that are out of
// view.
std::vector<int> UIList::GetSelection() const {
    std::vector<int> out;
    if (virtual_) {
        for (size_t i = 0; i < virtualSelected_.size(); ++i)
            if (virtualSelected_[i]) out.push_back(static_cast<int>(i));
        return out;
    }
    for (int i = 0; i < numChildren(); ++i)
        if (CellSelected(GetChildAt(i))) out.push_back(i);
    return out;
}

// Gives the lowest selected index, which need not be the one picked last.
int UIList::selectedIndex() const {
    auto s = GetSelection();
    return s.empty() ? -1 : s.front();
}

void UIList::SetSelectedIndex(int index) {
    ClearSelection();
    if (index >= 0) AddSelection(index);
}

void UIList::AddSelection(int index, bool scrollItToView) {
    if (selectionMode == ListSelectionMode::None || index < 0 || index >= numItems()) return;
    if (selectionMode == ListSelectionMode::Single) ClearSelection();
    // Remembered as the starting point for a later shift click.
    lastSelected_ = index;
    if (virtual_) virtualSelected_[static_cast<size_t>(index)] = true;
    // In a virtual list the item may have no cell now; UpdateVirtual then applies the stored flag
    // when one comes to show it.
    if (UIObject* cell = GetChildAt(ItemIndexToChildIndex(index))) SelectCell(cell, true);
    if (scrollItToView) ScrollToView(index);
}

void UIList::RemoveSelection(int index) {
    if (index < 0 || index >= numItems()) return;
    if (virtual_) virtualSelected_[static_cast<size_t>(index)] = false;
    if (UIObject* cell = GetChildAt(ItemIndexToChildIndex(index))) SelectCell(cell, false);
}

void UIList::ClearSelection() {
    if (virtual_) std::fill(virtualSelected_.begin(), virtualSelected_.end(), false);
    for (auto& c : children_) SelectCell(c.get(), false);
}

void UIList::SelectAll() {
    for (int i = 0; i < numItems(); ++i) {
        if (virtual_) virtualSelected_[static_cast<size_t>(i)] = true;
    }
    for (auto& c : children_) SelectCell(c.get(), true);
}

void UIList::SelectionChangedOnCells() {}

void UIList::OnCellClick(EventContext& ctx) {
    UIObject* cell = ctx.sender;
    const int index = ItemIndexOf(cell);
    if (index < 0) return;
    switch (selectionMode) {
        case ListSelectionMode::None: break;
        case ListSelectionMode::Single: SetSelectedIndex(index); break;
        case ListSelectionMode::Multiple:
            if (!ctx.input.ctrl && !ctx.input.shift) {
                SetSelectedIndex(index);
            } else if (ctx.input.shift && lastSelected_ >= 0) {
                // Both ends are fixed before the loop, because AddSelection overwrites
                // lastSelected_. With a start of 5 and a click on 2, items 2 to 5 are added and
                // lastSelected_ ends at 5. Items selected earlier stay selected.
                const int a = std::min(lastSelected_, index), b = std::max(lastSelected_, index);
                for (int i = a; i <= b; ++i) AddSelection(i);
            } else {
                // Reached by a ctrl click, or by a shift click with no starting point yet: the
                // item is toggled and the others are kept.
                const auto sel = GetSelection();
                if (std::find(sel.begin(), sel.end(), index) != sel.end())
                    RemoveSelection(index);
                else
                    AddSelection(index);
            }
            break;
        case ListSelectionMode::MultipleSingleClick: {
            const auto sel = GetSelection();
            if (std::find(sel.begin(), sel.end(), index) != sel.end())
                RemoveSelection(index);
            else
                AddSelection(index);
            break;
        }
    }
    // Sent after the selection has changed, so listeners read the new state. It is also sent when
    // the mode is None.
    DispatchEvent(EventType::ClickItem, &ctx.input, cell);
}

void UIList::ScrollToView(int index, bool animated) {
    if (!scrollPane_ || index < 0 || index >= numItems()) return;
    Rect r;
    if (virtual_) {
        const int axis = MainAxis(layout);
        const glm::vec2 item = ItemSize();
        const int perLine = ItemsPerLine();
        glm::vec2 p{0.0f};
        // The item may have no cell, so its place is computed. The formula must match the one
        // UpdateVirtual uses to place cells.
        p[axis] = static_cast<float>(index / perLine) * (item[axis] + (axis ? lineGap : columnGap));
        p[1 - axis] = static_cast<float>(index % perLine) * (item[1 - axis] + (axis ? columnGap : lineGap));
        r = {p.x, p.y, item.x, item.y};
    } else {
        UIObject* c = GetChildAt(index);
        r = {c->x(), c->y(), c->width(), c->height()};
    }
    scrollPane_->ScrollToView(r, animated);
}

void UIList::ResizeToFit(int count, float minSize) {
    float h = margin.top + margin.bottom;
    if (virtual_) {
        const glm::vec2 item = ItemSize();
        // Counts one item per line: 3 items of height 30 with a gap of 5 need 3 * 35 - 5 = 100,
        // plus the margins.
        h += count > 0 ? count * (item.y + lineGap) - lineGap : 0;
    } else {
        for (int i = 0; i < count && i < numChildren(); ++i) h += GetChildAt(i)->height() + (i > 0 ? lineGap : 0);
    }
    SetHeight(std::max(h, minSize));
}

void UIList::Tick(float dt) { UIComponent::Tick(dt); }

UIObject* UIList::HitTest(glm::vec2 local) { return UIComponent::HitTest(local); }

}  // namespace platform::ui
