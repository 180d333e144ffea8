// The UI questions the scene's input code asks: is a UI object under this screen point, and is the
// current touch on the interface. Screen points have their origin at the bottom left, as the engine's
// input has them.
#pragma once

#include <glm/vec2.hpp>

namespace platform::ui {

// Whether a UI object of the stage lies under the screen point.
bool IsPointerOverUI(glm::vec2 screenPoint);
// Whether the touch in progress (or the pointer, when none) is on the interface.
bool IsTouchOnUI();

}  // namespace platform::ui
