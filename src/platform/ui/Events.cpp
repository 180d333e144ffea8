// Event names, which kinds bubble, and the listener lists of objects and controllers.
#include "platform/ui/Events.h"

#include <algorithm>

#include "platform/ui/UIObject.h"
#include "platform/ui/UIRoot.h"

namespace platform::ui {

// Gives event kinds their names and bubbling rule, and keeps each dispatcher's listeners in one
// flat list whose entries carry a kind and an id. Adding appends to the list; removing erases by
// id, by kind or wholesale. A dispatch visits the entries of the context's kind in the order they
// were added. Ids count up and are not reused within a dispatcher, which lets a dispatch notice
// that a listener has gone while earlier ones ran.
const char* EventName(EventType type) {
    switch (type) {
        case EventType::TouchBegin: return "onTouchBegin";
        case EventType::TouchMove: return "onTouchMove";
        case EventType::TouchEnd: return "onTouchEnd";
        case EventType::Click: return "onClick";
        case EventType::RollOver: return "onRollOver";
        case EventType::RollOut: return "onRollOut";
        case EventType::KeyDown: return "onKeyDown";
        case EventType::MouseWheel: return "onMouseWheel";
        case EventType::SizeChanged: return "onSizeChanged";
        case EventType::PositionChanged: return "onPositionChanged";
        case EventType::Changed: return "onChanged";
        case EventType::FocusIn: return "onFocusIn";
        case EventType::FocusOut: return "onFocusOut";
        case EventType::ClickItem: return "onClickItem";
        case EventType::Scroll: return "onScroll";
        case EventType::ScrollEnd: return "onScrollEnd";
        case EventType::Submit: return "onSubmit";
        case EventType::RemovedFromStage: return "onRemovedFromStage";
        case EventType::AddedToStage: return "onAddedToStage";
        case EventType::DropDown: return "onDropDown";
    }
    return "?";
}

// A kind that is not listed stays on its object, so a new kind does not bubble until it is added
// here.
bool EventBubbles(EventType type) {
    switch (type) {
        case EventType::TouchBegin:
        case EventType::TouchMove:
        case EventType::TouchEnd:
        case EventType::Click:
        case EventType::KeyDown:
        case EventType::MouseWheel: return true;
        default: return false;
    }
}

// Does nothing without a sender or a current root, so it has an effect just while a dispatch has
// set the sender.
void EventContext::CaptureTouch() {
    if (!sender) return;
    if (UIRoot* r = UIRoot::Current()) r->AddTouchCapture(sender);
}

int EventDispatcher::AddEventListener(EventType type, EventCallback callback) {
    const int id = nextId_++;
    listeners_.push_back({id, type, std::move(callback)});
    return id;
}

void EventDispatcher::RemoveEventListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void EventDispatcher::RemoveEventListeners(EventType type) {
    std::erase_if(listeners_, [type](const Listener& l) { return l.type == type; });
}

void EventDispatcher::RemoveAllEventListeners() { listeners_.clear(); }

bool EventDispatcher::HasEventListener(EventType type) const {
    return std::any_of(listeners_.begin(), listeners_.end(), [type](const Listener& l) { return l.type == type; });
}

void EventDispatcher::CallListeners(EventContext& ctx) {
    // Listeners may add or remove listeners: run the ones present now, skipping those removed meanwhile.
    std::vector<int> ids;
    // Ids are collected instead of iterators, which a callback would invalidate by adding or
    // removing. With listeners 1, 2 and 3 of this kind, if 1 removes 3 and adds 4, this call runs
    // 1 and 2.
    for (auto& l : listeners_)
        if (l.type == ctx.type) ids.push_back(l.id);
    for (int id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
        if (it == listeners_.end()) continue;
        EventCallback cb = it->callback;  // a copy: the listener may remove itself
        cb(ctx);
    }
}

}  // namespace platform::ui
