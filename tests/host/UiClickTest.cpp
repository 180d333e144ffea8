// A UI button click reaches the scripts' click hook after the click sound and before the button's own
// selection logic; the stage runs from the engine's frame.
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "audio/AudioManager.h"
#include "camera/CameraManager.h"
#include "platform/engine/InputScript.h"
#include "platform/engine/Physics.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGraph.h"
#include "platform/ui/UIRoot.h"

using namespace platform::ui;

class UiClickTest : public HostFixture {
protected:
    void TearDown() override {
        UIRoot::Reset();
        HostFixture::TearDown();
    }
};

TEST_F(UiClickTest, ButtonClicksCallMainClickBetweenTheSoundAndTheToggle) {
    Pack({{"main", kRecordingMain}});
    Boot();
    ASSERT_TRUE(Larkmoor::Main::bootError_.empty()) << Larkmoor::Main::bootError_;
    std::vector<std::string> order;
    UIButton::playSound = [&](const std::string& s, float) { order.push_back("sound " + s); };
    auto button = std::make_shared<UIButton>();
    button->mode = ButtonMode::Check;
    button->sound = "click";
    auto bg = std::make_shared<UIGraph>();
    bg->SetSize(100, 50);
    button->AddChild(bg);
    button->SetSize(100, 50);
    button->SetPosition(10, 10);
    UIRoot::Instance().AddChild(button);
    button->onChanged([&](EventContext&) { order.push_back("toggled after " + Eval("events[#events]")); });
    button->onClick([&](EventContext&) {
        order.push_back(std::string("listener, selected ") + (button->selected() ? "yes" : "no"));
    });
    // Through the engine's input: a press and a release over the button (window pixels, origin top left).
    using platform::InputEvent;
    using platform::InputEventType;
    engine->QueueInput(InputEvent{InputEventType::MouseDown, 0, {50, 30}, {}, {}, false});
    engine->Step(1.0 / 60);
    engine->QueueInput(InputEvent{InputEventType::MouseUp, 0, {50, 30}, {}, {}, false});
    engine->Step(1.0 / 60);
    const std::vector<std::string> expected = {"sound click", "toggled after click", "listener, selected yes"};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(button->selected());
}

TEST_F(UiClickTest, AButtonsOwnClickSoundGoesToTheAudioManager) {
    Pack({{"main", kRecordingMain}});
    Boot();
    ASSERT_TRUE(Larkmoor::Main::bootError_.empty()) << Larkmoor::Main::bootError_;
    auto audio = AudioManager::Instance();
    ASSERT_TRUE(audio);
    auto listener = audio->ListenerObject();
    ASSERT_TRUE(listener);
    EXPECT_FALSE(audio->GetAudioGroup(listener)) << "something played before the click";

    auto button = std::make_shared<UIButton>();
    button->sound = "click";
    auto bg = std::make_shared<UIGraph>();
    bg->SetSize(100, 50);
    button->AddChild(bg);
    button->SetSize(100, 50);
    UIRoot::Instance().AddChild(button);
    button->DispatchEvent(EventType::Click);
    // The sound is asked for like a script's PlaySound: the listener's group exists from that call on.
    // The scripts have not set the asset manager up, so the sound cannot load: the click still
    // reaches them.
    EXPECT_TRUE(audio->GetAudioGroup(listener));
    EXPECT_EQ(Eval("events[#events]"), "click");
}

// The stage takes each frame's input before the camera manager asks whether the touch is on it: a
// tap on the board just after a press on a button (the pointer still over the button) is the
// board's, and a press on the button is not the board's.
TEST_F(UiClickTest, TheCameraManagerSeesTheTouchOfTheFrameItHappens) {
    Pack({{"main", kRecordingMain}});
    Boot();
    ASSERT_TRUE(Larkmoor::Main::bootError_.empty()) << Larkmoor::Main::bootError_;
    auto* manager = CameraManager::instance;
    ASSERT_TRUE(manager);
    // A button over the top of the screen, and a tap zone in the middle (window pixel 540, 960).
    auto button = std::make_shared<UIButton>();
    auto bg = std::make_shared<UIGraph>();
    bg->SetSize(1080, 600);
    button->AddChild(bg);
    button->SetSize(1080, 600);
    UIRoot::Instance().AddChild(button);
    int buttonClicks = 0, boardClicks = 0;
    button->onClick([&](EventContext&) { ++buttonClicks; });
    auto zone = platform::GameObject::Create("zone");
    zone->layer = platform::LayerMask::NameToLayer("BaseItemCollider");
    zone->AddComponent<platform::BoxCollider>()->size = {1, 1, 0.2f};
    manager->AddClickComp(zone, "zone", [&] { ++boardClicks; });
    const auto script = platform::InputScript::Parse(
        "1 down 0 540 300\n3 up 0 540 300\n30 down 0 540 960\n32 up 0 540 960\n50 down 0 540 300\n52 up 0 540 300\n",
        "taps");
    for (long f = 1; f <= script.lastFrame() + 1; ++f) {
        for (auto& e : script.EventsAt(f)) engine->QueueInput(e);
        engine->Step(1.0 / 60);
    }
    EXPECT_EQ(buttonClicks, 2);
    EXPECT_EQ(boardClicks, 1);
}
