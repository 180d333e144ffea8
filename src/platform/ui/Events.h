// UI events: the event kinds, the input that caused one, and listeners kept per kind on each object.
// Most events bubble from the object they happened on up through its parents until a listener stops
// them; size changes, roll over/out and changes of state stay on their object.
#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

namespace platform::ui {

class UIObject;

enum class EventType {
    TouchBegin,
    TouchMove,
    TouchEnd,
    Click,
    RollOver,
    RollOut,
    KeyDown,
    MouseWheel,
    SizeChanged,
    PositionChanged,
    Changed,
    FocusIn,
    FocusOut,
    ClickItem,
    Scroll,
    ScrollEnd,
    Submit,
    RemovedFromStage,
    AddedToStage,
    DropDown,
};
const char* EventName(EventType type);
bool EventBubbles(EventType type);

struct InputEvent {
    glm::vec2 position{0.0f};  // stage coordinates (pixels, origin top left)
    int touchId = 0;
    int keyCode = 0;  // key codes as SDL numbers them: 9 Tab, 32 Space, 's' 115 ... (platform/render/Keys.h)
    bool ctrl = false, shift = false;
    float wheelDelta = 0;  // positive: scrolled towards the user (content moves up)
    int clickCount = 1;
    std::string text;  // typed text
};

class EventContext {
public:
    EventType type = EventType::Click;
    UIObject* sender = nullptr;     // the object whose listener runs
    UIObject* initiator = nullptr;  // where the event started
    InputEvent input;
    UIObject* data = nullptr;  // list item of ClickItem
    void StopPropagation() { stopped_ = true; }
    bool stopped() const { return stopped_; }
    // Touch begin: moves and the end of this touch reach the sender too, wherever they happen.
    void CaptureTouch();
    // Touch begin or move: nothing else receives the rest of this touch (and no click follows).
    void PreventDefault() { defaultPrevented_ = true; }
    bool defaultPrevented() const { return defaultPrevented_; }

private:
    bool stopped_ = false;
    bool defaultPrevented_ = false;
};

using EventCallback = std::function<void(EventContext&)>;

class EventDispatcher {
public:
    // Returns an id that RemoveEventListener takes.
    int AddEventListener(EventType type, EventCallback callback);
    void RemoveEventListener(int id);
    void RemoveEventListeners(EventType type);
    void RemoveAllEventListeners();
    bool HasEventListener(EventType type) const;

protected:
    // Runs this object's listeners for ctx.type (in the order they were added).
    void CallListeners(EventContext& ctx);

private:
    struct Listener {
        int id;
        EventType type;
        EventCallback callback;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

}  // namespace platform::ui
