// The scripted test doubles of the phone services.
#include "platform/services/test/ScriptedServices.h"

#include <algorithm>
#include <stdexcept>

namespace platform::services::test {

// Implements the scripted doubles: a call is noted as a text line, then its arguments are stored
// or a scripted value is returned. The ad double keeps the subscribed handlers for the test to
// fire, while the game services double queues its completions until RunPending runs them.
// ScriptedServices::Set hands the same shared objects to a ServiceSet, so the test can steer and
// inspect what the program uses. Has compares whole lines, so arguments that are part of a line
// must be given too.
bool CallLog::Has(const std::string& line) const { return std::find(calls.begin(), calls.end(), line) != calls.end(); }

// A later subscription replaces the earlier one, here and in the other Subscribe methods.
void ScriptedAds::SubscribeRewardedVideo(RewardedVideoEvents e) {
    Note("SubscribeRewardedVideo");
    events = std::move(e);
}
void ScriptedAds::SubscribeInitFinished(std::function<void(bool)> h) {
    Note("SubscribeInitFinished");
    initFinished = std::move(h);
}
void ScriptedAds::SubscribeAreaCheck(std::function<void(bool, bool, bool)> s,
                                     std::function<void(const std::string&)> f) {
    Note("SubscribeAreaCheck");
    areaSucceeded = std::move(s);
    areaFailed = std::move(f);
}
void ScriptedAds::SubscribeConsentDialogClosed(std::function<void(int)> h) {
    Note("SubscribeConsentDialogClosed");
    consentClosed = std::move(h);
}
// Just the number of entries is recorded: a map with two entries gives "SetCustomMap 2".
void ScriptedAds::SetCustomMap(const InfoMap& map) { Note("SetCustomMap " + std::to_string(map.size())); }
bool ScriptedAds::IsFirstShowGDPR() {
    Note("IsFirstShowGDPR");
    return firstShowGdpr;
}
// The options are not part of the line; lastLoadOptions holds those of the latest call, whichever
// ad unit it was for.
void ScriptedAds::LoadRewardedVideo(const std::string& adUnit, const AdLoadOptions& options) {
    Note("LoadRewardedVideo " + adUnit);
    lastLoadOptions = options;
}
bool ScriptedAds::RewardedVideoReady(const std::string& adUnit) {
    Note("RewardedVideoReady " + adUnit);
    return ready;
}

// An unknown id gives a default-constructed channel. find is used because operator[] would insert
// an entry and make the channel look registered.
NotificationChannel ScriptedNotifications::GetNotificationChannel(const std::string& id) {
    Note("GetNotificationChannel " + id);
    auto it = channels.find(id);
    return it == channels.end() ? NotificationChannel{} : it->second;
}
void ScriptedNotifications::RegisterNotificationChannel(const NotificationChannel& c) {
    Note("RegisterNotificationChannel " + c.id);
    channels[c.id] = c;
}
// Sending with an id already in use overwrites that entry. The channel id is stored as given,
// without checking that it was registered.
void ScriptedNotifications::SendNotification(const ScheduledNotification& n, const std::string& channelId, int id) {
    Note("SendNotification " + std::to_string(id));
    scheduled[id] = {n, channelId};
}

// The queue is checked again after each completion, so a chain such as open, then read, finishes
// in one call. A completion that keeps queueing another would keep this loop running.
int ScriptedGameServices::RunPending() {
    int ran = 0;
    while (!pending.empty()) {
        // Taken out of the vector before it runs: the completion may push to pending, which can
        // reallocate it and move the function being called.
        auto next = std::move(pending.front());
        pending.erase(pending.begin());
        next();
        ++ran;
    }
    return ran;
}

void ScriptedGameServices::Authenticate(std::function<void(SignInStatus)> done) {
    Note("Authenticate");
    // signIn is read when the completion runs, so a test may still change it after Authenticate
    // was called. The other scripted results work the same way.
    pending.push_back([this, done] { done(signIn); });
}
void ScriptedGameServices::FetchAllSavedGames(
    DataSource source, std::function<void(SavedGameRequestStatus, std::vector<SavedGameHandle>)> done) {
    Note(std::string("FetchAllSavedGames") + (source == DataSource::ReadNetworkOnly ? " network" : " cache"));
    pending.push_back([this, done] { done(SavedGameRequestStatus::Success, allSavedGames); });
}
void ScriptedGameServices::OpenWithAutomaticConflictResolution(
    const std::string& filename, DataSource source, ConflictResolutionStrategy strategy,
    std::function<void(SavedGameRequestStatus, SavedGameHandle)> done) {
    // Opening "slot1" from the network with UseOriginal gives "Open slot1 network original".
    Note("Open " + filename + (source == DataSource::ReadNetworkOnly ? " network" : " cache") +
         (strategy == ConflictResolutionStrategy::UseOriginal ? " original" : " other"));
    pending.push_back([this, filename, done] {
        // A scripted handle wins. Without one, Success makes a new open handle with the requested
        // name, and another status passes a null handle on.
        SavedGameHandle h = openResult;
        if (!h && openStatus == SavedGameRequestStatus::Success)
            h = std::make_shared<ScriptedSavedGame>(filename, true);
        done(openStatus, h);
    });
}
void ScriptedGameServices::ShowSelectSavedGameUI(const std::string& title, unsigned maxDisplayed, bool showCreate,
                                                 bool showDelete,
                                                 std::function<void(SelectUIStatus, SavedGameHandle)> done) {
    Note("ShowSelectSavedGameUI " + title + " " + std::to_string(maxDisplayed) + (showCreate ? " create" : "") +
         (showDelete ? " delete" : ""));
    pending.push_back([this, done] { done(pickerStatus, pickerResult); });
}
// The metadata update is neither recorded nor applied. The handle must not be null, as its file
// name is read for the line.
void ScriptedGameServices::CommitUpdate(const SavedGameHandle& handle, const SavedGameMetadataUpdate&,
                                        const Bytes& data,
                                        std::function<void(SavedGameRequestStatus, SavedGameHandle)> done) {
    Note("CommitUpdate " + handle->Filename() + " " + std::to_string(data.size()));
    // The data is captured by copy, so the caller's buffer may go away before the completion runs.
    // storage changes at that point, not at the call, and just when commitStatus is Success.
    pending.push_back([this, handle, data, done] {
        if (commitStatus == SavedGameRequestStatus::Success) storage[handle->Filename()] = data;
        done(commitStatus, handle);
    });
}
void ScriptedGameServices::ReadBinaryData(const SavedGameHandle& handle,
                                          std::function<void(SavedGameRequestStatus, std::optional<Bytes>)> done) {
    Note("ReadBinaryData " + handle->Filename());
    pending.push_back([this, handle, done] {
        if (readReturnsNothing) return done(SavedGameRequestStatus::InternalError, std::nullopt);
        // operator[] turns a name that was not committed or seeded into an empty entry, so such a
        // read succeeds with default-constructed Bytes.
        done(SavedGameRequestStatus::Success, storage[handle->Filename()]);
    });
}

// Counted before the throw, so a failed attempt shows in restarts as well.
void ScriptedRestart::Restart() {
    ++restarts;
    if (!failWith.empty()) throw std::runtime_error(failWith);
}

ScriptedServices::ScriptedServices(TimePoint now) : clock(std::make_shared<FixedClock>(now)) {}

// Copies shared pointers, not doubles: what the test changes afterwards is seen through a set that
// was built earlier.
ServiceSet ScriptedServices::Set(ServiceSettings settings) const {
    ServiceSet s;
    s.settings = std::move(settings);
    s.clock = clock;
    s.ads = ads;
    s.analytics = analytics;
    s.attribution = attribution;
    s.review = review;
    s.urlOpener = urlOpener;
    s.notifications = notifications;
    s.gameServices = gameServices;
    s.restart = restart;
    return s;
}

}  // namespace platform::services::test
