// The stage's answers to the scene input's two UI questions (is a UI object under this screen point, is
// the current touch on the interface), registered with the UI hit-test seam while a stage runs.
// Screen points have their origin at the bottom left, as the engine's input has them.
#pragma once

#include <glm/vec2.hpp>

#include "platform/ui/UiHitTest.h"

namespace platform::ui {

// Whether a UI object of the stage lies under the screen point.
bool IsPointerOverUI(glm::vec2 screenPoint);
// Whether the touch in progress (or the pointer, when none) is on the interface.
bool IsTouchOnUI();

class StageHitTester : public UiHitTester {
public:
    bool HitsUi(glm::vec2 screenPoint) override { return IsPointerOverUI(screenPoint); }
    bool TouchOnUi() override { return IsTouchOnUI(); }
    // The one answerer of the process, registered with the seam.
    static void Register();
};

}  // namespace platform::ui
