// The analytics bridge: SDK start, event forwarding, the event upload, store page and review.
#include "bridges/AdNativePlugins.h"

#include <fmt/format.h>

#include "platform/engine/EngineLog.h"
#include "platform/http/Http.h"
#include "platform/http/UrlEscape.h"
#include "platform/services/Services.h"

namespace services = platform::services;

void AdNativePlugins::Start() {
    auto analytics = services::Services().analytics;
    std::weak_ptr<platform::Component> self = shared_from_this();
    // The phone SDK answers on a worker thread; its stand-ins and this bridge take the answer on the
    // main thread, so that LogEventTradPlus reads the handle without a race.
    analytics->CheckAndFixDependencies().OnComplete([self, analytics](const int& status) {
        auto me = std::static_pointer_cast<AdNativePlugins>(self.lock());
        if (!me) return;
        if (status == 0) {
            me->firebase = analytics->DefaultInstance();
            analytics->SetAnalyticsCollectionEnabled(true);
        } else {
            platform::EngineLog::Error(fmt::format("Could not resolve all analytics dependencies: {0}", status));
        }
    });
}

std::string AdNativePlugins::UploadUrl(int eId, const std::string& param) const {
    return upUrl + fmt::format("?eventId={0}&eventParam={1}&playerId={2}&packageId={3}", eId,
                               platform::http::UrlEscape(param), uid, packageId);
}

void AdNativePlugins::LogEvent(const std::string&, const std::string& param, int eId) {
    StartCoroutine(OnUpLoadEvent(eId, param));
}

platform::Task AdNativePlugins::OnUpLoadEvent(int eId, std::string param) {
    // The answer and any failure are ignored: the upload is best effort.
    co_await platform::http::PostAsync(UploadUrl(eId, param));
}

void AdNativePlugins::LogEventTradPlus(const std::string& name) {
    if (firebase) services::Services().analytics->LogEvent(name);
}

void AdNativePlugins::LogEventAdjust(const std::string& name) {
    services::Services().attribution->TrackEvent(services::AttributionEvent(name));
}

void AdNativePlugins::LogAdjustEvent(float price, const std::string& isoCurrencyCode, const std::string& eventName) {
    services::AttributionEvent e(eventName);
    e.SetRevenue(static_cast<double>(price), isoCurrencyCode);
    services::Services().attribution->TrackEvent(e);
}

void AdNativePlugins::OpenMyAPPinMarket() { openAPPinMarket(services::Services().settings.packageIdentifier); }

void AdNativePlugins::openAPPinMarket(const std::string& appid) {
    services::Services().urlOpener->OpenUrl("market://details?id=" + appid);
}

void AdNativePlugins::OpenOpinionView() { StartCoroutine(OpenReview()); }

platform::Task AdNativePlugins::OpenReview() {
    auto review = services::Services().review;
    services::ReviewFlowRequest request = co_await review->RequestReviewFlow();
    if (request.errorCode != 0) {
        OpenMyAPPinMarket();
        co_return;
    }
    int launched = co_await review->LaunchReviewFlow(request.info);
    if (launched != 0) OpenMyAPPinMarket();
}
