// Buttons, labels and combo boxes: components whose children named "title" and "icon" show a text and a
// picture, and whose controller "button" (pages up, down, over, selectedOver) follows touches and the
// selected state.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/UIComponent.h"

namespace platform::ui {

class UIList;

// A component with a title and an icon.
class UILabel : public UIComponent {
public:
    UILabel() : UIComponent(ObjectType::Label) {}
    explicit UILabel(ObjectType type) : UIComponent(type) {}
    std::string title() const { return title_; }
    void SetTitle(const std::string& t);
    std::string text() const override { return title_; }
    void SetText(const std::string& t) override { SetTitle(t); }
    std::string icon() const override { return icon_; }
    void SetIcon(const std::string& url) override;
    Color titleColor() const;
    void SetTitleColor(const Color& c);
    Color color() const override { return titleColor(); }
    void SetColor(const Color& c) override { SetTitleColor(c); }
    UIObject* titleObject() const;
    UIObject* iconObject() const;

protected:
    std::string title_, icon_;
};

class UIButton : public UILabel {
public:
    UIButton();
    ButtonMode mode = ButtonMode::Common;
    std::string sound;  // played on click, through the sound hook
    float soundVolumeScale = 1;
    bool changeStateOnClick = true;
    std::string selectedTitle, selectedIcon;

    bool selected() const { return selected_; }
    // Changing it raises Changed (check and radio buttons) and moves the state controller.
    void SetSelected(bool s);
    // The parent's controller whose page this button selects when clicked (radio-like groups).
    Controller* relatedController = nullptr;
    std::string relatedPageId;
    // Simulates a click: the same order as a real one.
    void FireClick(bool downEffect = true);

    // Raised on every button click after the click sound and before the button's own selection logic
    // (the host calls its script click hook from here).
    static inline std::function<void(UIButton&)> clickNotification;
    // Plays a click sound (name, volume scale); the host wires it to its audio.
    static inline std::function<void(const std::string&, float)> playSound;

    void ApplyController(Controller* c) override;
    void OnConstruct() override;

protected:
    void SetState(const std::string& page);
    void OnClickInternal(EventContext& ctx);
    void UpdateStateFromSelection();
    bool selected_ = false, down_ = false, over_ = false;
    Controller* buttonController_ = nullptr;
};

// A drop-down: shows the selected item's text; a click opens its popup component (a list of the items)
// under it; choosing an item selects it and raises Changed.
class UIComboBox : public UILabel {
public:
    UIComboBox();
    std::vector<std::string> items, values, icons;
    int visibleItemCount = 10;
    std::string popupURL;  // a package component holding a list (named "list", or its first list)

    int selectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int index);
    std::string value() const;
    void SetValue(const std::string& v);
    void SetItems(std::vector<std::string> newItems);
    // Re-reads items after they were changed directly.
    void Refresh();
    // Opens and closes the popup.
    void ShowDropdown();
    void HideDropdown();
    bool dropdownShown() const;
    UIComponent* dropdown() const { return dropdown_.get(); }
    UIList* dropdownList() const { return list_; }

    void OnConstruct() override;
    void Dispose() override;

private:
    void OnItemClicked(EventContext& ctx);
    int selectedIndex_ = -1;
    UIComponentPtr dropdown_;
    UIList* list_ = nullptr;
};

}  // namespace platform::ui
