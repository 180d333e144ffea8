// The ad mediation SDK as the ad bridge uses it: consent, initialisation and one rewarded-video
// module. Every call goes to the SDK's one core object or its one rewarded-video object; the SDK
// delivers its events on the main thread.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace platform::services {

using InfoMap = std::map<std::string, std::string>;

// The handlers for the rewarded-video module, handed over together in one SubscribeRewardedVideo
// call. Each receives the ad unit first, so one set can serve several units. A failed load brings
// only error details, while showFailed and oneLayerLoadFailed bring the ad's info as well.
struct RewardedVideoEvents {
    std::function<void(const std::string& adUnit, const InfoMap& info)> loaded;
    std::function<void(const std::string& adUnit, const InfoMap& error)> loadFailed;
    std::function<void(const std::string& adUnit, const InfoMap& info)> impression;
    std::function<void(const std::string& adUnit, const InfoMap& info, const InfoMap& error)> showFailed;
    std::function<void(const std::string& adUnit, const InfoMap& info)> clicked;
    std::function<void(const std::string& adUnit, const InfoMap& info)> closed;
    // Separate from closed, so granting a reward need not be inferred from the ad being dismissed.
    std::function<void(const std::string& adUnit, const InfoMap& info)> reward;
    std::function<void(const std::string& adUnit, const InfoMap& info, const InfoMap& error)> oneLayerLoadFailed;
};

// Settings for a single LoadRewardedVideo call. Left untouched, they mean no automatic loading and
// empty maps and strings.
struct AdLoadOptions {
    bool autoLoad = false;
    InfoMap customMap;
    InfoMap localParams;
    std::string userId;
    std::string customData;
};

// Abstract, so the bridge can work with any implementation. Requests such as Initialize and
// CheckCurrentArea return nothing and their outcome arrives through a subscribed handler;
// subscribing first ensures that no answer is missed.
class AdMediationSdk {
public:
    virtual ~AdMediationSdk() = default;

    virtual void SubscribeRewardedVideo(RewardedVideoEvents events) = 0;
    // Failure comes through this same handler, with success false.
    virtual void SubscribeInitFinished(std::function<void(bool success)> handler) = 0;
    virtual void SubscribeAreaCheck(std::function<void(bool isEu, bool isCn, bool isCa)> succeeded,
                                    std::function<void(const std::string& message)> failed) = 0;
    virtual void SubscribeConsentDialogClosed(std::function<void(int level)> handler) = 0;

    virtual void SetCustomMap(const InfoMap& map) = 0;
    virtual void CheckCurrentArea() = 0;
    virtual void Initialize(const std::string& appId) = 0;

    virtual bool IsFirstShowGDPR() = 0;
    virtual void ShowGDPRDialog() = 0;
    virtual void SetFirstShowGDPR(bool value) = 0;
    virtual void SetCCPADoNotSell(bool value) = 0;
    virtual void SetCOPPAIsAgeRestrictedUser(bool value) = 0;

    virtual void LoadRewardedVideo(const std::string& adUnit, const AdLoadOptions& options) = 0;
    // Answers at once, unlike LoadRewardedVideo, whose result comes through loaded or loadFailed.
    virtual bool RewardedVideoReady(const std::string& adUnit) = 0;
    virtual void ShowRewardedVideo(const std::string& adUnit, const std::string& sceneId) = 0;
    virtual void EntryRewardedVideoAdScenario(const std::string& adUnit, const std::string& sceneId) = 0;
};

}  // namespace platform::services
