// The rewarded-ad bridges: messages to the scripts, SDK start-up, consent, loading and showing.
#include "bridges/ADCOM_Base.h"

#include "platform/engine/EngineLog.h"
#include "platform/services/Services.h"

namespace services = platform::services;
using platform::EngineLog;

namespace {
// Turns ad SDK events into "name|value" texts for one script listener and passes show requests the
// other way. Start subscribes the handlers first, then starts the area check and the SDK; the end
// of initialisation requests an ad, and the load result sets isAdAvailability and is sent on. The
// handlers that touch the bridge hold it weakly, so late events are dropped.
const char* Flag(bool b) { return b ? "True" : "False"; }
}  // namespace

void ADCOM_Base::Send(const std::string& message) {
    // With no listener the message is lost, not queued; AddEventListener makes up for missed
    // availability by sending the current flag.
    if (luaCallBack) luaCallBack(message);
}

void ADCOM_Base::AddEventListener(ADEventCallback0 callback) {
    luaCallBack = std::move(callback);
    Send(std::string("ADAvailability|") + Flag(isAdAvailability));
}

void ADCOM_Base::MarkAdScene(const std::string&) {}

void ADCOM_Base::ShowRewardAd(const std::string&) {
    EngineLog::Info(std::string("into ADCOM_Base ShowRewardAd---- ") + Flag(isAdAvailability));
    // Only the message says False: isAdAvailability keeps its value until the next OnAdLoad.
    Send("ADAvailability|False");
}

void ADCOM_Base::OnAdLoad(bool available) {
    EngineLog::Info(std::string("into ADCOM_Base OnAdLoad---- ") + Flag(available));
    isAdAvailability = available;
    Send(std::string("ADAvailability|") + Flag(available));
}

void ADCOM_Base::OnAdGetReward() { Send("AdRewarded|1"); }

std::weak_ptr<ADCOMTradplus> ADCOMTradplus::Weak() {
    // Needs the bridge to be owned by a shared_ptr already, as shared_from_this requires.
    return std::static_pointer_cast<ADCOMTradplus>(shared_from_this());
}

void ADCOMTradplus::Start() {
    auto& set = services::Services();
    sdk_ = set.ads;
    rewardId = set.settings.adRewardId;
    // The SDK outlives the scene: its handlers reach the bridge only while it exists.
    auto self = Weak();
    // Wraps a handler so that it gets the live bridge as its first argument. The locked pointer
    // keeps the bridge in memory during the call, and destroyed() also stops events for a
    // component that is destroyed but still referenced.
    auto with = [self](auto fn) {
        return [self, fn](auto&&... args) {
            if (auto b = self.lock(); b && !b->destroyed()) fn(*b, args...);
        };
    };
    services::RewardedVideoEvents events;
    events.loaded = with([](ADCOMTradplus& b, const std::string&, const services::InfoMap&) {
        EngineLog::Info("into ADCOMTradplus OnLoaded True---- ");
        b.OnAdLoad(true);
    });
    events.loadFailed = with([](ADCOMTradplus& b, const std::string&, const services::InfoMap&) {
        EngineLog::Info("into ADCOMTradplus OnLoadFailed Failed---- ");
        b.OnAdLoad(false);
    });
    events.impression = [](const std::string&, const services::InfoMap&) {};
    // The listener gets no message here: ShowRewardAd has already sent False, and the result of
    // this new load reports the next availability.
    events.showFailed =
        with([](ADCOMTradplus& b, const std::string&, const services::InfoMap&, const services::InfoMap&) {
            EngineLog::Info("into ADCOMTradplus OnShowFailed Failed---- ");
            b.LoadRewardedAd();
        });
    events.clicked = [](const std::string&, const services::InfoMap&) {};
    events.closed = [](const std::string&, const services::InfoMap&) {};
    events.reward = with([](ADCOMTradplus& b, const std::string&, const services::InfoMap&) {
        EngineLog::Info("into ADCOMTradplus OnReward GetGet---- ");
        b.OnAdGetReward();
    });
    events.oneLayerLoadFailed = [](const std::string&, const services::InfoMap&, const services::InfoMap&) {};
    sdk_->SubscribeRewardedVideo(std::move(events));

    sdk_->SubscribeInitFinished(with([](ADCOMTradplus& b, bool success) {
        EngineLog::Info(std::string("into ADCOMTradplus initialized ") + Flag(success));
        b.LoadRewardedAd();
    }));
    sdk_->SetCustomMap({});
    sdk_->SubscribeAreaCheck(
        with([](ADCOMTradplus& b, bool isEu, bool isCn, bool isCa) { b.OnAreaSucceeded(isEu, isCn, isCa); }),
        [](const std::string&) {});
    sdk_->SubscribeConsentDialogClosed(with([](ADCOMTradplus& b, int) { b.sdk_->SetFirstShowGDPR(true); }));
    // Stays after the subscriptions, as does Initialize, so that an answer given at once still
    // finds its handler.
    sdk_->CheckCurrentArea();
    EngineLog::Info("into ADCOMTradplus initialized begin");
    sdk_->Initialize(set.settings.adAppId);
}

// The EU and California checks are independent, and the second flag is ignored.
void ADCOMTradplus::OnAreaSucceeded(bool isEu, bool, bool isCa) {
    if (isEu && sdk_->IsFirstShowGDPR()) sdk_->ShowGDPRDialog();
    if (isCa) {
        sdk_->SetCCPADoNotSell(false);
        sdk_->SetCOPPAIsAgeRestrictedUser(false);
    }
}

void ADCOMTradplus::LoadRewardedAd() {
    EngineLog::Info("into ADCOMTradplus LoadRewardedAd---- ");
    services::AdLoadOptions options;
    options.autoLoad = true;
    sdk_->LoadRewardedVideo(rewardId, options);
}

void ADCOMTradplus::ShowRewardAd(const std::string& sceneId) {
    EngineLog::Info("into ADCOMTradplus ShowRewardAd----0");
    // Runs before the readiness check, so the listener hears "ADAvailability|False" even when no
    // ad is ready and nothing is shown.
    ADCOM_Base::ShowRewardAd(sceneId);
    if (sdk_ && sdk_->RewardedVideoReady(rewardId)) {
        EngineLog::Info("into ADCOMTradplus ShowRewardAd----1");
        sdk_->ShowRewardedVideo(rewardId, sceneId);
    }
}

void ADCOMTradplus::MarkAdScene(const std::string& sceneId) {
    // sdk_ is null until Start has run; a mark made earlier is dropped.
    if (sdk_) sdk_->EntryRewardedVideoAdScenario(rewardId, sceneId);
}
