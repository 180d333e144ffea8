// analytics.jsonl: every analytics and attribution event of the desktop stand-ins as one JSON line
// (time, SDK, event name, parameters), appended so that earlier runs stay readable.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/json/Json.h"
#include "platform/services/Analytics.h"
#include "platform/services/Clock.h"

namespace platform::services {

class EventJournal {
public:
    EventJournal(std::string path, std::shared_ptr<Clock> clock);
    // One line, written with a single append.
    void Append(const std::string& sdk, const std::string& event, const OrderedJson& params);
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::shared_ptr<Clock> clock_;
    std::mutex lock_;
};

class DesktopAnalytics : public AnalyticsSdk, public std::enable_shared_from_this<DesktopAnalytics> {
public:
    // `dependencyStatus` is what the dependency check reports (0: available).
    DesktopAnalytics(std::shared_ptr<EventJournal> journal, int dependencyStatus = 0);
    AsyncOp<int> CheckAndFixDependencies() override;
    std::shared_ptr<AnalyticsApp> DefaultInstance() override;
    void SetAnalyticsCollectionEnabled(bool enabled) override { collecting_ = enabled; }
    void LogEvent(const std::string& name) override;

private:
    std::shared_ptr<EventJournal> journal_;
    int dependencyStatus_;
    bool collecting_ = false;
    std::shared_ptr<AnalyticsApp> app_;
};

class DesktopAttribution : public AttributionSdk {
public:
    explicit DesktopAttribution(std::shared_ptr<EventJournal> journal) : journal_(std::move(journal)) {}
    void TrackEvent(const AttributionEvent& event) override;

private:
    std::shared_ptr<EventJournal> journal_;
};

}  // namespace platform::services
