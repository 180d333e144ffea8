// The analytics SDK (named events, after a dependency check) and the attribution SDK (tracked events
// with an optional revenue).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Task.h"

namespace platform::services {

// The SDK's default app; analytics events are sent only while a bridge holds one.
struct AnalyticsApp {
    std::string name;
};

class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    // Completes with 0 when every dependency is available, another status otherwise.
    virtual AsyncOp<int> CheckAndFixDependencies() = 0;
    virtual std::shared_ptr<AnalyticsApp> DefaultInstance() = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void LogEvent(const std::string& name) = 0;
};

struct AttributionEvent {
    std::string token;
    std::optional<double> revenue;
    std::string currency;
    explicit AttributionEvent(std::string eventToken) : token(std::move(eventToken)) {}
    void SetRevenue(double amount, std::string isoCurrencyCode) {
        revenue = amount;
        currency = std::move(isoCurrencyCode);
    }
};

class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;
    virtual void TrackEvent(const AttributionEvent& event) = 0;
};

}  // namespace platform::services
