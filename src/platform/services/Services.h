// The set of phone services the bridges use. The host installs the desktop stand-ins at start-up;
// tests install doubles. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"
#include "platform/services/Clock.h"
#include "platform/services/GameServices.h"
#include "platform/services/Notifications.h"
#include "platform/services/Store.h"

namespace platform::services {

// Values the phone build has in its configuration: the ad ids and the app's package identifier.
struct ServiceSettings {
    std::string adAppId = "00000000000000000000000000000000";
    std::string adRewardId = "00000000000000000000000000000000";
    std::string packageIdentifier = "org.larkmoor.fossil";
};

struct ServiceSet {
    ServiceSettings settings;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<AdMediationSdk> ads;
    std::shared_ptr<AnalyticsSdk> analytics;
    std::shared_ptr<AttributionSdk> attribution;
    std::shared_ptr<InAppReview> review;
    std::shared_ptr<UrlOpener> urlOpener;
    std::shared_ptr<LocalNotifications> notifications;
    std::shared_ptr<GameServices> gameServices;
    std::shared_ptr<AppRestart> restart;
};

// The installed set. When none was installed, the desktop stand-ins on the current writable data
// folder are installed on first use.
ServiceSet& Services();
void InstallServices(ServiceSet set);
// Drops the installed set (the next Services() builds the desktop one again).
void ResetServices();

}  // namespace platform::services
