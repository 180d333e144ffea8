// The desktop stand-ins of every phone service, set up from the writable data folder and the
// environment:
//   services.json          {"ads": {"appId", "rewardId", "qa"}, "review": {"qa"}, "packageIdentifier"}
//   LARKMOOR_ADS           ad QA settings, e.g. "fill:0.5,fail:load" (wins over services.json)
//   LARKMOOR_REVIEW        "fail:request" or "fail:launch"
//   LARKMOOR_PLAYER        the signed-in player (default: the login name)
//   LARKMOOR_SIGNIN        "cancel" or "error" makes the sign-in fail
//   LARKMOOR_NOW           a fixed local time for the notification schedule and the event journal
#pragma once

#include <memory>
#include <string>

#include "platform/services/Services.h"
#include "platform/services/desktop/AdOverlay.h"

namespace platform::services {

struct DesktopOptions {
    std::string dataFolder;
    bool headless = true;
    // Someone can answer on-screen choices: a player at the window, or an input script. Without,
    // the saved-game picker takes the first saved game.
    bool interactive = false;
    std::shared_ptr<AdOverlay> adOverlay;  // empty: the overlay drawn on the UI stage
};

// The settings part of services.json (defaults when the file is missing). Throws std::runtime_error
// naming the file and the member on a malformed file; `adQa` and `reviewQa` receive the QA texts.
ServiceSettings ReadServiceSettings(const std::string& path, std::string* adQa = nullptr,
                                    std::string* reviewQa = nullptr);

ServiceSet MakeDesktopServices(const DesktopOptions& options);

}  // namespace platform::services
