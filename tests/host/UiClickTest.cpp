// A UI button click reaches the scripts' click hook after the click sound and before the button's own
// selection logic; the stage runs from the engine's frame.
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGraph.h"
#include "platform/ui/UIRoot.h"

using namespace platform::ui;

class UiClickTest : public HostFixture {
protected:
    void TearDown() override {
        UIRoot::Reset();
        UIButton::playSound = nullptr;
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
