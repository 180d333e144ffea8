// The scene component that runs the stage each frame: the frame's input becomes UI events, then scroll
// panes, carets and transitions advance on game time.
#pragma once

#include "platform/engine/Component.h"

namespace platform::ui {

class UIStage : public Component {
public:
    void Update() override;
    // Puts the stage into the current engine's scene (once); returns its component.
    static std::shared_ptr<UIStage> Attach();
};

}  // namespace platform::ui
