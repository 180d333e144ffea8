// The stage's answers to the scene input's two UI questions.
#include "platform/ui/StageHitTest.h"

#include "platform/ui/UIRoot.h"

namespace platform::ui {

bool IsPointerOverUI(glm::vec2 screenPoint) {
    UIRoot* r = UIRoot::Current();
    if (!r) return false;
    return r->IsPointerOver(r->ScreenToStage(screenPoint));
}

bool IsTouchOnUI() {
    UIRoot* r = UIRoot::Current();
    return r && r->touchOnUI();
}

void StageHitTester::Register() {
    static StageHitTester tester;
    SetUiHitTester(&tester);
}

}  // namespace platform::ui
