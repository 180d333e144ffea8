// UI.EventContext, and script functions as event listeners.
#include "platform/ui/UiBindingParts.h"

namespace platform::ui {

EventType EventByName(const std::string& name) {
    for (int t = 0; t <= static_cast<int>(EventType::DropDown); ++t)
        if (name == EventName(static_cast<EventType>(t))) return static_cast<EventType>(t);
    throw lua::BindingError("unknown UI event \"" + name + "\"");
}

EventCallback Adapt(Listener fn) {
    if (!fn) throw lua::BindingError("a listener must be a function");
    return [fn = std::move(fn)](EventContext& ctx) {
        auto ev = std::make_shared<ScriptEvent>();
        ev->live = &ctx;
        ev->copy = ctx;
        struct Unlink {
            std::shared_ptr<ScriptEvent> e;
            ~Unlink() { e->live = nullptr; }
        } unlink{ev};
        fn(ev);
    };
}

void BindEventContext(lua::State& state) {
    lua::Bind<ScriptEvent>(state, "UI.EventContext")
        .Getter("type", [](ScriptEvent* e) { return std::string(EventName(e->copy.type)); })
        .Getter("sender", [](ScriptEvent* e) { return Shared(e->copy.sender); })
        .Getter("initiator", [](ScriptEvent* e) { return Shared(e->copy.initiator); })
        .Getter("data", [](ScriptEvent* e) { return Shared(e->copy.data); })
        .Getter("x", [](ScriptEvent* e) { return e->copy.input.position.x; })
        .Getter("y", [](ScriptEvent* e) { return e->copy.input.position.y; })
        .Getter("keyCode", [](ScriptEvent* e) { return e->copy.input.keyCode; })
        .Getter("ctrl", [](ScriptEvent* e) { return e->copy.input.ctrl; })
        .Getter("shift", [](ScriptEvent* e) { return e->copy.input.shift; })
        .Getter("mouseWheelDelta", [](ScriptEvent* e) { return e->copy.input.wheelDelta; })
        .Getter("touchId", [](ScriptEvent* e) { return e->copy.input.touchId; })
        .Method("StopPropagation",
                [](ScriptEvent* e) {
                    if (e->live) e->live->StopPropagation();
                })
        .Method("CaptureTouch",
                [](ScriptEvent* e) {
                    if (e->live) e->live->CaptureTouch();
                })
        .Method("PreventDefault", [](ScriptEvent* e) {
            if (e->live) e->live->PreventDefault();
        });
}

}  // namespace platform::ui
