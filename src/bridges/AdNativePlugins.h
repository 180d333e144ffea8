// The analytics bridge: named events to the analytics and attribution SDKs, the game's own event
// upload over HTTP, the store page and the in-app review flow with the store page as fallback.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Task.h"
#include "platform/services/Analytics.h"
#include "util/Singleton.h"

class AdNativePlugins : public SingletonMono<AdNativePlugins> {
public:
    std::shared_ptr<platform::services::AnalyticsApp> firebase;  // set once the analytics SDK is ready
    std::string uid = "00";
    std::string upUrl;
    int packageId = 1;

    // Starts the analytics SDK. It replaces the base's start hook, so the single-instance slot of
    // AdNativePlugins stays empty.
    void Start() override;

    void SetUID(const std::string& id) { uid = id; }
    void SetUrlAndPackageId(const std::string& url, int package) {
        upUrl = url;
        packageId = package;
    }
    void LogEvent(const std::string& name, const std::string& param, int eId);
    platform::Task OnUpLoadEvent(int eId, std::string param);
    void LogEventTradPlus(const std::string& name);
    void LogEventAdjust(const std::string& name);
    void LogAdjustEvent(float price, const std::string& isoCurrencyCode, const std::string& eventName);
    void OpenMyAPPinMarket();
    void OpenOpinionView();
    platform::Task OpenReview();

    // The upload address of an event: the base address and the query, the parameter URL-encoded.
    std::string UploadUrl(int eId, const std::string& param) const;

private:
    void openAPPinMarket(const std::string& appid);
};
