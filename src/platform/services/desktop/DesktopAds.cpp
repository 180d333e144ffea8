// The desktop rewarded-ad stand-in and its QA switches.
#include "platform/services/desktop/DesktopAds.h"

#include <sstream>
#include <stdexcept>

#include "platform/engine/EngineLog.h"
#include "platform/services/desktop/Deferred.h"

namespace platform::services {
namespace {
// Simulates rewarded ads as a small state machine: a load makes an ad ready, a show uses it up and
// counts down, and the close may start the next load. Answers reach the subscribed handlers
// through deferred tasks, so a request has returned before its answer arrives; a skip is the
// exception and reports the close at once. Those tasks capture this and pass Self() as owner, so
// the object must be held by a shared_ptr for them to be dropped with it. The QA settings, parsed
// from text here, decide delays, fill and failures.
template <class F, class... A>
void Fire(const F& fn, A&&... args) {
    // Calling an empty std::function throws, so an event nobody subscribed to is skipped.
    if (fn) fn(std::forward<A>(args)...);
}

double Number(const std::string& item, const std::string& value, double lo, double hi) {
    size_t used = 0;
    double v = 0;
    try {
        v = std::stod(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // used must cover the whole value, so "5s" is refused although stod reads the 5. The range
    // test is written as a negation so that NaN, which fails both comparisons, is refused too.
    if (used == 0 || used != value.size() || !(v >= lo && v <= hi))
        throw std::invalid_argument("ad QA setting '" + item + "': expected a number from " + std::to_string(lo) +
                                    " to " + std::to_string(hi));
    return v;
}
}  // namespace

void LogAdOverlay::Begin(const std::string& adUnit, const std::string& sceneId, int seconds) {
    EngineLog::Info("ads: rewarded ad " + adUnit + " shown for scene '" + sceneId + "', " + std::to_string(seconds) +
                    " s");
}
void LogAdOverlay::Countdown(int secondsLeft) { EngineLog::Info("ads: " + std::to_string(secondsLeft) + " s left"); }
void LogAdOverlay::End() { EngineLog::Info("ads: rewarded ad closed"); }

// Items apply from left to right on top of the defaults: a repeated number overwrites the earlier
// one, while flags add up, so "fail:load,fail:show" sets both.
AdQaSettings ParseAdQaSettings(const std::string& text) {
    AdQaSettings qa;
    std::stringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        if (item.empty()) continue;
        auto colon = item.find(':');
        // Without a colon the whole item is the key and the value is empty, which ends in an
        // exception for known and unknown keys alike.
        std::string key = item.substr(0, colon), value = colon == std::string::npos ? "" : item.substr(colon + 1);
        if (key == "fill")
            qa.fill = Number(item, value, 0, 1);
        else if (key == "delay")
            qa.loadDelay = Number(item, value, 0, 3600);
        else if (key == "duration")
            qa.showSeconds = static_cast<int>(Number(item, value, 0, 3600));
        else if (key == "retry")
            qa.retryDelay = Number(item, value, 0.1, 3600);
        else if (key == "seed")
            qa.seed = static_cast<uint32_t>(Number(item, value, 0, 4294967295.0));
        else if (key == "fail" && value == "load")
            qa.failLoad = true;
        else if (key == "fail" && value == "show")
            qa.failShow = true;
        else if (key == "fail" && value == "init")
            qa.failInit = true;
        else if (key == "area" && value == "eu")
            qa.areaEu = true;
        else if (key == "area" && value == "ca")
            qa.areaCa = true;
        else if (key == "area" && value == "cn")
            qa.areaCn = true;
        else if (key == "area" && value == "fail")
            qa.areaFail = true;
        else
            throw std::invalid_argument("unknown ad QA setting '" + item +
                                        "' (fill:F, fail:load|show|init, delay:S, duration:S, retry:S, "
                                        "area:eu|ca|cn|fail, seed:N)");
    }
    return qa;
}

// overlay_ is never null after this, so the show code uses it unchecked. A non-zero seed makes the
// sequence of fills repeatable.
DesktopAds::DesktopAds(AdQaSettings qa, std::shared_ptr<AdOverlay> overlay)
    : qa_(qa),
      overlay_(overlay ? std::move(overlay) : std::make_shared<LogAdOverlay>()),
      rng_(qa.seed ? qa.seed : std::random_device{}()) {}

void DesktopAds::SubscribeAreaCheck(std::function<void(bool, bool, bool)> succeeded,
                                    std::function<void(const std::string&)> failed) {
    areaSucceeded_ = std::move(succeeded);
    areaFailed_ = std::move(failed);
}

void DesktopAds::CheckCurrentArea() {
    RunNextFrame(
        [this] {
            // The flags go out in the order eu, cn, ca, which differs from their order in
            // AdQaSettings. With none set, the check still succeeds, with three false values.
            if (qa_.areaFail)
                Fire(areaFailed_, std::string("area check failed (QA setting)"));
            else
                Fire(areaSucceeded_, qa_.areaEu, qa_.areaCn, qa_.areaCa);
        },
        Self());
}

void DesktopAds::Initialize(const std::string& appId) {
    EngineLog::Info("ads: desktop stand-in, application " + appId);
    RunNextFrame([this] { Fire(initFinished_, !qa_.failInit); }, Self());
}

void DesktopAds::ShowGDPRDialog() {
    EngineLog::Info("ads: consent dialog shown and accepted");
    RunNextFrame([this] { Fire(consentClosed_, 1); }, Self());
}

void DesktopAds::SetCCPADoNotSell(bool value) {
    EngineLog::Info(std::string("ads: CCPA do-not-sell ") + (value ? "on" : "off"));
}
void DesktopAds::SetCOPPAIsAgeRestrictedUser(bool value) {
    EngineLog::Info(std::string("ads: COPPA age-restricted user ") + (value ? "on" : "off"));
}

// One load runs at a time: a call during a load, or for a unit that is already ready, starts
// nothing and brings no extra event. The auto-load choice is taken over even then.
void DesktopAds::LoadRewardedVideo(const std::string& adUnit, const AdLoadOptions& options) {
    autoLoad_ = options.autoLoad;
    if (loading_ || (ready_ && loadedUnit_ == adUnit)) return;
    loading_ = true;
    RunAfterSeconds(
        qa_.loadDelay, [this, adUnit] { FinishLoad(adUnit); }, Self());
}

void DesktopAds::FinishLoad(const std::string& adUnit) {
    // Cleared before the events fire, so that a handler can request the next load itself.
    loading_ = false;
    // The draw lies in [0, 1), so a fill of 1 always succeeds and 0 never does; at 0.5 a draw of
    // 0.3 fills and 0.7 does not. With failLoad set no number is drawn.
    bool filled = !qa_.failLoad && std::uniform_real_distribution<double>(0, 1)(rng_) < qa_.fill;
    if (filled) {
        ready_ = true;
        loadedUnit_ = adUnit;
        Fire(events_.loaded, adUnit, InfoMap{{"adSource", "desktop"}});
        return;
    }
    Fire(events_.loadFailed, adUnit,
         InfoMap{{"errorCode", "3"}, {"errorMsg", qa_.failLoad ? "load failure (QA setting)" : "no fill"}});
    if (autoLoad_)
        RunAfterSeconds(
            qa_.retryDelay,
            [this, adUnit] {
                AdLoadOptions again;
                again.autoLoad = true;
                LoadRewardedVideo(adUnit, again);
            },
            Self());
}

bool DesktopAds::RewardedVideoReady(const std::string& adUnit) { return ready_ && !showing_ && loadedUnit_ == adUnit; }

void DesktopAds::ShowRewardedVideo(const std::string& adUnit, const std::string& sceneId) {
    // A refused show also drops the loaded ad, so another load must finish before a show can
    // succeed.
    if (!RewardedVideoReady(adUnit) || qa_.failShow) {
        ready_ = false;
        std::string why = qa_.failShow ? "show failure (QA setting)" : "no ad ready";
        RunNextFrame(
            [this, adUnit, why] {
                Fire(events_.showFailed, adUnit, InfoMap{{"sceneId", ""}},
                     InfoMap{{"errorCode", "4"}, {"errorMsg", why}});
            },
            Self());
        return;
    }
    // The state is complete before the overlay begins, so a skip arriving from inside Begin
    // already finds a playing ad to close.
    ready_ = false;
    showing_ = true;
    const int show = ++show_;
    showingUnit_ = adUnit;
    showingScene_ = sceneId;
    // The callback is stored in an overlay this object owns, so a strong pointer here would form a
    // cycle and keep both alive.
    std::weak_ptr<DesktopAds> self = shared_from_this();
    overlay_->skipped = [self] {
        if (auto ads = self.lock()) ads->SkipRewardedVideo();
    };
    overlay_->Begin(adUnit, sceneId, qa_.showSeconds);
    RunNextFrame([this, adUnit, sceneId] { Fire(events_.impression, adUnit, InfoMap{{"sceneId", sceneId}}); }, Self());
    // A zero-length ad still closes in a later frame, so its reward and close do not fire inside
    // this call.
    if (qa_.showSeconds > 0)
        Countdown(show, qa_.showSeconds);
    else
        RunNextFrame([this, show] { Countdown(show, 0); }, Self());
}

// Each step schedules the next one a second later: from 5 the overlay gets 5, 4, 3, 2, 1, and the
// step with 0 closes the ad with its reward.
void DesktopAds::Countdown(int show, int left) {
    if (!showing_ || show != show_) return;  // skipped meanwhile
    if (left > 0) {
        overlay_->Countdown(left);
        RunAfterSeconds(
            1.0, [this, show, left] { Countdown(show, left - 1); }, Self());
        return;
    }
    Closed(true);
}

void DesktopAds::SkipRewardedVideo() {
    if (!showing_) return;
    EngineLog::Info("ads: rewarded ad skipped, no reward");
    Closed(false);
}

// The countdown and the skip both end here. The reward is reported before the close, and auto-load
// runs last, where it does nothing if a handler has already started a load.
void DesktopAds::Closed(bool rewarded) {
    overlay_->End();
    showing_ = false;
    // Copied because a handler may start another show, which overwrites the showing fields.
    const std::string adUnit = showingUnit_;
    InfoMap info{{"sceneId", showingScene_}};
    if (rewarded) Fire(events_.reward, adUnit, info);
    Fire(events_.closed, adUnit, info);
    if (autoLoad_) {
        AdLoadOptions again;
        again.autoLoad = true;
        LoadRewardedVideo(adUnit, again);
    }
}

void DesktopAds::EntryRewardedVideoAdScenario(const std::string& adUnit, const std::string& sceneId) {
    EngineLog::Info("ads: entered ad scene '" + sceneId + "' of " + adUnit);
}

}  // namespace platform::services
