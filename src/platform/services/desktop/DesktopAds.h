// The desktop ad mediation stand-in: a rewarded ad becomes available after a load delay; showing it
// runs the overlay's countdown, then reports the reward and the close and, with auto-load, loads the
// next. Fill rate and failures are switched by the QA settings.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "platform/services/AdMediation.h"
#include "platform/services/desktop/AdOverlay.h"

namespace platform::services {

// "fill:0.5,fail:load,fail:show,fail:init,delay:2,duration:5,retry:10,area:eu|ca|cn|fail,seed:7"
struct AdQaSettings {
    double fill = 1.0;         // share of loads that fill
    bool failLoad = false;     // every load fails
    bool failShow = false;     // every show fails
    bool failInit = false;     // initialisation reports failure
    double loadDelay = 2.0;    // seconds of game time until a load answers
    int showSeconds = 5;       // countdown of a shown ad
    double retryDelay = 10.0;  // auto-load retry after a failed load
    bool areaEu = false, areaCa = false, areaCn = false, areaFail = false;
    uint32_t seed = 0;  // 0: random
};
// Throws std::invalid_argument naming the bad item.
AdQaSettings ParseAdQaSettings(const std::string& text);

class DesktopAds : public AdMediationSdk, public std::enable_shared_from_this<DesktopAds> {
public:
    DesktopAds(AdQaSettings qa, std::shared_ptr<AdOverlay> overlay);

    void SubscribeRewardedVideo(RewardedVideoEvents events) override { events_ = std::move(events); }
    void SubscribeInitFinished(std::function<void(bool)> handler) override { initFinished_ = std::move(handler); }
    void SubscribeAreaCheck(std::function<void(bool, bool, bool)> succeeded,
                            std::function<void(const std::string&)> failed) override;
    void SubscribeConsentDialogClosed(std::function<void(int)> handler) override {
        consentClosed_ = std::move(handler);
    }

    void SetCustomMap(const InfoMap& map) override { customMap_ = map; }
    void CheckCurrentArea() override;
    void Initialize(const std::string& appId) override;

    bool IsFirstShowGDPR() override { return firstShowGdpr_; }
    void ShowGDPRDialog() override;
    void SetFirstShowGDPR(bool value) override { firstShowGdpr_ = value; }
    void SetCCPADoNotSell(bool value) override;
    void SetCOPPAIsAgeRestrictedUser(bool value) override;

    void LoadRewardedVideo(const std::string& adUnit, const AdLoadOptions& options) override;
    bool RewardedVideoReady(const std::string& adUnit) override;
    void ShowRewardedVideo(const std::string& adUnit, const std::string& sceneId) override;
    void EntryRewardedVideoAdScenario(const std::string& adUnit, const std::string& sceneId) override;

    const AdQaSettings& qa() const { return qa_; }
    // Ends the ad that is playing before its countdown is over: the overlay goes, the close is
    // reported without a reward, and with auto-load the next ad loads. Nothing when none plays.
    void SkipRewardedVideo();

private:
    void FinishLoad(const std::string& adUnit);
    void Countdown(int show, int left);
    void Closed(bool rewarded);
    std::weak_ptr<const void> Self() const { return weak_from_this(); }

    AdQaSettings qa_;
    std::shared_ptr<AdOverlay> overlay_;
    std::mt19937 rng_;
    RewardedVideoEvents events_;
    std::function<void(bool)> initFinished_;
    std::function<void(bool, bool, bool)> areaSucceeded_;
    std::function<void(const std::string&)> areaFailed_;
    std::function<void(int)> consentClosed_;
    InfoMap customMap_;
    bool firstShowGdpr_ = true;
    bool autoLoad_ = false;
    bool loading_ = false;
    bool ready_ = false;
    bool showing_ = false;
    int show_ = 0;  // counts shows; a countdown step of an ad that was skipped finds a newer count
    std::string showingUnit_, showingScene_;
    std::string loadedUnit_;
};

}  // namespace platform::services
