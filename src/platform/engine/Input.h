// Input state for one frame: touches, mouse button 0, mouse position, wheel and keys.
// Filled by the SDL back end each frame, or injected by tests.
#pragma once

#include <glm/vec2.hpp>
#include <set>
#include <string>
#include <vector>

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

struct Input {
    std::vector<Touch> touches;
    bool mouseDown = false;   // button 0 went down this frame
    bool mouseHeld = false;   // button 0 is held
    bool mouseUp = false;     // button 0 went up this frame
    glm::vec2 mousePosition{0.0f};
    float wheel = 0.0f;       // scroll wheel axis this frame
    std::set<std::string> keysHeld;
    std::set<std::string> keysDown;

    // Clears the per-frame edges before the next poll; held state stays.
    void BeginFrame() {
        mouseDown = mouseUp = false;
        wheel = 0.0f;
        keysDown.clear();
    }
};

}  // namespace platform
