// Input state for one frame: touches, mouse buttons, mouse position, wheel, keys and typed text.
// Filled at the start of each frame from the window's events (and an input script), or injected by
// tests through Engine::QueueInput.
//
// Positions are screen pixels with the origin at the bottom left and y up, as cameras use them;
// window events (origin top left) are flipped on the way in.
#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/render/InputEvent.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

// A key going down or up this frame, in the order it happened.
struct KeyEvent {
    std::string name;  // SDL's key name: "Tab", "Space", "S", "Left Ctrl", "Delete"
    bool down = true;
    bool repeat = false;
};

struct Input {
    // Fingers on the screen, including those lifted this frame (phase Ended), in landing order.
    std::vector<Touch> touches;
    bool mouseDown = false;  // button 0 went down this frame
    bool mouseHeld = false;  // button 0 is held
    bool mouseUp = false;    // button 0 went up this frame
    // The same for buttons 0 (left), 1 (right) and 2 (middle).
    std::array<bool, 3> buttonDown{}, buttonHeld{}, buttonUp{};
    glm::vec2 mousePosition{0.0f};
    float wheel = 0.0f;               // vertical scroll wheel axis this frame ("Mouse ScrollWheel")
    glm::vec2 wheelDelta{0.0f};       // both wheel axes this frame
    std::set<std::string> keysHeld;   // by SDL key name
    std::set<std::string> keysDown;   // went down this frame (repeats not counted)
    std::set<std::string> keysUp;     // went up this frame
    std::vector<KeyEvent> keyEvents;  // this frame's key events, repeats included
    std::string text;                 // text typed this frame (UTF-8)
    // An input method's composition in progress (kept across frames until it changes; empty: none),
    // its cursor in characters, and whether it changed this frame.
    std::string composition;
    int compositionCursor = 0;
    bool compositionChanged = false;

    int touchCount() const { return static_cast<int>(touches.size()); }
    bool GetMouseButton(int b) const { return b >= 0 && b < 3 && buttonHeld[static_cast<size_t>(b)]; }
    bool GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && buttonDown[static_cast<size_t>(b)]; }
    bool GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && buttonUp[static_cast<size_t>(b)]; }
    bool GetKey(const std::string& name) const { return keysHeld.count(name) > 0; }
    bool GetKeyDown(const std::string& name) const { return keysDown.count(name) > 0; }
    bool GetKeyUp(const std::string& name) const { return keysUp.count(name) > 0; }

    // Clears the per-frame edges before the next poll: lifted fingers leave, the others become
    // stationary; held state stays.
    void BeginFrame();
    // Applies one window event; `screenHeight` flips its y. Finger 0 also drives mouse button 0 and
    // the mouse position.
    void Apply(const InputEvent& event, int screenHeight);
};

}  // namespace platform
