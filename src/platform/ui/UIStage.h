// The scene component that runs the stage each frame: the frame's input becomes UI events, then scroll
// panes, carets and transitions advance on game time.
#pragma once

#include "platform/engine/Component.h"

namespace platform::ui {

class UIStage : public Component {
public:
    // Drawing order of the stage among the engine's overlays (after the scene cameras).
    static constexpr int kStageOverlayOrder = 100;
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    // Puts the stage into the current engine's scene (once); returns its component.
    static std::shared_ptr<UIStage> Attach();

private:
    int overlay_ = 0;
};

}  // namespace platform::ui
