// The desktop services: QA ad settings, ads with countdowns and the notification schedule.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "QuietLog.h"
#include "TestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/json/Json.h"
#include "platform/services/desktop/DesktopAds.h"
#include "platform/services/desktop/DesktopGameServices.h"
#include "platform/services/desktop/DesktopNotifications.h"
#include "platform/services/desktop/DesktopServices.h"
#include "platform/services/desktop/DesktopStore.h"
#include "platform/services/desktop/EventJournal.h"

namespace services = platform::services;
namespace fs = std::filesystem;
using services::ParseLocalDateTime;

namespace {

// Records what the ad stand-in reports, in order.
struct AdListener {
    // All the callbacks append to this one list, so a single comparison checks both which events
    // came and in what order.
    std::vector<std::string> events;
    // The lambdas capture this, so the listener must stay at the same address and be alive
    // whenever an event can fire. Copying it after this call would leave the events going to the
    // old object.
    services::RewardedVideoEvents Events() {
        services::RewardedVideoEvents e;
        e.loaded = [this](const std::string&, const services::InfoMap&) { events.push_back("loaded"); };
        // Reading the message with at() throws when the key is absent, so a failure reported
        // without its text cannot pass unnoticed.
        e.loadFailed = [this](const std::string&, const services::InfoMap& err) {
            events.push_back("loadFailed " + err.at("errorMsg"));
        };
        e.impression = [this](const std::string&, const services::InfoMap&) { events.push_back("impression"); };
        e.showFailed = [this](const std::string&, const services::InfoMap&, const services::InfoMap& err) {
            events.push_back("showFailed " + err.at("errorMsg"));
        };
        e.reward = [this](const std::string&, const services::InfoMap&) { events.push_back("reward"); };
        e.closed = [this](const std::string&, const services::InfoMap&) { events.push_back("closed"); };
        return e;
    }
};

// Draws nothing and turns each overlay call into a line of text. A three-second ad for scene
// "bonus" gives "bonus 3", "3", "2", "1" and "end".
class CountingOverlay : public services::AdOverlay {
public:
    std::vector<std::string> seen;
    void Begin(const std::string&, const std::string& scene, int s) override {
        seen.push_back(scene + " " + std::to_string(s));
    }
    void Countdown(int left) override { seen.push_back(std::to_string(left)); }
    void End() override { seen.push_back("end"); }
};

// Rounds to the nearest whole frame, so 0.5 s is 30 steps and 1.1 s is 66, and a product just
// below a whole number does not lose its last frame.
void Frames(platform::Engine& e, double seconds) {
    for (long i = 0; i < std::lround(seconds * 60); ++i) e.Step(1.0 / 60);
}

TEST(AdQaSettings, ParsesTheDocumentedItemsAndRefusesOthers) {
    // The keys fail and area each come twice: a repeated key adds another flag and does not
    // replace the first. Flags that are not named, here failInit and areaCn, stay false.
    auto qa = services::ParseAdQaSettings("fill:0.5,fail:load,fail:show,delay:0.5,duration:3,area:eu,area:ca,seed:9");
    EXPECT_DOUBLE_EQ(qa.fill, 0.5);
    EXPECT_TRUE(qa.failLoad);
    EXPECT_TRUE(qa.failShow);
    EXPECT_FALSE(qa.failInit);
    EXPECT_DOUBLE_EQ(qa.loadDelay, 0.5);
    EXPECT_EQ(qa.showSeconds, 3);
    EXPECT_TRUE(qa.areaEu && qa.areaCa && !qa.areaCn);
    EXPECT_EQ(qa.seed, 9u);
    // Each string breaks a different rule: a share above 1, a value that is no number, an unknown
    // failure, an unknown key, a missing value, and text left over after a valid number.
    for (std::string bad : {"fill:2", "fill:x", "fail:everything", "speed:3", "delay:", "fill:0.5junk"})
        EXPECT_THROW(services::ParseAdQaSettings(bad), std::invalid_argument) << bad;
    EXPECT_DOUBLE_EQ(services::ParseAdQaSettings("").fill, 1.0);
}

TEST(DesktopAds, LoadsAfterTheDelayShowsWithACountdownRewardsAndLoadsTheNext) {
    QuietLog log;
    platform::Engine engine;
    auto overlay = std::make_shared<CountingOverlay>();
    // These two settings fix the timeline below: the ad is ready 1 s after the load and pays its
    // reward 3 s after it is shown.
    auto ads = std::make_shared<services::DesktopAds>(services::ParseAdQaSettings("delay:1,duration:3"), overlay);
    AdListener l;
    ads->SubscribeRewardedVideo(l.Events());
    services::AdLoadOptions auto_;
    auto_.autoLoad = true;
    ads->LoadRewardedVideo("U", auto_);
    Frames(engine, 0.5);
    EXPECT_FALSE(ads->RewardedVideoReady("U"));
    // Brings the total to 1.1 s, a little past the delay, so the check does not depend on which
    // exact frame finishes the load.
    Frames(engine, 0.6);
    EXPECT_TRUE(ads->RewardedVideoReady("U"));
    // Readiness is kept for each unit, so a load for "U" says nothing about another name.
    EXPECT_FALSE(ads->RewardedVideoReady("other unit"));
    ads->ShowRewardedVideo("U", "bonus");
    // Showing uses up the loaded ad at once; the unit is not ready again until another load
    // succeeds.
    EXPECT_FALSE(ads->RewardedVideoReady("U"));
    // Stops half a second short of the full 3 s: the impression is already reported, but no reward
    // may have come yet. The next 0.6 s crosses the end.
    Frames(engine, 2.5);
    EXPECT_EQ(l.events, (std::vector<std::string>{"loaded", "impression"}));
    Frames(engine, 0.6);
    EXPECT_EQ(l.events, (std::vector<std::string>{"loaded", "impression", "reward", "closed"}));
    // The countdown goes from 3 to 1 and then ends; there is no step for 0.
    EXPECT_EQ(overlay->seen, (std::vector<std::string>{"bonus 3", "3", "2", "1", "end"}));
    Frames(engine, 1.1);  // auto-load brings the next one
    EXPECT_EQ(l.events.back(), "loaded");
    EXPECT_TRUE(ads->RewardedVideoReady("U"));
}

TEST(DesktopAds, QaSwitchesMakeLoadsAndShowsFail) {
    QuietLog log;
    platform::Engine engine;
    // A fill of 0 makes each load fail. The null overlay shows that ads can run with no screen at
    // all.
    auto noFill =
        std::make_shared<services::DesktopAds>(services::ParseAdQaSettings("fill:0,delay:0.1,retry:1"), nullptr);
    AdListener a;
    noFill->SubscribeRewardedVideo(a.Events());
    services::AdLoadOptions auto_;
    auto_.autoLoad = true;
    noFill->LoadRewardedVideo("U", auto_);
    Frames(engine, 1.5);  // one failure, then the SDK's own retry fails again
    // The whole list is compared, so a third failure within the 1.5 s would break the test just as
    // a missing retry would.
    EXPECT_EQ(a.events, (std::vector<std::string>{"loadFailed no fill", "loadFailed no fill"}));

    // This switch affects only showing: the load still succeeds, and the show then gives its error
    // in place of an impression, reward or close.
    auto badShow = std::make_shared<services::DesktopAds>(services::ParseAdQaSettings("fail:show,delay:0"), nullptr);
    AdListener b;
    badShow->SubscribeRewardedVideo(b.Events());
    badShow->LoadRewardedVideo("U", {});
    Frames(engine, 0.1);
    badShow->ShowRewardedVideo("U", "s");
    Frames(engine, 0.1);
    EXPECT_EQ(b.events, (std::vector<std::string>{"loaded", "showFailed show failure (QA setting)"}));
}

TEST(DesktopAds, HalfFillWithASeedGivesBothOutcomes) {
    QuietLog log;
    platform::Engine engine;
    // The seed makes the random outcomes repeatable, so the counts below do not change from run to
    // run.
    auto ads = std::make_shared<services::DesktopAds>(services::ParseAdQaSettings("fill:0.5,delay:0,seed:1"), nullptr);
    AdListener l;
    ads->SubscribeRewardedVideo(l.Events());
    int loaded = 0, failed = 0;
    for (int i = 0; i < 40; ++i) {
        l.events.clear();
        // A new unit name each round keeps an ad loaded earlier from affecting this load. With the
        // list cleared first, a size of 1 means the load gave exactly one outcome.
        ads->LoadRewardedVideo("U" + std::to_string(i), {});
        Frames(engine, 0.05);
        ASSERT_EQ(l.events.size(), 1u);
        (l.events[0] == "loaded" ? loaded : failed)++;
    }
    // Half of 40 loads would be 20 each way. The low bound of 5 proves that both outcomes occur
    // without tying the test to one exact random sequence.
    EXPECT_GT(loaded, 5);
    EXPECT_GT(failed, 5);
}

TEST(NotificationSchedule, ReplacedByIdKeptInFireOrderAndReadAfterARestart) {
    QuietLog log;
    testsupport::TempDir tmp;
    std::string path = (tmp / "notifications.json").string();
    auto clock = std::make_shared<services::FixedClock>(ParseLocalDateTime("2026-12-23 21:00:00"));
    {
        // The inner scope destroys this service before the next one is made, so whatever the
        // second one knows must come from the file.
        services::DesktopNotifications n(path, clock);
        n.RegisterNotificationChannel(
            {"fossil_notice", "Default Channel", "Generic notifications", services::Importance::High});
        // Sent out of order on purpose, with id 20000 used twice. From 21:00, B would fire at
        // 02:00 and A at 22:00; B2 then takes B's place at 23:00, which leaves A followed by B2.
        n.SendNotification({"B", "later", clock->Now() + std::chrono::hours(5)}, "fossil_notice", 20000);
        n.SendNotification({"A", "sooner", clock->Now() + std::chrono::hours(1)}, "fossil_notice", 10000);
        n.SendNotification({"B2", "replaced", clock->Now() + std::chrono::hours(2)}, "fossil_notice", 20000);
    }
    services::DesktopNotifications again(path, clock);
    EXPECT_EQ(again.GetNotificationChannel("fossil_notice").name, "Default Channel");
    // Asking for a channel that was never registered gives an empty record instead of an error.
    EXPECT_EQ(again.GetNotificationChannel("other").id, "");
    auto s = services::ReadNotificationSchedule(path);
    ASSERT_EQ(s.notifications.size(), 2u);
    EXPECT_EQ(s.notifications[0].id, 10000);
    EXPECT_EQ(s.notifications[1].title, "B2");
    EXPECT_EQ(s.notifications[1].text, "replaced");
    auto j = platform::ParseJson(testsupport::ReadFile(path), path);
    // Fire times are stored as readable local date and time: 21:00 plus one hour.
    EXPECT_EQ(j["notifications"][0]["fireTime"], "2026-12-23 22:00:00");

    // Once their time has come they are delivered and leave the schedule.
    clock->Advance(std::chrono::hours(3));
    // The clock now stands at midnight, past both 22:00 and 23:00. After this send the file must
    // hold only C, due at 01:00.
    again.SendNotification({"C", "c", clock->Now() + std::chrono::hours(1)}, "fossil_notice", 30000);
    s = services::ReadNotificationSchedule(path);
    ASSERT_EQ(s.notifications.size(), 1u);
    EXPECT_EQ(s.notifications[0].id, 30000);
    EXPECT_TRUE(log.Has("notifications: delivered 10000 \"A\""));
}

TEST(NotificationSchedule, AnUnreadableFileIsSetAsideNotLost) {
    QuietLog log;
    testsupport::TempDir tmp;
    std::string path = (tmp / "notifications.json").string();
    // This is well-formed JSON with the wrong type for the id, so the failure comes from checking
    // the entries and not from parsing the text.
    testsupport::WriteFile(path, "{\"notifications\": [{\"id\": \"x\"}]}");
    EXPECT_THROW(services::ReadNotificationSchedule(path), std::runtime_error);
    auto clock = std::make_shared<services::FixedClock>(ParseLocalDateTime("2026-12-23 21:00:00"));
    // The same file that makes the plain reader throw must not stop the service: it moves the file
    // to a ".bad" name and goes on with an empty schedule.
    services::DesktopNotifications n(path, clock);
    n.SendNotification({"T", "t", clock->Now() + std::chrono::minutes(1)}, "fossil_notice", 1);
    // The old content is kept byte for byte, so nothing the user had is lost when the new schedule
    // is written.
    EXPECT_EQ(testsupport::ReadFile(path + ".bad"), "{\"notifications\": [{\"id\": \"x\"}]}");
    EXPECT_EQ(services::ReadNotificationSchedule(path).notifications.size(), 1u);
}

// Gives each test a service that is not yet signed in, over its own empty place on disk, with
// helpers that turn callback calls into plain ones by stepping a frame.
class SavedGamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        services::DesktopGameServicesOptions o;
        o.folder = (tmp / "saved-games").string();
        o.player = "ada";
        gs = std::make_shared<services::DesktopGameServices>(o);
    }
    void SignIn() {
        // The answer is ignored; the step after it lets the sign-in take effect before the test
        // goes on.
        gs->Authenticate([](services::SignInStatus) {});
        engine.Step(1.0 / 60);
    }
    // Returns the handle the callback delivers, or null when opening fails. The callback writes to
    // locals by reference, so the engine must step before this returns. Pass status to learn why
    // an open failed.
    services::SavedGameHandle Open(const std::string& name, services::SavedGameRequestStatus* status = nullptr) {
        services::SavedGameHandle got;
        gs->OpenWithAutomaticConflictResolution(name, services::DataSource::ReadNetworkOnly,
                                                services::ConflictResolutionStrategy::UseOriginal,
                                                [&](services::SavedGameRequestStatus s, services::SavedGameHandle h) {
                                                    if (status) *status = s;
                                                    got = h;
                                                });
        engine.Step(1.0 / 60);
        return got;
    }
    // Members are destroyed from last to first, so the fixture lets go of the service while the
    // engine, the folder and the log still exist.
    QuietLog log;
    testsupport::TempDir tmp;
    platform::Engine engine;
    std::shared_ptr<services::DesktopGameServices> gs;
};

TEST_F(SavedGamesTest, SavedGamesAreFilesWrittenWholeAndACommitClosesTheHandle) {
    EXPECT_EQ(gs->LocalUserName(), "");
    SignIn();
    EXPECT_EQ(gs->LocalUserName(), "ada");
    auto h = Open("fossildb");
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->IsOpen());
    // Opening a name that does not exist creates its file straight away, before anything is
    // committed.
    EXPECT_TRUE(fs::exists(tmp / "saved-games" / "fossildb"));
    services::SavedGameRequestStatus st{};
    gs->CommitUpdate(h, {}, services::Bytes{'h', 'i'},
                     [&](services::SavedGameRequestStatus s, services::SavedGameHandle) { st = s; });
    engine.Step(1.0 / 60);
    EXPECT_EQ(st, services::SavedGameRequestStatus::Success);
    EXPECT_EQ(testsupport::ReadFile(tmp / "saved-games" / "fossildb"), "hi");
    // A commit ends the use of its handle; to read or write again, the caller must open the game
    // anew.
    EXPECT_FALSE(h->IsOpen());
    std::optional<services::Bytes> read;
    // Reading through the closed handle still calls back, with an error status and no data, so a
    // caller waiting for an answer is not left hanging.
    gs->ReadBinaryData(h, [&](services::SavedGameRequestStatus s, std::optional<services::Bytes> b) {
        st = s;
        read = b;
    });
    engine.Step(1.0 / 60);
    EXPECT_EQ(st, services::SavedGameRequestStatus::BadInputError);
    EXPECT_FALSE(read);
    // A fresh handle for the same name sees the bytes that the earlier commit wrote.
    auto again = Open("fossildb");
    gs->ReadBinaryData(again, [&](services::SavedGameRequestStatus, std::optional<services::Bytes> b) { read = b; });
    engine.Step(1.0 / 60);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(read->begin(), read->end()), "hi");
    // Only the saved game itself is in the folder: no temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "saved-games"), fs::directory_iterator()), 1);
}

TEST_F(SavedGamesTest, NamesThatAreNoPlainFileNamesAreBadInput) {
    SignIn();
    // The names cover a parent path, a separator, a leading dot, a space and 101 characters, which
    // is over the length limit.
    for (const std::string& bad :
         std::vector<std::string>{"../escape", "a/b", ".hidden", "", std::string(101, 'a'), "sp ace"}) {
        services::SavedGameRequestStatus st{};
        EXPECT_EQ(Open(bad, &st), nullptr) << bad;
        EXPECT_EQ(st, services::SavedGameRequestStatus::BadInputError) << bad;
    }
    // From inside saved-games, "../escape" would land here, so this confirms that the refused open
    // wrote nothing outside its folder.
    EXPECT_FALSE(fs::exists(tmp / "escape"));
}

TEST_F(SavedGamesTest, NothingWorksBeforeSignInAndThePickerTakesTheFirst) {
    services::SavedGameRequestStatus st{};
    // The name is a valid one, so the refusal comes from the missing sign-in alone.
    EXPECT_EQ(Open("fossildb", &st), nullptr);
    EXPECT_EQ(st, services::SavedGameRequestStatus::AuthenticationError);
    SignIn();
    // Opening creates both files, in reverse order, so a list that starts with alpha shows that
    // the names are sorted.
    Open("zeta");
    Open("alpha");
    std::vector<std::string> names;
    gs->FetchAllSavedGames(services::DataSource::ReadNetworkOnly,
                           [&](services::SavedGameRequestStatus, std::vector<services::SavedGameHandle> list) {
                               for (auto& h : list) names.push_back(h->Filename());
                           });
    services::SavedGameHandle picked;
    // The fixture sets no picker in its options, so the service answers by itself with the first
    // name and logs the list it chose from.
    gs->ShowSelectSavedGameUI("Saved Game UI", 10, false, false,
                              [&](services::SelectUIStatus, services::SavedGameHandle h) { picked = h; });
    engine.Step(1.0 / 60);
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "zeta"}));
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->Filename(), "alpha");
    EXPECT_TRUE(log.Has("game services: Saved Game UI: alpha, zeta"));
}

TEST(DesktopUrlOpener, RunsTheOpenerWithTheAddressAsOneArgumentAndNoShell) {
    QuietLog log;
    testsupport::TempDir tmp;
    std::string record = (tmp / "args").string();
    std::string opener = (tmp / "xdg-open").string();
    testsupport::WriteFile(opener, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record + "'; done\n");
    ::chmod(opener.c_str(), 0755);
    services::DesktopUrlOpener open(opener);
    std::string tricky = "market://details?id=a;touch${IFS}" + (tmp / "pwned").string() + "&b=$(id)`id`";
    open.OpenUrl(tricky);
    // The opener writes its one argument and a line end; until then the file may be absent or part-written.
    auto written = [&] {
        std::error_code ec;
        const std::string text = fs::exists(record, ec) ? testsupport::ReadFile(record) : "";
        return !text.empty() && text.back() == '\n';
    };
    for (int i = 0; i < 2000 && !written(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(testsupport::ReadFile(record), tricky + "\n");
    EXPECT_FALSE(fs::exists(tmp / "pwned"));

    for (std::string bad : {"-x", "--help", "no scheme", "1http://x", "http://a b", "http://x\n"}) {
        EXPECT_FALSE(services::IsOpenableUrl(bad)) << bad;
    }
    EXPECT_TRUE(services::IsOpenableUrl("market://details?id=org.larkmoor.fossil"));
    services::DesktopUrlOpener missing((tmp / "none").string());
    missing.OpenUrl("https://example.org/");
    EXPECT_TRUE(log.Has("store: would open https://example.org/ (no " + (tmp / "none").string() + " found)"));
}

TEST(EventJournal, AppendsOneJsonLinePerEvent) {
    testsupport::TempDir tmp;
    auto clock = std::make_shared<services::FixedClock>(ParseLocalDateTime("2026-12-23 21:00:00"));
    // The folder "d" does not exist yet, so the journal has to create it before the first line can
    // be written.
    auto journal = std::make_shared<services::EventJournal>((tmp / "d" / "analytics.jsonl").string(), clock);
    services::DesktopAttribution attribution(journal);
    services::AttributionEvent e("rev001");
    e.SetRevenue(0.99, "USD");
    attribution.TrackEvent(e);
    // The byte 0xff can never occur in valid UTF-8, which JSON text requires. The line must still
    // be written in a form that parses; how the byte is replaced is not checked.
    journal->Append("analytics", "bad \xff text", platform::OrderedJson::object());
    std::ifstream in(tmp / "d" / "analytics.jsonl");
    std::vector<platform::OrderedJson> lines;
    // Parsing line by line fails if an event is spread over several lines or two share one.
    for (std::string l; std::getline(in, l);) lines.push_back(platform::ParseJson(l, "line"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["sdk"], "attribution");
    EXPECT_EQ(lines[0]["event"], "rev001");
    EXPECT_EQ(lines[0]["params"]["currency"], "USD");
    EXPECT_EQ(lines[0]["time"], "2026-12-23 21:00:00");
    EXPECT_EQ(lines[1]["sdk"], "analytics");
}

TEST(ServiceSettings, ReadFromServicesJsonWithClearErrors) {
    testsupport::TempDir tmp;
    std::string path = (tmp / "services.json").string();
    // Nothing has been written at this path yet: a missing file is no error and gives the default
    // settings.
    EXPECT_EQ(services::ReadServiceSettings(path).packageIdentifier, "org.larkmoor.fossil");
    testsupport::WriteFile(path, R"({"ads": {"appId": "0123456789ABCDEF0123456789ABCDEF",
        "rewardId": "FEDCBA9876543210FEDCBA9876543210", "qa": "fill:0.5"}, "packageIdentifier": "org.x"})");
    std::string qa;
    auto s = services::ReadServiceSettings(path, &qa);
    EXPECT_EQ(s.adAppId, "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(s.adRewardId, "FEDCBA9876543210FEDCBA9876543210");
    EXPECT_EQ(s.packageIdentifier, "org.x");
    EXPECT_EQ(qa, "fill:0.5");
    // These cover an id that is too short, values of the wrong type, a root that is no object, and
    // broken JSON.
    for (std::string bad :
         {R"({"ads": {"appId": "abc"}})", R"({"ads": []})", R"({"packageIdentifier": 3})", "[1]", "{"}) {
        testsupport::WriteFile(path, bad);
        try {
            services::ReadServiceSettings(path);
            ADD_FAILURE() << bad;
        } catch (const std::exception& e) {
            // The message must name the file, so the user knows which one to correct. That is why
            // the exception is caught here and not just expected.
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

// The variable is set and cleared on the test's own thread, before any service reads it.
TEST(Clock, LarkmoorNowFixesTheClock) {
    ::setenv("LARKMOOR_NOW", "2026-12-23 21:00:00", 1);  // NOLINT(concurrency-mt-unsafe)
    auto c = services::ClockFromEnvironment();
    EXPECT_EQ(services::FormatLocalDateTime(c->Now()), "2026-12-23 21:00:00");
    EXPECT_EQ(services::LocalSecondsOfDay(c->Now()), 21 * 3600);
    ::setenv("LARKMOOR_NOW", "@86400", 1);  // NOLINT(concurrency-mt-unsafe)
    // A value starting with @ is taken as Unix seconds, so it does not depend on the time zone;
    // 86400 is one day after the epoch.
    EXPECT_EQ(services::UnixSeconds(services::ClockFromEnvironment()->Now()), 86400);
    // A variable that is set but unreadable throws instead of falling back to the real time. Month
    // 13, missing seconds, a bare @ and trailing letters are all refused.
    for (std::string bad : {"tomorrow", "2026-13-01 00:00:00", "2026-12-23 21:00", "@", "@12x"}) {
        ::setenv("LARKMOOR_NOW", bad.c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
        EXPECT_THROW(services::ClockFromEnvironment(), std::invalid_argument) << bad;
    }
    ::unsetenv("LARKMOOR_NOW");  // NOLINT(concurrency-mt-unsafe)
}

}  // namespace
