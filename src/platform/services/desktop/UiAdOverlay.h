// The rewarded-ad overlay drawn through the UI toolkit: the stand-ins' "AdOverlay" screen covers the
// whole stage above everything and takes every touch while the ad plays, shows the seconds left and
// has a Skip button that ends the ad early (no reward). It also writes the log overlay's lines, so
// headless runs read the same.
#pragma once

#include <memory>
#include <string>

#include "platform/services/desktop/AdOverlay.h"

namespace platform::ui {
class UIComponent;
}

namespace platform::services {

class UiAdOverlay : public AdOverlay {
public:
    ~UiAdOverlay() override;
    void Begin(const std::string& adUnit, const std::string& sceneId, int seconds) override;
    void Countdown(int secondsLeft) override;
    void End() override;

    // The overlay while it is on the stage (tests), else null.
    ui::UIComponent* screen() const { return screen_.get(); }

private:
    LogAdOverlay log_;
    std::shared_ptr<ui::UIComponent> screen_, retired_;
};

}  // namespace platform::services
