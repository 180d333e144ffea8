// The registration point of the UI hit-test seam.
#include "platform/ui/UiHitTest.h"

namespace platform::ui {
namespace {
UiHitTester* registered = nullptr;
}

void SetUiHitTester(UiHitTester* tester) { registered = tester; }
UiHitTester* GetUiHitTester() { return registered; }
bool HitsUi(glm::vec2 screenPoint) { return registered && registered->HitsUi(screenPoint); }
bool TouchOnUi() { return registered && registered->TouchOnUi(); }

}  // namespace platform::ui
