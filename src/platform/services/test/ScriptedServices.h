// Test doubles of the phone services: every call is recorded as a line in `calls`, and the test
// decides when and how each completion or SDK event arrives.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/Services.h"

namespace platform::services::test {

// Stands in for the phone services in tests, with public fields as the script. CallLog gives
// several doubles a record of their calls as text, while the attribution, URL and restart doubles
// keep typed records or a count. Results come from fields the test sets, from handlers it fires,
// from async operations it completes, or from the pending queue of the game services.
// ScriptedServices creates one of each and installs them together. Each double has its own log, so
// the order of calls across two services can't be read from them.
class CallLog {
public:
    // In call order with repeats kept. Has tells only whether a line occurs, so a check of order
    // or count has to look in here.
    std::vector<std::string> calls;
    void Note(std::string line) { calls.push_back(std::move(line)); }
    bool Has(const std::string& line) const;
};

// No ad event comes by itself: loading, showing and initializing just leave a line, and the test
// then calls the handler it wants.
class ScriptedAds : public AdMediationSdk, public CallLog {
public:
    RewardedVideoEvents events;
    // Empty until the matching Subscribe call. Calling an empty std::function throws
    // std::bad_function_call, so a test fires these handlers after the subscription.
    std::function<void(bool)> initFinished;
    // The two possible answers to CheckCurrentArea, which itself calls neither of them.
    std::function<void(bool, bool, bool)> areaSucceeded;
    std::function<void(const std::string&)> areaFailed;
    std::function<void(int)> consentClosed;
    // What IsFirstShowGDPR answers. SetFirstShowGDPR only leaves a line and does not change it, so
    // a test that needs the new value sets it here.
    bool firstShowGdpr = true;
    // One answer for every ad unit. LoadRewardedVideo leaves it alone, so an ad counts as not
    // ready until the test says so.
    bool ready = false;
    AdLoadOptions lastLoadOptions;

    void SubscribeRewardedVideo(RewardedVideoEvents e) override;
    void SubscribeInitFinished(std::function<void(bool)> h) override;
    void SubscribeAreaCheck(std::function<void(bool, bool, bool)> s,
                            std::function<void(const std::string&)> f) override;
    void SubscribeConsentDialogClosed(std::function<void(int)> h) override;
    void SetCustomMap(const InfoMap& map) override;
    void CheckCurrentArea() override { Note("CheckCurrentArea"); }
    void Initialize(const std::string& appId) override { Note("Initialize " + appId); }
    bool IsFirstShowGDPR() override;
    void ShowGDPRDialog() override { Note("ShowGDPRDialog"); }
    void SetFirstShowGDPR(bool v) override { Note(std::string("SetFirstShowGDPR ") + (v ? "true" : "false")); }
    void SetCCPADoNotSell(bool v) override { Note(std::string("SetCCPADoNotSell ") + (v ? "true" : "false")); }
    void SetCOPPAIsAgeRestrictedUser(bool v) override {
        Note(std::string("SetCOPPAIsAgeRestrictedUser ") + (v ? "true" : "false"));
    }
    void LoadRewardedVideo(const std::string& adUnit, const AdLoadOptions& options) override;
    bool RewardedVideoReady(const std::string& adUnit) override;
    // The scene id always follows a space: unit "u1" with scene "s1" gives "ShowRewardedVideo u1
    // s1", and with an empty scene the line ends in a space that Has must match.
    void ShowRewardedVideo(const std::string& adUnit, const std::string& sceneId) override {
        Note("ShowRewardedVideo " + adUnit + " " + sceneId);
    }
    void EntryRewardedVideoAdScenario(const std::string& adUnit, const std::string& sceneId) override {
        Note("EntryRewardedVideoAdScenario " + adUnit + " " + sceneId);
    }
};

class ScriptedAnalytics : public AnalyticsSdk, public CallLog {
public:
    AsyncOp<int> dependencyCheck;  // the test completes it
    AsyncOp<int> CheckAndFixDependencies() override {
        Note("CheckAndFixDependencies");
        // Repeated calls hand out the same member operation, not a new one per call.
        return dependencyCheck;
    }
    std::shared_ptr<AnalyticsApp> DefaultInstance() override {
        Note("DefaultInstance");
        // A new object per call, so two results have the same name but are different pointers.
        return std::make_shared<AnalyticsApp>(AnalyticsApp{"[DEFAULT]"});
    }
    void SetAnalyticsCollectionEnabled(bool e) override {
        Note(std::string("SetAnalyticsCollectionEnabled ") + (e ? "true" : "false"));
    }
    void LogEvent(const std::string& name) override { Note("LogEvent " + name); }
};

// Keeps whole events instead of text lines, so that a test can compare their fields. They stay in
// the order they were tracked.
class ScriptedAttribution : public AttributionSdk {
public:
    std::vector<AttributionEvent> tracked;
    void TrackEvent(const AttributionEvent& e) override { tracked.push_back(e); }
};

// The review flow has two steps, and the test completes each on its own, so it can also stop or
// fail between request and launch.
class ScriptedReview : public InAppReview, public CallLog {
public:
    AsyncOp<ReviewFlowRequest> request;
    AsyncOp<int> launch;
    AsyncOp<ReviewFlowRequest> RequestReviewFlow() override {
        Note("RequestReviewFlow");
        return request;
    }
    AsyncOp<int> LaunchReviewFlow(const std::shared_ptr<ReviewInfo>& info) override {
        // A null info is written as "none"; otherwise the line ends with the info's token.
        Note("LaunchReviewFlow " + (info ? info->token : std::string("none")));
        return launch;
    }
};

// Opens nothing and keeps the addresses in call order, repeats included.
class ScriptedUrlOpener : public UrlOpener {
public:
    std::vector<std::string> opened;
    void OpenUrl(const std::string& url) override { opened.push_back(url); }
};

class ScriptedNotifications : public LocalNotifications, public CallLog {
public:
    // Both the record of registered channels and the source for GetNotificationChannel. A test can
    // fill it beforehand to act as if a channel already existed.
    std::map<std::string, NotificationChannel> channels;
    // The notification is stored with the channel id it was sent to, since the log line holds just
    // the numeric id.
    struct Sent {
        ScheduledNotification notification;
        std::string channel;
    };
    std::map<int, Sent> scheduled;  // by id; a new one replaces the old

    NotificationChannel GetNotificationChannel(const std::string& id) override;
    void RegisterNotificationChannel(const NotificationChannel& c) override;
    void SendNotification(const ScheduledNotification& n, const std::string& channelId, int id) override;
};

// A saved-game handle whose name and open state are plain fields. The test may change them after
// the handle was given out, and holders of the same pointer see the change.
class ScriptedSavedGame : public SavedGameMetadata {
public:
    ScriptedSavedGame(std::string name, bool open) : name(std::move(name)), open(open) {}
    std::string Filename() const override { return name; }
    bool IsOpen() const override { return open; }
    std::string name;
    bool open;
};

// Completions wait in `pending` (oldest first) until the test runs them.
class ScriptedGameServices : public GameServices, public CallLog {
public:
    std::string userName = "tester";
    // The functions hold a pointer to this double, so they must not be run after it is gone.
    // Clearing the vector drops the completions without calling them.
    std::vector<std::function<void()>> pending;
    // What the next completions report.
    SignInStatus signIn = SignInStatus::Success;
    // Passed on with Success by FetchAllSavedGames; the data source asked for shows in the log
    // line but does not change the result.
    std::vector<SavedGameHandle> allSavedGames;
    SavedGameRequestStatus openStatus = SavedGameRequestStatus::Success;
    SavedGameHandle openResult;  // empty: a fresh open handle named like the request
    // Goes with pickerStatus. By default the status says a game was selected while this handle is
    // null, so a test of a real choice has to set it.
    SavedGameHandle pickerResult;
    SelectUIStatus pickerStatus = SelectUIStatus::SavedGameSelected;
    // With a value other than Success, the commit still completes but storage stays as it was.
    SavedGameRequestStatus commitStatus = SavedGameRequestStatus::Success;
    // Contents by file name, written by CommitUpdate and read by ReadBinaryData. Filling it
    // beforehand scripts an existing save.
    std::map<std::string, Bytes> storage;
    // Makes reads complete with InternalError and no data, whatever storage holds.
    bool readReturnsNothing = false;

    // Runs the pending completions, including those they queue; returns how many ran.
    int RunPending();

    void SetDebugLogEnabled(bool e) override { Note(std::string("SetDebugLogEnabled ") + (e ? "true" : "false")); }
    void Activate() override { Note("Activate"); }
    void Authenticate(std::function<void(SignInStatus)> done) override;
    // The one call of this double that leaves no line in the log.
    std::string LocalUserName() override { return userName; }
    void FetchAllSavedGames(DataSource source,
                            std::function<void(SavedGameRequestStatus, std::vector<SavedGameHandle>)> done) override;
    void OpenWithAutomaticConflictResolution(
        const std::string& filename, DataSource source, ConflictResolutionStrategy strategy,
        std::function<void(SavedGameRequestStatus, SavedGameHandle)> done) override;
    void ShowSelectSavedGameUI(const std::string& title, unsigned maxDisplayed, bool showCreate, bool showDelete,
                               std::function<void(SelectUIStatus, SavedGameHandle)> done) override;
    void CommitUpdate(const SavedGameHandle& handle, const SavedGameMetadataUpdate& update, const Bytes& data,
                      std::function<void(SavedGameRequestStatus, SavedGameHandle)> done) override;
    void ReadBinaryData(const SavedGameHandle& handle,
                        std::function<void(SavedGameRequestStatus, std::optional<Bytes>)> done) override;
};

// Restart returns normally when failWith is empty, so the code after the call goes on running in a
// test.
class ScriptedRestart : public AppRestart {
public:
    int restarts = 0;
    std::string failWith;  // non-empty: Restart throws this
    void Restart() override;
};

// Every double, installed together.
struct ScriptedServices {
    // Has no default here because it needs the start time; the constructor makes it from its
    // argument.
    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<ScriptedAds> ads = std::make_shared<ScriptedAds>();
    std::shared_ptr<ScriptedAnalytics> analytics = std::make_shared<ScriptedAnalytics>();
    std::shared_ptr<ScriptedAttribution> attribution = std::make_shared<ScriptedAttribution>();
    std::shared_ptr<ScriptedReview> review = std::make_shared<ScriptedReview>();
    std::shared_ptr<ScriptedUrlOpener> urlOpener = std::make_shared<ScriptedUrlOpener>();
    std::shared_ptr<ScriptedNotifications> notifications = std::make_shared<ScriptedNotifications>();
    std::shared_ptr<ScriptedGameServices> gameServices = std::make_shared<ScriptedGameServices>();
    std::shared_ptr<ScriptedRestart> restart = std::make_shared<ScriptedRestart>();

    // The default time is taken once, when the doubles are built.
    explicit ScriptedServices(TimePoint now = std::chrono::system_clock::now());
    ServiceSet Set(ServiceSettings settings = {}) const;
    // Builds the set and installs it.
    void Install(ServiceSettings settings = {}) const { InstallServices(Set(settings)); }
};

}  // namespace platform::services::test
