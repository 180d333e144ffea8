// The rewarded-ad bridge: the base that holds the script listener and the availability flag and
// formats the messages, the working bridge on the ad mediation SDK, and an inert second bridge.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/services/AdMediation.h"
#include "util/Singleton.h"

// The script listener: one message, "name|value".
using ADEventCallback0 = std::function<void(const std::string&)>;

class ADCOM_Base : public SingletonMono<ADCOM_Base> {
public:
    bool isAdAvailability = false;
    ADEventCallback0 luaCallBack;

    // Stores the listener (replacing any earlier one) and sends it the current availability.
    void AddEventListener(ADEventCallback0 callback);
    virtual void MarkAdScene(const std::string& sceneId);
    virtual void ShowRewardAd(const std::string& sceneId);

protected:
    void OnAdLoad(bool available);
    void OnAdGetReward();
    void Send(const std::string& message);
};

class ADCOMTradplus : public ADCOM_Base {
public:
    std::string rewardId;  // from the service settings

    // Subscribes the SDK's events, starts the area check and initialises the SDK. It replaces the
    // base's start hook, so ADCOM_Base's single-instance slot stays empty.
    void Start() override;
    void MarkAdScene(const std::string& sceneId) override;
    void ShowRewardAd(const std::string& sceneId) override;

private:
    void LoadRewardedAd();
    void OnAreaSucceeded(bool isEu, bool isCn, bool isCa);
    std::weak_ptr<ADCOMTradplus> Weak();
    std::shared_ptr<platform::services::AdMediationSdk> sdk_;
};

// A second ad network's bridge, not wired to any SDK: showing only sends the base's message.
class ADComIronSource : public ADCOM_Base {
public:
    void Start() override {}
};
