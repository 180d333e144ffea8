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
    button->onClick([&](EventContext&) { order.push_back(std::string("listener, selected ") + (button->selected() ? "yes" : "no")); });
    // Through the engine's input: a press and a release over the button (screen y is bottom-up).
    struct Injector : platform::EngineBackend {
        std::vector<platform::Input> frames;
        void PollInput(platform::Input& in, bool&) override {
            if (frames.empty()) return;
            in = frames.front();
            frames.erase(frames.begin());
        }
    };
    auto injector = std::make_unique<Injector>();
    platform::Input press;
    press.mousePosition = {50, static_cast<float>(engine->screenHeight) - 30};
    press.mouseDown = press.mouseHeld = true;
    platform::Input release = press;
    release.mouseDown = release.mouseHeld = false;
    release.mouseUp = true;
    injector->frames = {press, release};
    engine->SetBackend(std::move(injector));
    engine->Step(1.0 / 60);
    engine->Step(1.0 / 60);
    const std::vector<std::string> expected = {"sound click", "toggled after click", "listener, selected yes"};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(button->selected());
}
