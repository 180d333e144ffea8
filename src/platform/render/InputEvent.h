// One input event as a window (or an input script) delivers it, before it reaches the frame's Input.
#pragma once

#include <glm/vec2.hpp>
#include <string>

namespace platform {

enum class InputEventType {
    FingerDown,
    FingerMove,
    FingerUp,
    MouseDown,
    MouseUp,
    MouseMove,
    KeyDown,
    KeyUp,
    Wheel,
    Text,
    Editing,  // an input method's composition (not yet committed text) changed
    Resize    // input scripts: the window becomes `position` pixels wide and high
};

struct InputEvent {
    InputEventType type = InputEventType::MouseMove;
    // Finger index (0, 1, ...: the order in which fingers landed, reused once lifted) or mouse
    // button (0 left, 1 right, 2 middle).
    int id = 0;
    // Window pixels, origin top left, y down (as the window system reports them).
    glm::vec2 position{0.0f};
    glm::vec2 wheel{0.0f};  // one wheel step: x to the right, y away from the user
    // Key name (SDL's names: "Tab", "Space", "Left Ctrl"), typed text, or the whole composition
    // (empty: the composition ended).
    std::string text;
    bool repeat = false;  // key held down long enough to repeat
    int editCursor = 0;   // Editing: the cursor inside the composition, in characters
};

}  // namespace platform
