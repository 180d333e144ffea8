// What a desktop rewarded ad shows while it plays: a full-screen overlay with a countdown. The
// stand-in drives it; a drawn overlay (through the UI toolkit) and the headless log overlay share
// this interface.
#pragma once

#include <functional>
#include <string>

namespace platform::services {

class AdOverlay {
public:
    virtual ~AdOverlay() = default;
    virtual void Begin(const std::string& adUnit, const std::string& sceneId, int seconds) = 0;
    virtual void Countdown(int secondsLeft) = 0;
    virtual void End() = 0;
    // Set by the stand-in while an ad plays: an overlay with a close/skip calls it when the player
    // ends the ad early; the stand-in then ends the overlay and reports the close without a reward.
    std::function<void()> skipped;
};

// Headless: the overlay is a few log lines.
class LogAdOverlay : public AdOverlay {
public:
    void Begin(const std::string& adUnit, const std::string& sceneId, int seconds) override;
    void Countdown(int secondsLeft) override;
    void End() override;
};

}  // namespace platform::services
