// The seam through which scene input asks the UI toolkit whether the pointer is on the interface.
// The toolkit registers its answerer; until it does, nothing is on the interface.
#pragma once

#include <glm/vec2.hpp>

namespace platform::ui {

class UiHitTester {
public:
    virtual ~UiHitTester() = default;
    // Whether some UI element that takes input lies under the point. Screen pixels, origin at the
    // bottom left and y up (the engine's Input and camera screen space).
    virtual bool HitsUi(glm::vec2 screenPoint) = 0;
    // Whether the current touch (or mouse press) began on the interface and belongs to it.
    virtual bool TouchOnUi() = 0;
};

// Registers the answerer (null removes it). The caller keeps it alive while registered.
void SetUiHitTester(UiHitTester* tester);
UiHitTester* GetUiHitTester();

// The registered answerer's replies; false without one.
bool HitsUi(glm::vec2 screenPoint);
bool TouchOnUi();

}  // namespace platform::ui
