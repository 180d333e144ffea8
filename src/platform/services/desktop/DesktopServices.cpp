// Builds the desktop service set from services.json and the environment.
#include "platform/services/desktop/DesktopServices.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/fs/Files.h"
#include "platform/json/Json.h"
#include "platform/services/desktop/DesktopAds.h"
#include "platform/services/desktop/DesktopGameServices.h"
#include "platform/services/desktop/DesktopNotifications.h"
#include "platform/services/desktop/DesktopStore.h"
#include "platform/services/desktop/EventJournal.h"

namespace platform::services {
namespace {
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool IsAdId(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

void ReadText(const OrderedJson& obj, const char* key, std::string& into, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_string()) throw std::runtime_error(where + ": \"" + key + "\" must be a string");
    into = it->get<std::string>();
}
}  // namespace

ServiceSettings ReadServiceSettings(const std::string& path, std::string* adQa, std::string* reviewQa) {
    ServiceSettings s;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return s;
    OrderedJson root = ParseJson(platform::fs::ReadAll(path), path);
    if (!root.is_object()) throw std::runtime_error(path + ": must be a JSON object");
    std::string qa, review;
    if (auto it = root.find("ads"); it != root.end()) {
        if (!it->is_object()) throw std::runtime_error(path + ": \"ads\" must be an object");
        ReadText(*it, "appId", s.adAppId, path + ": ads");
        ReadText(*it, "rewardId", s.adRewardId, path + ": ads");
        ReadText(*it, "qa", qa, path + ": ads");
        if (!IsAdId(s.adAppId)) throw std::runtime_error(path + ": ads.appId must be 32 upper-case hexadecimal digits");
        if (!IsAdId(s.adRewardId))
            throw std::runtime_error(path + ": ads.rewardId must be 32 upper-case hexadecimal digits");
    }
    if (auto it = root.find("review"); it != root.end()) {
        if (!it->is_object()) throw std::runtime_error(path + ": \"review\" must be an object");
        ReadText(*it, "qa", review, path + ": review");
    }
    ReadText(root, "packageIdentifier", s.packageIdentifier, path);
    if (s.packageIdentifier.empty()) throw std::runtime_error(path + ": \"packageIdentifier\" must not be empty");
    if (adQa) *adQa = qa;
    if (reviewQa) *reviewQa = review;
    return s;
}

ServiceSet MakeDesktopServices(const DesktopOptions& o) {
    ServiceSet set;
    std::string adQa, reviewQa;
    set.settings = ReadServiceSettings(o.dataFolder + "/services.json", &adQa, &reviewQa);
    if (!Env("LARKMOOR_ADS").empty()) adQa = Env("LARKMOOR_ADS");
    if (!Env("LARKMOOR_REVIEW").empty()) reviewQa = Env("LARKMOOR_REVIEW");
    set.clock = ClockFromEnvironment();
    set.ads = std::make_shared<DesktopAds>(ParseAdQaSettings(adQa), o.adOverlay);
    auto journal = std::make_shared<EventJournal>(o.dataFolder + "/analytics.jsonl", set.clock);
    set.analytics = std::make_shared<DesktopAnalytics>(journal);
    set.attribution = std::make_shared<DesktopAttribution>(journal);
    set.review = std::make_shared<DesktopReview>(reviewQa);
    set.urlOpener = std::make_shared<DesktopUrlOpener>();
    set.notifications = std::make_shared<DesktopNotifications>(o.dataFolder + "/notifications.json", set.clock);

    DesktopGameServicesOptions g;
    g.folder = o.dataFolder + "/saved-games";
    g.player = Env("LARKMOOR_PLAYER").empty() ? LoginName() : Env("LARKMOOR_PLAYER");
    std::string signIn = Env("LARKMOOR_SIGNIN");
    if (signIn == "cancel")
        g.signIn = SignInStatus::Canceled;
    else if (signIn == "error")
        g.signIn = SignInStatus::InternalError;
    else if (!signIn.empty())
        throw std::invalid_argument("LARKMOOR_SIGNIN: use cancel or error, not '" + signIn + "'");
    set.gameServices = std::make_shared<DesktopGameServices>(g);
    set.restart = std::make_shared<DesktopRestart>();
    return set;
}

}  // namespace platform::services
