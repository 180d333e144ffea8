// The phone's services in whole runs of the host: the demo's use of each, the files the desktop
// stand-ins leave, the notification listing, the pool's frames and the relaunch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BackEnds.h"
#include "TestSupport.h"
#include "platform/json/Json.h"
#include "platform/render/ImageFile.h"
#include "platform/services/desktop/DesktopNotifications.h"
#include "util/DataBaseManager.h"

using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

class ServicesRunTest : public ::testing::Test {
protected:
    void PackDemo() {
        auto pack = RunCommand(cli +
                               " pack --scripts " LARKMOOR_SOURCE_DIR
                               "/examples/demo/scripts --res " LARKMOOR_SOURCE_DIR "/examples/demo/res --out " +
                               (tmp / "pk").string());
        ASSERT_EQ(pack.status, 0) << pack.err;
    }
    void PackMain(const std::string& main) {
        WriteFile(tmp / "src/main.lua", main);
        auto pack = RunCommand(cli + " pack --scripts " + (tmp / "src").string() + " --out " + (tmp / "pk").string());
        ASSERT_EQ(pack.status, 0) << pack.err;
    }
    testsupport::ProcessResult Run(const std::string& env, const std::string& args) {
        return RunCommand(env + " " + cli + " run --headless --lang zh --packaged " + (tmp / "pk").string() +
                          " --data " + data() + " --app-data " LARKMOOR_SOURCE_DIR "/examples/demo/app-data " + args);
    }
    std::string data() const { return (tmp / "data").string(); }
    static bool Has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

    TempDir tmp;
    std::string cli = testsupport::CliPath();
    const std::string env =
        "LARKMOOR_NOW='2026-12-23 21:00:00' LARKMOOR_PLAYER=tester LARKMOOR_ADS=delay:0.2,duration:1";
};

// What the demo game does with the services at start, before any level is played (a level played to
// its end, with its ad, events, saves and reminder, is in DemoGameTest).
TEST_F(ServicesRunTest, TheDemoUsesEveryServiceAndLeavesItsFiles) {
    PackDemo();
    auto r = Run(env, "--frames 120");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line : {"services: signed in as tester", "services: ad says ADAvailability|True",
                             "services: cloud save read", "progress: a new player"})
        EXPECT_TRUE(Has(r.out, line)) << line << "\n" << r.out;

    auto list = RunCommand(cli + " notifications list --data " + data());
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out,
              "2026-12-24 20:00:00\t20000\tfossil_notice\t新的一天，新的化石\t今天也来挖一挖吧\n"
              "2026-12-25 20:00:00\t20001\tfossil_notice\t新的一天，新的化石\t今天也来挖一挖吧\n"
              "2026-12-26 20:00:00\t20002\tfossil_notice\t新的一天，新的化石\t今天也来挖一挖吧\n");

    // The local progress is the cipher's string under the player's key, which is never shown.
    std::string key = ReadFile(tmp / "data/demo-key");
    auto local = platform::ParseJson(DataBaseManager::DecryptString(ReadFile(tmp / "data/progress.sav"), key), "local");
    EXPECT_EQ(local["level"], 1);
    EXPECT_FALSE(Has(r.out + r.err, key));

    // A second run finds its progress, and the same notification ids replace the first run's.
    auto again = Run(env, "--frames 30");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(Has(again.out, "progress: restored, level 1 open, score 0")) << again.out;
    auto schedule = platform::ParseJson(ReadFile(tmp / "data/notifications.json"), "notifications.json");
    EXPECT_EQ(schedule["notifications"].size(), 3u);
}

// Whatever a schedule file holds, the listing is one line per notification with five fields: a tab,
// a line break or an escape sequence in a stored text is printed escaped.
TEST_F(ServicesRunTest, TheListingEscapesControlCharactersOfStoredTexts) {
    namespace services = platform::services;
    services::NotificationSchedule schedule;
    services::NotificationRecord n;
    n.id = 7;
    n.channel = "fossil\x07notice";
    n.title = "Fossils\tare\nforged\t1\x1b[2J\\";
    n.text = std::string("化石\r") + '\0' + "end";
    n.fireTime = services::ParseLocalDateTime("2026-12-24 20:00:00");
    schedule.notifications.push_back(n);
    services::WriteNotificationSchedule(data() + "/notifications.json", schedule);
    auto list = RunCommand(cli + " notifications list --data " + data());
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out,
              "2026-12-24 20:00:00\t7\tfossil\\x07notice\tFossils\\x09are\\x0aforged\\x091\\x1b[2J\\x5c\t"
              "化石\\x0d\\x00end\n");
}

TEST_F(ServicesRunTest, AdQaSwitchesAndBadSettingsAreHonoured) {
    PackDemo();
    auto r = Run("LARKMOOR_PLAYER=tester LARKMOOR_ADS=fail:load,delay:0.1,retry:0.5", "--frames 90");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Has(r.out, "AdRewarded|1"));
    EXPECT_TRUE(Has(r.err, "into ADCOMTradplus OnLoadFailed Failed---- "));

    auto bad = Run("LARKMOOR_ADS=fill:3", "--frames 5");
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(Has(bad.err, "ad QA setting 'fill:3'")) << bad.err;

    // A script that shows the ad as soon as one is ready.
    PackMain(R"(
local ads
function MainUpdate() if ads.isAdAvailability and not shown then shown = true ads:ShowRewardAd("s") end end
function GetContainer() return nil end
function Main()
    ads = HostEntry.gameObject:GetComponent("ADCOMTradplus")
    ads:AddEventListener(function(m) print(m) end)
end
)");
    WriteFile(tmp / "data/services.json", R"({"ads": {"appId": "0123456789ABCDEF0123456789ABCDEF",
        "rewardId": "FEDCBA9876543210FEDCBA9876543210", "qa": "fail:show,delay:0.1"}})");
    auto fromFile = Run("LARKMOOR_PLAYER=tester", "--frames 60");
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_TRUE(Has(fromFile.err, "ads: desktop stand-in, application 0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_TRUE(Has(fromFile.err, "into ADCOMTradplus OnShowFailed Failed---- ")) << fromFile.err;
}

// Scripts warm, spawn and release and count the frames in which clones arrive.
TEST_F(ServicesRunTest, ThePoolTicksAfterTheFrameHook) {
    PackMain(R"(
local pool = Host.Hearthwick.PoolManager.Instance
local t, got = nil, {}
local function note(tag) return function(c) got[#got + 1] = tag .. "@" .. Host.Time.frameCount end end
function MainUpdate()
    local f = Host.Time.frameCount
    if f == 1 then
        t = Host.GameObject("Template")
        pool:WarmPool(t, 2)
    elseif f == 4 then
        pool:SpawnObjectAsync(t, note("a")); pool:SpawnObjectAsync(t, note("b")); pool:SpawnObjectAsync(t, note("c"))
    elseif f == 12 then
        print(table.concat(got, " "))
        Host.Application.Quit()
    end
end
function GetContainer() return nil end
function Main() end
)");
    auto r = Run("", "--frames 50");
    ASSERT_EQ(r.status, 0) << r.err;
    // Clones on frames 1 and 2 (the pool ticks after the hook of the same frame), none on 4;
    // a and b complete at once, c waits for the clone made on frame 5.
    EXPECT_EQ(r.out, "a@4 b@4 c@5\n");
}

TEST_F(ServicesRunTest, RestartRunsTheProgramAgainWithTheSameArguments) {
    PackMain(R"(
function GetContainer() return nil end
function Main()
    local marker = Host.Application.persistentDataPath .. "/restarted"
    if Host.Utils.FileReadAllText(marker) == nil then
        print("first boot")
        Host.Utils.FileWriteAllText(marker, "yes")
        Host.GooglePlayGameServicePlugins.Instance:Restart()
    else
        print("second boot")
    end
end
)");
    auto r = Run("", "--frames 3");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "first boot\nsecond boot\n");
}

// Counts the pixels of a screenshot in a rectangle that pass a test.
template <class Pred>
int CountPixels(const platform::render::Image& img, int x0, int y0, int x1, int y1, Pred pred) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
            n += pred(p[0], p[1], p[2]);
        }
    return n;
}

TEST_F(ServicesRunTest, TheRewardedAdIsDrawnOverTheGameWhileItCountsDown) {
    PackMain(R"(
local ads, shown
function GetContainer() return nil end
function Main()
    Host.Camera.main.backgroundColor = Host.Color(0, 0.5, 0, 1)
    ads = HostEntry.gameObject:GetComponent("ADCOMTradplus")
    ads:AddEventListener(function(m)
        print(m .. " @" .. Host.Time.frameCount)
        if m == "ADAvailability|True" and not shown then
            shown = true
            ads:ShowRewardAd("bonus")
        end
    end)
end
)");
    const std::string during = (tmp / "during.png").string(), after = (tmp / "after.png").string();
    auto r = Run("LARKMOOR_ADS=delay:0.2,duration:2", "--size 270x480 --frames 220" +
                                                          testsupport::ScreenshotOption(80, during) +
                                                          testsupport::ScreenshotOption(215, after));
    ASSERT_EQ(r.status, 0) << r.err;
    // Shown before frame 40, rewarded two seconds (120 frames) later, so frame 80 is inside the ad
    // and frame 215 after it.
    int shownAt = -1, rewardAt = -1;
    std::sscanf(r.out.substr(r.out.find("ADAvailability|True @")).c_str(), "ADAvailability|True @%d", &shownAt);
    ASSERT_NE(r.out.find("AdRewarded|1 @"), std::string::npos) << r.out << r.err;
    std::sscanf(r.out.substr(r.out.find("AdRewarded|1 @")).c_str(), "AdRewarded|1 @%d", &rewardAt);
    EXPECT_GT(shownAt, 0);
    EXPECT_LT(shownAt, 40);
    EXPECT_GT(rewardAt, 80);
    EXPECT_LT(rewardAt, 215);

    LARKMOOR_NEEDS_PIXELS();
    auto green = [](int r, int g, int b) { return r < 30 && g > 100 && b < 30; };
    auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    auto inAd = platform::render::DecodePng(ReadFile(during), during);
    ASSERT_EQ(inAd.width, 270);
    EXPECT_EQ(CountPixels(inAd, 0, 0, 270, 480, green), 0) << "the game shows through the ad";
    EXPECT_GT(CountPixels(inAd, 75, 200, 195, 270, white), 40) << "no countdown in the middle";
    auto done = platform::render::DecodePng(ReadFile(after), after);
    EXPECT_EQ(CountPixels(done, 0, 0, 270, 480, green), 270 * 480) << "the overlay is still there";
}

TEST_F(ServicesRunTest, TheSavedGamePickerTakesAClickOrACancelFromAnInputScript) {
    for (auto name : {"alpha", "beta", "gamma"}) WriteFile(tmp / "data/saved-games" / name, "saved");
    PackMain(R"(
local games
function GetContainer() return nil end
function Main()
    games = Host.GooglePlayGameServicePlugins.Instance
    games:SignIn()
end
function MainUpdate()
    local f = Host.Time.frameCount
    if f == 10 or f == 30 then games:ShowSavedGameUI() end
end
)");
    // 540x960 shows the picker at half its design size: the second row's middle is at (270, 343),
    // Cancel's at (270, 737).
    WriteFile(tmp / "input.txt",
              "20 down 0 270 343\n21 up 0 270 343\n"
              "40 down 0 270 737\n41 up 0 270 737\n");
    const std::string shot = (tmp / "picker.png").string();
    auto r = Run("LARKMOOR_PLAYER=tester", "--size 540x960 --frames 50 --input-script " + (tmp / "input.txt").string() +
                                               testsupport::ScreenshotOption(15, shot));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto picked = r.err.find("game services: picked beta");
    const auto closed = r.err.find("game services: picker closed, nothing picked");
    ASSERT_NE(picked, std::string::npos) << r.err;
    ASSERT_NE(closed, std::string::npos) << r.err;
    EXPECT_LT(picked, closed);

    // Headless without an input script nobody can answer: the first saved game is taken.
    auto first = Run("LARKMOOR_PLAYER=tester", "--frames 15");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find("game services: picked alpha"), std::string::npos) << first.err;

    LARKMOOR_NEEDS_PIXELS();
    auto img = platform::render::DecodePng(ReadFile(shot), shot);
    auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    EXPECT_GT(CountPixels(img, 80, 320, 270, 370, white), 20) << "the second row's name is not drawn";
}

}  // namespace
