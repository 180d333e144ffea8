// The scene component that runs the stage each frame: the frame's input becomes UI events, then scroll
// panes, carets and transitions advance on game time. The stage follows the engine's screen size and
// safe area from the start of the frame they change in.
#pragma once

#include "platform/engine/Component.h"

namespace platform::ui {

class UIStage : public Component {
public:
    void Update() override;
    void OnDestroy() override;
    // Overlays of a lower order draw under the stage.
    static constexpr int kOverlayOrder = 100;
    // Puts the stage into the current engine's scene (once); returns its component.
    static std::shared_ptr<UIStage> Attach();

private:
    int overlay_ = 0, screenListener_ = 0;
};

}  // namespace platform::ui
