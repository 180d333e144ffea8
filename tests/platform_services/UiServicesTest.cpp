// The stand-ins' screens on the UI stage: the rewarded-ad overlay (drawn, modal, counting down,
// skippable) and the saved-game picker (rows, pick, cancel).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "QuietLog.h"
#include "TestSupport.h"
#include "platform_ui/PixelFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/fs/Files.h"
#include "platform/render/ImageFile.h"
#include "platform/services/desktop/DesktopAds.h"
#include "platform/services/desktop/DesktopGameServices.h"
#include "platform/services/desktop/UiAdOverlay.h"
#include "platform/services/desktop/UiSavedGamePicker.h"
#include "platform/tween/Tween.h"
#include "platform/ui/HostTexts.h"
#include "platform/ui/UIGraph.h"
#include "platform/ui/UIList.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"

namespace services = platform::services;
namespace ui = platform::ui;
using platform::render::Image;

namespace {

// A fresh stage of 270x480 (a quarter of the screens' design size) drawn by a headless display.
class UiServicesTest : public uitest::PixelTest {
protected:
    UiServicesTest() : PixelTest(kW, kH) {}
    void SetUp() override {
        PixelTest::SetUp();
        root().SetScreenSize(kW, kH);
    }
    void Frames(double seconds) {
        for (long i = 0; i < std::lround(seconds * 60); ++i) engine.Step(1.0 / 60);
    }
    // The stage over a mid-green screen.
    Image Shot() {
        auto& r = display->renderer();
        r.SetTarget(nullptr);
        r.Clear({0.0f, 0.5f, 0.0f, 1.0f});
        root().Draw(r);
        const auto size = r.OutputSize();
        return r.ReadPixels({0, 0, size.x, size.y});
    }
    static std::array<int, 3> At(const Image& img, int x, int y) {
        const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Near-white pixels inside a rectangle: drawn white text.
    static int WhitePixels(const Image& img, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                auto p = At(img, x, y);
                n += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        return n;
    }
    static constexpr int kW = 270, kH = 480;
    QuietLog log;
    platform::Engine engine;
};

// Reward and close keep the scene name, so a test can tell which show they belong to. Failures
// have no handler here and would leave no entry.
struct AdListener {
    std::vector<std::string> events;
    services::RewardedVideoEvents Events() {
        services::RewardedVideoEvents e;
        e.loaded = [this](const std::string&, const services::InfoMap&) { events.push_back("loaded"); };
        e.impression = [this](const std::string&, const services::InfoMap&) { events.push_back("impression"); };
        e.reward = [this](const std::string&, const services::InfoMap& i) {
            events.push_back("reward " + i.at("sceneId"));
        };
        e.closed = [this](const std::string&, const services::InfoMap& i) {
            events.push_back("closed " + i.at("sceneId"));
        };
        return e;
    }
};

TEST_F(UiServicesTest, TheAdOverlayCoversTheStageCountsDownAndLeavesWithTheReward) {
    auto overlay = std::make_shared<services::UiAdOverlay>();
    auto ads = std::make_shared<services::DesktopAds>(services::ParseAdQaSettings("delay:0,duration:3"), overlay);
    AdListener l;
    ads->SubscribeRewardedVideo(l.Events());
    ads->LoadRewardedVideo("U", {});
    Frames(0.1);
    const Image before = Shot();
    EXPECT_EQ(At(before, 5, 5), (std::array<int, 3>{0, 128, 0}));
    ads->ShowRewardedVideo("U", "bonus");
    ASSERT_NE(overlay->screen(), nullptr);
    EXPECT_EQ(overlay->screen()->GetChild("countdown")->text(), "3");
    EXPECT_EQ(overlay->screen()->GetChild("title")->text(), "激励广告：bonus");  // the game's language

    // The dark layer hides the whole screen; the countdown is white text in the middle.
    const Image three = Shot();
    for (auto [x, y] : {std::pair{2, 2}, {kW - 3, kH - 3}, {2, kH - 3}, {kW / 2, 40}}) {
        auto p = At(three, x, y);
        EXPECT_LT(p[1], 40) << x << "," << y << " still shows the green screen";
    }
    const int mx0 = kW / 2 - 60, mx1 = kW / 2 + 60, my0 = kH / 2 - 40, my1 = kH / 2 + 30;
    EXPECT_GT(WhitePixels(three, mx0, my0, mx1, my1), 40);
    EXPECT_EQ(WhitePixels(three, 0, 0, 30, 30), 0);
    Frames(1.05);
    EXPECT_EQ(overlay->screen()->GetChild("countdown")->text(), "2");
    const Image two = Shot();
    int changed = 0;
    for (int y = my0; y < my1; ++y)
        for (int x = mx0; x < mx1; ++x) changed += At(two, x, y) != At(three, x, y);
    EXPECT_GT(changed, 20) << "the digit on screen did not change from 3 to 2";
    platform::render::SavePng(three, (dir / "ad-3.png").string());
    EXPECT_EQ(l.events, (std::vector<std::string>{"loaded", "impression"}));

    Frames(2.1);
    EXPECT_EQ(l.events, (std::vector<std::string>{"loaded", "impression", "reward bonus", "closed bonus"}));
    EXPECT_EQ(overlay->screen(), nullptr);
    const Image after = Shot();
    EXPECT_EQ(At(after, 5, 5), (std::array<int, 3>{0, 128, 0}));
    EXPECT_EQ(WhitePixels(after, mx0, my0, mx1, my1), 0);
    EXPECT_TRUE(log.Has("ads: 1 s left"));
}

TEST_F(UiServicesTest, TheScreensSpeakTheApplicationsLanguage) {
    struct Restore {
        ~Restore() { platform::Application::SetLanguage("zh"); }
    } restore;
    auto overlay = std::make_shared<services::UiAdOverlay>();
    std::map<std::string, Image> shots;
    ui::Rect skipBox;
    for (const char* language : {"zh", "en"}) {
        SCOPED_TRACE(language);
        const bool zh = std::string(language) == "zh";
        platform::Application::SetLanguage(language);
        overlay->Begin("U", "extra_digs", 5);
        ASSERT_NE(overlay->screen(), nullptr);
        auto* skip = overlay->screen()->GetChild("skip");
        EXPECT_EQ(skip->text(), zh ? "跳过" : "Skip");
        EXPECT_EQ(overlay->screen()->GetChild("title")->text(),
                  zh ? "激励广告：extra_digs" : "Rewarded ad: extra_digs");
        EXPECT_EQ(overlay->screen()->GetChild("hint")->text(), ui::HostText("ad.hint", language));
        skipBox = skip->GlobalBounds();
        shots[language] = Shot();
        overlay->End();
    }
    // What the button shows on screen changed with it.
    int differ = 0;
    for (int y = static_cast<int>(skipBox.y); y < static_cast<int>(skipBox.yMax()); ++y)
        for (int x = static_cast<int>(skipBox.x); x < static_cast<int>(skipBox.xMax()); ++x)
            differ += At(shots["zh"], x, y) != At(shots["en"], x, y);
    EXPECT_GT(differ, 20);
    EXPECT_THROW(platform::Application::SetLanguage("fr"), std::invalid_argument);
}

TEST_F(UiServicesTest, AShownScreenKeepsCoveringTheStageThroughAResize) {
    auto overlay = std::make_shared<services::UiAdOverlay>();
    overlay->Begin("U", "bonus", 5);
    root().SetScreenSize(kH, kW);  // turned landscape
    const ui::Rect b = overlay->screen()->GlobalBounds();
    EXPECT_NEAR(b.width, kH, 0.5);
    EXPECT_NEAR(b.height, kW, 0.5);
    overlay->End();
    EXPECT_FALSE(root().HasEventListener(ui::EventType::SizeChanged)) << "the screen's listener stayed behind";
}

TEST(HostTexts, EveryLanguageHasEveryTextAndMissingOnesFallBack) {
    std::set<std::string_view> zh, en;
    for (auto& [k, t] : ui::HostTextTable("zh")) {
        zh.insert(k);
        EXPECT_FALSE(t.empty()) << k;
    }
    for (auto& [k, t] : ui::HostTextTable("en")) {
        en.insert(k);
        EXPECT_FALSE(t.empty()) << k;
    }
    EXPECT_EQ(zh, en);
    EXPECT_EQ(zh.size(), ui::HostTextTable("zh").size()) << "a key is listed twice";
    EXPECT_EQ(ui::HostText("picker.cancel", "zh"), "取消");
    EXPECT_EQ(ui::HostText("picker.cancel", "de"), "Cancel");
    EXPECT_EQ(ui::HostText("no.such.text", "zh"), "no.such.text");
}

TEST_F(UiServicesTest, TheAdOverlayIsModalAndItsSkipClosesWithoutAReward) {
    // A game button under the overlay, and a window opened while the ad plays: neither gets a touch.
    auto game = std::make_shared<ui::UIGraph>();
    // The button fills the whole stage, so a touch that gets through the overlay anywhere would
    // raise gameClicks.
    game->DrawRect(kW, kH, 0, {0, 0, 0, 0}, {0.2f, 0.2f, 0.2f, 1});
    game->SetSize(kW, kH);
    int gameClicks = 0;
    game->onClick([&](ui::EventContext&) { ++gameClicks; });
    root().AddChild(game);

    auto overlay = std::make_shared<services::UiAdOverlay>();
    auto ads = std::make_shared<services::DesktopAds>(services::ParseAdQaSettings("delay:0,duration:5"), overlay);
    AdListener l;
    ads->SubscribeRewardedVideo(l.Events());
    services::AdLoadOptions autoLoad;
    // Needed for the later steps, which expect another ad to load by itself after the skip.
    autoLoad.autoLoad = true;
    ads->LoadRewardedVideo("U", autoLoad);
    Frames(0.1);
    ads->ShowRewardedVideo("U", "bonus");
    Frames(0.1);
    auto later = std::make_shared<ui::UIGraph>();
    later->DrawRect(kW, 40, 0, {0, 0, 0, 0}, {1, 0, 0, 1});
    later->SetSize(kW, 40);
    // Added after the overlay, so for the moment it lies above it.
    root().AddChild(later);
    Frames(1.0);  // the next countdown step puts the overlay back on top
    root().Click({kW / 2.0f, kH / 2.0f});
    // This point is inside the red bar and above the game button, so it tests both of them at
    // once.
    root().Click({kW / 2.0f, 20});
    EXPECT_EQ(gameClicks, 0);
    // The uncovered bar would have a red value near 255; below 60 means that the dark layer is
    // over it again.
    EXPECT_EQ(At(Shot(), kW / 2, 5)[0] < 60, true) << "the later red bar is drawn over the ad";

    ui::UIObject* skip = overlay->screen()->GetChild("skip");
    ASSERT_NE(skip, nullptr);
    const auto at = CenterOf(skip);
    EXPECT_GT(at.x, kW / 2.0f);  // top right
    EXPECT_LT(at.y, kH / 4.0f);
    root().Click(at);
    // The skip takes effect inside the click itself; no frame is needed to remove the screen.
    EXPECT_EQ(overlay->screen(), nullptr);
    EXPECT_TRUE(log.Has("ads: rewarded ad skipped, no reward"));
    // The skipped ad's countdown never finishes into a reward; auto-load brings the next ad.
    Frames(6);
    EXPECT_EQ(l.events, (std::vector<std::string>{"loaded", "impression", "closed bonus", "loaded"}));
    EXPECT_TRUE(ads->RewardedVideoReady("U"));
    // The same point was blocked during the ad. That it now counts shows the overlay stopped the
    // earlier touch, not the position.
    root().Click({kW / 2.0f, kH / 2.0f});
    EXPECT_EQ(gameClicks, 1);

    // The next ad plays in full with its reward (and auto-load brings the one after).
    ads->ShowRewardedVideo("U", "again");
    // 5 s for the ad and a little more for the next load, which has no delay.
    Frames(5.2);
    // Earlier events are still in the list, so only the last three are compared.
    const std::vector<std::string> tail(l.events.end() - 3, l.events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"reward again", "closed again", "loaded"}));
    const size_t count = l.events.size();
    ads->SkipRewardedVideo();  // nothing plays: nothing happens
    Frames(0.1);
    EXPECT_EQ(l.events.size(), count);
}

// Saved games on disk, signed in, and the picker on the stage.
class PickerTest : public UiServicesTest {
protected:
    void SetUp() override {
        // The base must run first, as it clears the stage and opens the display that the picker is
        // drawn on.
        UiServicesTest::SetUp();
        for (auto name : {"alpha", "beta", "gamma"}) platform::fs::WriteAtomic((dir / "sg" / name).string(), "x", true);
        services::DesktopGameServicesOptions o;
        o.folder = (dir / "sg").string();
        o.player = "tester";
        // The picker is created with the fixture, so it already exists here and the tests can look
        // at the same object the service uses.
        o.picker = picker;
        games = std::make_shared<services::DesktopGameServices>(o);
        // No callback is given; the frames after it let the sign-in finish before a test opens the
        // picker.
        games->Authenticate(nullptr);
        Frames(0.05);
    }
    // Opens the picker; `outcome` becomes "<status> <name or ->" when it answers.
    void Open(unsigned max) {
        // Cleared first, so an empty text afterwards means that the picker has not answered yet.
        outcome.clear();
        games->ShowSelectSavedGameUI("Saved Game UI", max, false, false,
                                     [this](services::SelectUIStatus s, services::SavedGameHandle h) {
                                         // The word "open" is added only for an open handle, so
                                         // comparing with "1 beta" also proves that the pick was
                                         // left closed.
                                         outcome = std::to_string(static_cast<int>(s)) + " " +
                                                   (h ? h->Filename() + (h->IsOpen() ? " open" : "") : "-");
                                     });
        Frames(0.05);
    }
    // Null when no picker is on the stage, so tests check it before they use a row.
    ui::UIList* List() { return picker->screen() ? picker->screen()->GetChildAs<ui::UIList>("list") : nullptr; }

    std::shared_ptr<services::UiSavedGamePicker> picker = std::make_shared<services::UiSavedGamePicker>();
    std::shared_ptr<services::DesktopGameServices> games;
    std::string outcome;
};

TEST_F(PickerTest, RowsShowTheSavedGamesAndAClickPicksOne) {
    Open(10);
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(outcome, "");  // waits for the player
    EXPECT_EQ(picker->screen()->GetChild("title")->text(), "Saved Game UI");
    EXPECT_FALSE(picker->screen()->GetChild("empty")->visible());
    ASSERT_EQ(List()->numItems(), 3);
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        auto* row = dynamic_cast<ui::UIComponent*>(List()->GetChildAt(i));
        ASSERT_NE(row, nullptr);
        names.push_back(row->text());
        // Only the length is compared, because the time shown is different in each run.
        EXPECT_EQ(row->GetChild("time")->text().size(), 16u) << row->GetChild("time")->text();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "beta", "gamma"}));
    const Image img = Shot();
    platform::render::SavePng(img, (dir / "picker.png").string());
    // The rows' titles are drawn: white text inside the second row.
    auto b = List()->GetChildAt(1)->GlobalBounds();
    // Counts in the left half of the row, so more than 10 white pixels there show that text was
    // drawn and not only set.
    EXPECT_GT(WhitePixels(img, static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(b.x + b.width / 2),
                          static_cast<int>(b.y + b.height)),
              10);

    root().Click(CenterOf(List()->GetChildAt(1)));
    // The answer arrives during the click, with no frame in between.
    EXPECT_EQ(outcome, "1 beta");  // SavedGameSelected; the picked game is not opened by the picker
    EXPECT_EQ(picker->screen(), nullptr);
    EXPECT_TRUE(log.Has("game services: picked beta"));
}

TEST_F(PickerTest, CancelReportsTheClosedPickerAndALimitCutsTheList) {
    struct Case {
        unsigned max;
        bool removeAll;
        int rows;
        bool emptyShown;
    };
    // The order matters, since the second case deletes the folder. With three games on disk, a
    // limit of 2 gives two rows; with the folder gone, the picker still opens, with no rows and
    // its "empty" note shown.
    for (const Case c : {Case{2, false, 2, false}, Case{10, true, 0, true}}) {
        if (c.removeAll) std::filesystem::remove_all(dir / "sg");
        Open(c.max);
        ASSERT_NE(List(), nullptr) << c.max;
        EXPECT_EQ(List()->numItems(), c.rows);
        EXPECT_EQ(picker->screen()->GetChild("empty")->visible(), c.emptyShown);
        // The backdrop takes a touch outside the panel: nothing is picked or closed.
        root().Click({3, 3});
        EXPECT_EQ(outcome, "");
        root().Click(CenterOf(picker->screen()->GetChild("cancel")));
        EXPECT_EQ(outcome, "2 -");  // UserClosedUI, no saved game
        EXPECT_EQ(picker->screen(), nullptr);
    }
    EXPECT_TRUE(log.Has("game services: picker closed, nothing picked"));
}

TEST_F(PickerTest, ASecondPickerClosesTheFirstAndSignedOutShowsNone) {
    std::vector<std::string> answers;
    // Both pickers are requested before a frame is stepped. The second closes the first, which
    // still gets its answer "2 -", while the second waits for a choice.
    for (int i = 0; i < 2; ++i)
        games->ShowSelectSavedGameUI(
            "Saved Game UI", 10, false, false, [&answers](services::SelectUIStatus s, services::SavedGameHandle h) {
                answers.push_back(std::to_string(static_cast<int>(s)) + " " + (h ? h->Filename() : "-"));
            });
    Frames(0.05);
    EXPECT_EQ(answers, (std::vector<std::string>{"2 -"}));
    ASSERT_NE(List(), nullptr);
    // Rows count from 0, so index 2 is gamma. The first request gets no further answer.
    root().Click(CenterOf(List()->GetChildAt(2)));
    EXPECT_EQ(answers, (std::vector<std::string>{"2 -", "1 gamma"}));

    services::DesktopGameServicesOptions o;
    o.folder = (dir / "sg").string();
    o.picker = picker;
    // Uses the same folder and picker but never signs in, so the only difference from the service
    // above that matters here is the missing sign-in.
    auto signedOut = std::make_shared<services::DesktopGameServices>(o);
    signedOut->ShowSelectSavedGameUI("Saved Game UI", 10, false, false,
                                     [&answers](services::SelectUIStatus s, services::SavedGameHandle) {
                                         answers.push_back(std::to_string(static_cast<int>(s)));
                                     });
    Frames(0.05);
    EXPECT_EQ(answers.back(), "-3");  // AuthenticationError
    // The refusal comes before the picker is used, so nothing appears on the stage.
    EXPECT_EQ(picker->screen(), nullptr);
}

}  // namespace
