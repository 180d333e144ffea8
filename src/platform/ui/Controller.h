// Controllers: a named set of pages of a component, one of them selected. Selecting another page applies
// the per-page properties bound to it and raises Changed.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Events.h"

namespace platform::ui {

class UIComponent;

class Controller : public EventDispatcher {
public:
    std::string name;
    UIComponent* parent = nullptr;

    int selectedIndex() const { return selected_; }
    // Out-of-range indices are refused with an exception naming the controller.
    void SetSelectedIndex(int index);
    // Changes the page without raising Changed (the per-page properties still follow).
    void SetSelectedIndexSilently(int index);
    int previousIndex() const { return previous_; }
    std::string selectedPage() const;
    void SetSelectedPage(const std::string& pageName);
    int pageCount() const { return static_cast<int>(pages_.size()); }
    // Index of a page by name or, for a text of digits, by index; -1 when none.
    int PageIndex(const std::string& nameOrIndex) const;
    const std::string& PageName(int index) const;
    void AddPage(const std::string& pageName);
    void ClearPages();
    int onChanged(EventCallback cb) { return AddEventListener(EventType::Changed, std::move(cb)); }

private:
    void Select(int index, bool notify);
    std::vector<std::string> pages_;
    int selected_ = -1, previous_ = -1;
};

}  // namespace platform::ui
