// Labels, buttons (common, check, radio; click order: sound, click notification, selection) and combo
// boxes with their popup list.
#include "platform/ui/UIButton.h"

#include "platform/ui/UIList.h"
#include "platform/ui/UILoader.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"

namespace platform::ui {

// --- label

UIObject* UILabel::titleObject() const { return GetChild("title"); }
UIObject* UILabel::iconObject() const { return GetChild("icon"); }

// The text is kept even when there is no title child, so title() answers for such components too.
void UILabel::SetTitle(const std::string& t) {
    title_ = t;
    if (UIObject* o = titleObject()) o->SetText(t);
}

void UILabel::SetIcon(const std::string& url) {
    icon_ = url;
    if (UIObject* o = iconObject()) o->SetIcon(url);
}

Color UILabel::titleColor() const {
    if (UIObject* o = titleObject()) return o->color();
    return {};
}

void UILabel::SetTitleColor(const Color& c) {
    if (UIObject* o = titleObject()) o->SetColor(c);
}

// --- button

UIButton::UIButton() : UILabel(ObjectType::Button) {
    // The button's own handling runs before any listener added later.
    AddEventListener(EventType::Click, [this](EventContext& ctx) { OnClickInternal(ctx); });
    // While down_ is set, rolling over or out only records over_, so the pressed page stays until
    // the touch ends. TouchEnd then picks the page from both selected_ and over_.
    AddEventListener(EventType::TouchBegin, [this](EventContext& ctx) {
        down_ = true;
        ctx.CaptureTouch();
        if (mode == ButtonMode::Common)
            SetState("down");
        else
            SetState(selected_ ? "selectedOver" : "down");
    });
    AddEventListener(EventType::TouchEnd, [this](EventContext&) {
        if (!down_) return;
        down_ = false;
        UpdateStateFromSelection();
    });
    AddEventListener(EventType::RollOver, [this](EventContext&) {
        over_ = true;
        if (!down_) SetState(selected_ ? "selectedOver" : "over");
    });
    AddEventListener(EventType::RollOut, [this](EventContext&) {
        over_ = false;
        if (!down_) UpdateStateFromSelection();
    });
}

void UIButton::OnConstruct() {
    buttonController_ = GetController("button");
    UpdateStateFromSelection();
}

// Looks the controller up on demand, because a state can be set before OnConstruct has run. A
// component without a "button" controller simply shows no states.
void UIButton::SetState(const std::string& page) {
    if (!buttonController_) buttonController_ = GetController("button");
    if (!buttonController_) return;
    int i = buttonController_->PageIndex(page);
    // Fallbacks for state controllers with fewer pages.
    if (i < 0 && page == "selectedOver") i = buttonController_->PageIndex("down");
    // With only the pages up and down, "over" shows up and "selectedOver" shows down. If the name
    // is still not found, "up" takes page 0 and the others take page 1, or page 0 when there is no
    // second one.
    if (i < 0 && page == "over") i = buttonController_->PageIndex("up");
    if (i < 0) i = page == "up" ? 0 : buttonController_->pageCount() > 1 ? 1 : 0;
    if (i >= 0 && i < buttonController_->pageCount()) buttonController_->SetSelectedIndex(i);
}

void UIButton::UpdateStateFromSelection() {
    if (selected_)
        SetState(over_ ? "selectedOver" : "down");
    else
        SetState(over_ ? "over" : "up");
}

// Does nothing for common buttons or when the state stays the same. It does not dispatch Changed
// itself: OnClickInternal does so after a click, so a change made from code passes without that
// event.
void UIButton::SetSelected(bool s) {
    if (mode == ButtonMode::Common) return;
    if (s == selected_) return;
    selected_ = s;
    // Writes to the child directly and leaves title_ and icon_ as they are, since they hold the
    // unselected look to return to.
    if (!selectedTitle.empty()) {
        if (UIObject* o = titleObject()) o->SetText(s ? selectedTitle : title_);
    }
    if (!selectedIcon.empty()) {
        if (UIObject* o = iconObject()) o->SetIcon(s ? selectedIcon : icon_);
    }
    UpdateStateFromSelection();
    // Only selecting moves the controller; deselecting leaves its page to whichever button is
    // selected next. A page id that is not found gives a negative index and changes nothing.
    if (relatedController && s) {
        const int page = relatedController->PageIndex(relatedPageId);
        if (page >= 0) relatedController->SetSelectedIndex(page);
    }
}

void UIButton::ApplyController(Controller* c) { UILabel::ApplyController(c); }

// The notification runs while selected() still has its value from before the click; Changed comes
// after the new state is set. With changeStateOnClick off, the sound and the notification still
// happen, but neither the selection nor the related controller moves.
void UIButton::OnClickInternal(EventContext&) {
    if (!sound.empty() && playSound) playSound(sound, soundVolumeScale);
    if (clickNotification) clickNotification(*this);
    if (!changeStateOnClick) return;
    if (mode == ButtonMode::Check) {
        SetSelected(!selected_);
        DispatchEvent(EventType::Changed);
    } else if (mode == ButtonMode::Radio) {
        // Clicking a selected radio button neither clears it nor raises Changed.
        if (!selected_) {
            SetSelected(true);
            DispatchEvent(EventType::Changed);
        }
    } else if (relatedController) {
        const int page = relatedController->PageIndex(relatedPageId);
        if (page >= 0) relatedController->SetSelectedIndex(page);
    }
}

// Goes through the Click event, so OnClickInternal and added listeners run as for a touch. The
// down page is set and replaced within this one call, and over_ and down_ are not touched.
void UIButton::FireClick(bool downEffect) {
    if (downEffect) SetState(selected_ ? "selectedOver" : "down");
    DispatchEvent(EventType::Click);
    if (downEffect) UpdateStateFromSelection();
}

// --- combo box

UIComboBox::UIComboBox() : UILabel(ObjectType::ComboBox) {
    AddEventListener(EventType::Click, [this](EventContext&) {
        if (dropdownShown())
            HideDropdown();
        else
            ShowDropdown();
    });
}

// Builds the popup once and reuses it for every opening. list_ points into dropdown_, which keeps
// it alive. Without a child list named "list", the first direct child that is a list is used; if
// there is none, ShowDropdown does nothing.
void UIComboBox::OnConstruct() {
    if (!popupURL.empty()) {
        dropdown_ = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObjectFromURL(popupURL));
        if (dropdown_) {
            list_ = dropdown_->GetChildAs<UIList>("list");
            if (!list_)
                for (auto& c : dropdown_->children())
                    if ((list_ = dynamic_cast<UIList*>(c.get()))) break;
            if (list_) list_->AddEventListener(EventType::ClickItem, [this](EventContext& ctx) { OnItemClicked(ctx); });
        }
    }
    Refresh();
}

// The popup is held by dropdown_ and not among this component's children, so the base Dispose
// would not reach it.
void UIComboBox::Dispose() {
    if (dropdown_) dropdown_->Dispose();
    UILabel::Dispose();
}

void UIComboBox::SetItems(std::vector<std::string> newItems) {
    items = std::move(newItems);
    Refresh();
}

// Brings the index back into range: with index 4 and the items cut to 3 it becomes 2, and with no
// items it becomes -1. An index of -1 moves to 0 as soon as there are items, so a cleared
// selection does not outlast a refresh.
void UIComboBox::Refresh() {
    if (selectedIndex_ >= static_cast<int>(items.size()))
        selectedIndex_ = items.empty() ? -1 : static_cast<int>(items.size()) - 1;
    if (selectedIndex_ < 0 && !items.empty()) selectedIndex_ = 0;
    SetTitle(selectedIndex_ >= 0 ? items[selectedIndex_] : std::string());
    if (selectedIndex_ >= 0 && selectedIndex_ < static_cast<int>(icons.size())) SetIcon(icons[selectedIndex_]);
}

// Anything out of range counts as -1, which clears the title but leaves the icon as it was. No
// event is raised; Changed comes from OnItemClicked.
void UIComboBox::SetSelectedIndex(int index) {
    if (index < -1 || index >= static_cast<int>(items.size())) index = -1;
    selectedIndex_ = index;
    SetTitle(index >= 0 ? items[index] : std::string());
    if (index >= 0 && index < static_cast<int>(icons.size())) SetIcon(icons[index]);
}

// values may be shorter than items; entries beyond its end answer with their item text. After
// items were changed directly, Refresh must run first, as the index is not checked against items
// here.
std::string UIComboBox::value() const {
    if (selectedIndex_ < 0) return {};
    if (selectedIndex_ < static_cast<int>(values.size())) return values[selectedIndex_];
    return items[selectedIndex_];
}

// values take precedence over item texts, and the first match wins among duplicates. An unknown
// value clears the selection.
void UIComboBox::SetValue(const std::string& v) {
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == v) return SetSelectedIndex(static_cast<int>(i));
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == v) return SetSelectedIndex(static_cast<int>(i));
    SetSelectedIndex(-1);
}

// Derived from the popup having a parent instead of a flag of its own, so it stays right when
// something else takes the popup away.
bool UIComboBox::dropdownShown() const { return dropdown_ && dropdown_->parent(); }

void UIComboBox::ShowDropdown() {
    if (!dropdown_ || !list_) return;
    UIRoot* r = root();
    if (!r) return;
    list_->RemoveChildrenToPool();
    for (size_t i = 0; i < items.size(); ++i) {
        UIObject* cell = list_->AddItemFromPool();
        if (!cell) break;
        cell->SetText(items[i]);
        if (i < icons.size()) cell->SetIcon(icons[i]);
    }
    list_->ClearSelection();
    if (selectedIndex_ >= 0) list_->SetSelectedIndex(selectedIndex_);
    // The list shows visibleItemCount entries at most, and no more than fit on the stage above or
    // below the box; it scrolls through the rest. The popup keeps its frame around the list.
    const float frame = dropdown_->height() - list_->height();
    const Rect box = GlobalBounds();
    const float room = std::max(r->height() - box.yMax(), box.y) - frame;
    int shown = std::min(visibleItemCount, list_->numItems());
    list_->ResizeToFit(shown);
    while (shown > 1 && list_->height() > room) list_->ResizeToFit(--shown);
    const float listHeight = list_->height();
    // A list anchored to the popup's height follows the popup's resize; it is set again after it.
    dropdown_->SetSize(std::max(dropdown_->width(), width()), frame + listHeight);
    list_->SetHeight(listHeight);
    if (selectedIndex_ >= 0) list_->ScrollToView(selectedIndex_);
    DispatchEvent(EventType::DropDown);
    r->ShowPopup(dropdown_, this, true);
}

void UIComboBox::HideDropdown() {
    if (dropdownShown())
        if (UIRoot* r = UIRoot::Current()) r->HidePopup(dropdown_.get());
}

void UIComboBox::OnItemClicked(EventContext& ctx) {
    // The index is looked up before the popup closes. Picking the item that was already selected
    // raises Changed as well.
    const int index = list_ ? list_->ItemIndexOf(ctx.data) : -1;
    HideDropdown();
    if (index < 0) return;
    selectedIndex_ = -2;  // force the change
    SetSelectedIndex(index);
    DispatchEvent(EventType::Changed);
}

}  // namespace platform::ui
