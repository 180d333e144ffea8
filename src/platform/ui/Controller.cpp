// Controller pages and the selection that drives per-page properties.
#include "platform/ui/Controller.h"

#include <stdexcept>

#include "platform/ui/UIComponent.h"

namespace platform::ui {

// Keeps a list of page names and the index of the selected one, with -1 for none. The index and
// name setters end in Select, which checks the range, stores the index, has the parent apply it
// and then, unless silent, calls the Changed listeners. AddPage and ClearPages write the index
// directly, so they trigger neither step.
void Controller::SetSelectedIndex(int index) { Select(index, true); }
void Controller::SetSelectedIndexSilently(int index) { Select(index, false); }

void Controller::Select(int index, bool notify) {
    if (index < -1 || index >= pageCount())
        throw std::out_of_range("controller " + name + ": no page " + std::to_string(index) + " (it has " +
                                std::to_string(pageCount()) + ")");
    // Choosing the current page again does nothing, so previous_ still names the page before it.
    if (index == selected_) return;
    // Both indices are stored before the parent and the listeners run, so these see the new page.
    previous_ = selected_;
    selected_ = index;
    if (parent) parent->ApplyController(this);
    if (notify) {
        EventContext ctx;
        ctx.type = EventType::Changed;
        CallListeners(ctx);
    }
}

std::string Controller::selectedPage() const { return selected_ >= 0 ? pages_[selected_] : std::string(); }

void Controller::SetSelectedPage(const std::string& pageName) {
    const int i = PageIndex(pageName);
    if (i < 0) throw std::out_of_range("controller " + name + ": no page \"" + pageName + "\"");
    SetSelectedIndex(i);
}

int Controller::PageIndex(const std::string& nameOrIndex) const {
    // Names win over digits: with pages "2" and "a", the text "2" gives 0.
    for (int i = 0; i < pageCount(); ++i)
        if (pages_[i] == nameOrIndex) return i;
    // At most five digits get through, so stoi can neither throw nor overflow.
    if (!nameOrIndex.empty() && nameOrIndex.find_first_not_of("0123456789") == std::string::npos &&
        nameOrIndex.size() < 6) {
        const int i = std::stoi(nameOrIndex);
        if (i < pageCount()) return i;
    }
    return -1;
}

const std::string& Controller::PageName(int index) const {
    // Static, so the returned reference stays valid after the call.
    static const std::string none;
    return index >= 0 && index < pageCount() ? pages_[index] : none;
}

void Controller::AddPage(const std::string& pageName) {
    pages_.push_back(pageName);
    if (selected_ < 0) selected_ = 0;
}

void Controller::ClearPages() {
    pages_.clear();
    selected_ = previous_ = -1;
}

}  // namespace platform::ui
