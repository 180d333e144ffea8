// The UI-toolkit ad overlay: the built-in "AdOverlay" screen on top of the stage, counting down.
#include "platform/services/desktop/UiAdOverlay.h"

#include <fmt/format.h>

#include "platform/ui/HostScreens.h"
#include "platform/ui/HostTexts.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIRoot.h"

namespace platform::services {

UiAdOverlay::~UiAdOverlay() { ui::RemoveHostScreen(screen_); }

void UiAdOverlay::Begin(const std::string& adUnit, const std::string& sceneId, int seconds) {
    log_.Begin(adUnit, sceneId, seconds);
    ui::RemoveHostScreen(screen_);
    retired_.reset();
    screen_ = ui::ShowHostScreen("AdOverlay");
    if (!screen_) return;
    screen_->name = "RewardedAdOverlay";
    if (auto* title = screen_->GetChild("title"); title && !sceneId.empty())
        title->SetText(fmt::format(fmt::runtime(ui::HostText("ad.titleScene")), sceneId));
    if (auto* skip = screen_->GetChild("skip"))
        skip->onClick([this](ui::EventContext&) {
            // The stand-in ends the ad (End() takes the screen away) and reports the close alone.
            if (skipped) skipped();
        });
    if (auto* count = screen_->GetChild("countdown")) count->SetText(std::to_string(seconds));
}

void UiAdOverlay::Countdown(int secondsLeft) {
    if (!screen_) return;
    log_.Countdown(secondsLeft);
    if (auto* count = screen_->GetChild("countdown")) count->SetText(std::to_string(secondsLeft));
    // Above everything: a window or popup opened while the ad plays goes under it.
    if (auto* root = ui::UIRoot::Current(); root && screen_->parent() == root)
        root->SetChildIndex(screen_.get(), root->numChildren() - 1);
}

void UiAdOverlay::End() {
    if (!screen_) return;
    log_.End();
    // Kept alive until the next ad: End may run inside the Skip button's own click.
    ui::RemoveHostScreen(screen_);
    retired_ = std::move(screen_);
}

}  // namespace platform::services
