// Builds the desktop service set from services.json and the environment.
#include "platform/services/desktop/DesktopServices.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/fs/Files.h"
#include "platform/json/Json.h"
#include "platform/json/Record.h"
#include "platform/services/desktop/DesktopAds.h"
#include "platform/services/desktop/DesktopGameServices.h"
#include "platform/services/desktop/DesktopNotifications.h"
#include "platform/services/desktop/DesktopStore.h"
#include "platform/services/desktop/EventJournal.h"
#include "platform/services/desktop/UiAdOverlay.h"
#include "platform/services/desktop/UiSavedGamePicker.h"

namespace platform::services {
namespace {
// Assembles the desktop service set in one pass: services.json is read over built-in defaults,
// non-empty environment variables replace its QA texts, and the service objects are then created
// from the result. Order matters where objects are shared: the clock must exist before the event
// journal and the notifications that take it, and the journal before analytics and attribution,
// which both write to it. A malformed settings file or an unknown sign-in or review setting
// throws, so the caller gets no half-built set. An environment variable set to empty text counts
// as unset.
std::string Env(const char* name) {
    // The environment is read once, on the main thread, while the services are set up.
    const char* v = std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
    return v ? v : "";
}

// Returns empty text for an acceptable id and the complaint otherwise. An id of 31 characters, or
// one with a lower-case "a", is refused, and so is an empty one.
std::string AdIdRule(const std::string& id) {
    bool ok = id.size() == 32;
    for (char c : id) ok = ok && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    return ok ? "" : "must be 32 upper-case hexadecimal digits";
}

struct AdsSection {
    std::string appId, rewardId, qa;
};
struct ReviewSection {
    std::string qa;
};
struct SettingsFile {
    AdsSection ads;
    ReviewSection review;
    std::string packageIdentifier;
};

// No member has a default in these tables; ReadServiceSettings puts the defaults into the record
// before parsing.
const json::Table<SettingsFile>& SettingsTable() {
    using A = json::Fields<AdsSection>;
    using R = json::Fields<ReviewSection>;
    using S = json::Fields<SettingsFile>;
    static const json::Table<AdsSection> ads{{
        A::Member("appId", &AdsSection::appId).Check(AdIdRule),
        A::Member("rewardId", &AdsSection::rewardId).Check(AdIdRule),
        A::Member("qa", &AdsSection::qa),
    }};
    static const json::Table<ReviewSection> review{{R::Member("qa", &ReviewSection::qa)}};
    static const json::Table<SettingsFile> table{{
        S::Record("ads", &SettingsFile::ads, ads),
        S::Record("review", &SettingsFile::review, review),
        S::Member("packageIdentifier", &SettingsFile::packageIdentifier).NotEmpty(),
    }};
    return table;
}
}  // namespace

// Either QA pointer may be null when the caller wants only the settings. With no file they receive
// empty text.
ServiceSettings ReadServiceSettings(const std::string& path, std::string* adQa, std::string* reviewQa) {
    ServiceSettings defaults;
    // Filled by position: the ads texts in the order appId, rewardId, qa, then the review section,
    // then the package identifier. Reordering the structs would silently mix up these strings.
    SettingsFile file{{defaults.adAppId, defaults.adRewardId, ""}, {""}, defaults.packageIdentifier};
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) json::ReadRecord(SettingsTable(), platform::fs::ReadAll(path), path, file);
    if (adQa) *adQa = file.ads.qa;
    if (reviewQa) *reviewQa = file.review.qa;
    return {file.ads.appId, file.ads.rewardId, file.packageIdentifier};
}

ServiceSet MakeDesktopServices(const DesktopOptions& o) {
    ServiceSet set;
    std::string adQa, reviewQa;
    set.settings = ReadServiceSettings(o.dataFolder + "/services.json", &adQa, &reviewQa);
    // The variable replaces the file's text as a whole; the two are not merged. Setting it to
    // empty text does not switch off a QA setting from the file.
    if (!Env("LARKMOOR_ADS").empty()) adQa = Env("LARKMOOR_ADS");
    if (!Env("LARKMOOR_REVIEW").empty()) reviewQa = Env("LARKMOOR_REVIEW");
    set.clock = ClockFromEnvironment();
    // The overlay is drawn on the UI stage, headless too: a screenshot shows it, and the countdown is
    // the same timer either way.
    set.ads = std::make_shared<DesktopAds>(ParseAdQaSettings(adQa),
                                           o.adOverlay ? o.adOverlay : std::make_shared<UiAdOverlay>());
    // One journal object for both services means one mutex guards the file, so their lines cannot
    // mix.
    auto journal = std::make_shared<EventJournal>(o.dataFolder + "/analytics.jsonl", set.clock);
    set.analytics = std::make_shared<DesktopAnalytics>(journal);
    set.attribution = std::make_shared<DesktopAttribution>(journal);
    // Throws std::invalid_argument for an unknown text. The object must be owned by a shared_ptr,
    // because it passes weak_from_this() along with its deferred completions.
    set.review = std::make_shared<DesktopReview>(reviewQa);
    set.urlOpener = std::make_shared<DesktopUrlOpener>();
    set.notifications = std::make_shared<DesktopNotifications>(o.dataFolder + "/notifications.json", set.clock);

    DesktopGameServicesOptions g;
    g.folder = o.dataFolder + "/saved-games";
    g.player = Env("LARKMOOR_PLAYER").empty() ? LoginName() : Env("LARKMOOR_PLAYER");
    // Empty text leaves the default of a successful sign-in. A misspelt value stops the setup
    // rather than quietly testing the wrong case.
    std::string signIn = Env("LARKMOOR_SIGNIN");
    if (signIn == "cancel")
        g.signIn = SignInStatus::Canceled;
    else if (signIn == "error")
        g.signIn = SignInStatus::InternalError;
    else if (!signIn.empty())
        throw std::invalid_argument("LARKMOOR_SIGNIN: use cancel or error, not '" + signIn + "'");
    // Without someone to answer, the picker stays empty, which selects the first saved game
    // instead of waiting for a choice.
    if (o.interactive) g.picker = std::make_shared<UiSavedGamePicker>();
    set.gameServices = std::make_shared<DesktopGameServices>(g);
    set.restart = std::make_shared<DesktopRestart>();
    return set;
}

}  // namespace platform::services
