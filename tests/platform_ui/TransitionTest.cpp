// Transitions of a package component played frame by frame: keys followed in time, eases, two
// properties at once, stop, reverse, repeats and delay, and the script's view of them.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/lua/LuaState.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UiBinding.h"

using namespace platform::ui;

namespace {

const char* kDescriptor = R"({"id": "tr01", "name": "Tr", "items": [{"id": "p", "name": "Panel"}]})";

// Every transition moves or fades the child "box" over one second.
std::string Panel() {
    std::string eases;
    for (const char* e : {"linear", "quadIn", "quadOut", "quadInOut", "cubicIn", "backOut"})
        eases += std::string(R"(, {"name": ")") + e + R"(", "items": [{"target": "box", "property": "alpha",
            "duration": 1, "from": 0, "to": 1, "ease": ")" +
                 e + R"("}]})";
    return R"({"size": [400, 300], "children": [{"type": "graph", "name": "box", "size": [20, 20]}],
  "transitions": [
    {"name": "slide", "items": [{"target": "box", "property": "position", "duration": 1, "from": [0, 0],
      "to": [100, 0], "ease": "linear"}]},
    {"name": "pop", "items": [
      {"target": "box", "property": "position", "duration": 1, "from": [0, 0], "to": [100, 50], "ease": "linear"},
      {"target": "box", "property": "alpha", "duration": 1, "from": 0, "to": 1, "ease": "quadIn"}]},
    {"name": "late", "items": [
      {"target": "box", "property": "alpha", "time": 0.5, "duration": 0.5, "from": 0.5, "to": 1, "ease": "linear"}]})" +
           eases + "]}";
}

class TransitionTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        folder = uitest::WritePackage(dir, "Tr", kDescriptor, {{"Panel.json", Panel()}});
        UIPackage::AddPackage(folder);
        panel = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("Tr", "Panel"));
        ASSERT_TRUE(panel);
        box = panel->GetChild("box");
        ASSERT_TRUE(box);
    }
    Transition& Get(const char* name) {
        Transition* t = panel->GetTransition(name);
        EXPECT_TRUE(t) << name;
        return *t;
    }
    // Frames of `seconds` through the owner, as the stage ticks it.
    void Frames(int n, float seconds) {
        for (int i = 0; i < n; ++i) panel->Tick(seconds);
    }
    std::string folder;
    std::shared_ptr<UIComponent> panel;
    UIObject* box = nullptr;
};

TEST_F(TransitionTest, PlayFollowsTheKeysAndCompletesOnce) {
    box->SetPosition(7, 7);
    Transition& slide = Get("slide");
    int done = 0;
    slide.Play([&] { ++done; });
    EXPECT_EQ(box->position(), glm::vec2(0, 0)) << "the first key applies at once";
    EXPECT_TRUE(slide.playing());
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(box->x(), 25);
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(box->x(), 75);
    EXPECT_EQ(done, 0);
    Frames(1, 0.3f);  // past the end: the last key, exactly
    EXPECT_EQ(box->position(), glm::vec2(100, 0));
    EXPECT_FALSE(slide.playing());
    EXPECT_EQ(done, 1);
    box->SetPosition(5, 5);
    Frames(3, 0.25f);  // ended: it moves nothing more
    EXPECT_EQ(box->position(), glm::vec2(5, 5));
    EXPECT_EQ(done, 1);
}

TEST_F(TransitionTest, AMoveAndAFadeRunTogetherEachWithItsEase) {
    Get("pop").Play();
    Frames(1, 0.5f);
    EXPECT_EQ(box->position(), glm::vec2(50, 25));
    EXPECT_FLOAT_EQ(box->alpha(), 0.25f);  // quadIn at half time
    Frames(1, 0.25f);
    EXPECT_EQ(box->position(), glm::vec2(75, 37.5f));
    EXPECT_FLOAT_EQ(box->alpha(), 0.5625f);
    Frames(1, 0.25f);
    EXPECT_EQ(box->position(), glm::vec2(100, 50));
    EXPECT_FLOAT_EQ(box->alpha(), 1);
}

TEST_F(TransitionTest, EasesShapeTheWayBetweenTheKeys) {
    struct Case {
        const char* ease;
        float atQuarter, atHalf;
    } cases[] = {
        {"linear", 0.25f, 0.5f},
        {"quadIn", 0.0625f, 0.25f},
        {"quadOut", 0.4375f, 0.75f},
        {"quadInOut", 0.125f, 0.5f},
        {"cubicIn", 0.015625f, 0.125f},
        {"backOut", 0.8174097f, 1.0876975f},  // overshoots the last key before it settles
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ease);
        Transition& t = Get(c.ease);
        t.Play();
        Frames(1, 0.25f);
        EXPECT_NEAR(box->alpha(), c.atQuarter, 1e-5);
        Frames(1, 0.25f);
        EXPECT_NEAR(box->alpha(), c.atHalf, 1e-5);
        Frames(1, 0.5f);
        EXPECT_FLOAT_EQ(box->alpha(), 1);
        EXPECT_FALSE(t.playing());
    }
}

TEST_F(TransitionTest, AKeyStartsAtItsTime) {
    box->SetAlpha(0.2f);
    Get("late").Play();
    Frames(2, 0.2f);
    EXPECT_FLOAT_EQ(box->alpha(), 0.2f) << "changed before its key's time";
    Frames(1, 0.35f);  // 0.75 s: half-way through the key
    EXPECT_FLOAT_EQ(box->alpha(), 0.75f);
}

TEST_F(TransitionTest, StopJumpsToTheEndUnlessToldToStayAndCallsBackOnlyWhenAsked) {
    Transition& pop = Get("pop");
    int done = 0;
    pop.Play([&] { ++done; });
    Frames(1, 0.3f);
    pop.Stop();
    EXPECT_FALSE(pop.playing());
    EXPECT_EQ(box->position(), glm::vec2(100, 50));
    EXPECT_FLOAT_EQ(box->alpha(), 1);
    EXPECT_EQ(done, 0);
    Frames(2, 0.5f);
    EXPECT_EQ(box->position(), glm::vec2(100, 50)) << "a stopped transition went on";

    pop.Play([&] { ++done; });
    Frames(1, 0.3f);
    pop.Stop(false);
    EXPECT_FLOAT_EQ(box->x(), 30);
    EXPECT_FLOAT_EQ(box->y(), 15);
    EXPECT_EQ(done, 0);

    pop.Play([&] { ++done; });
    Frames(1, 0.3f);
    pop.Stop(true, true);
    EXPECT_EQ(box->position(), glm::vec2(100, 50));
    EXPECT_EQ(done, 1);
}

TEST_F(TransitionTest, PlayReverseRunsFromTheLastKeyToTheFirst) {
    Transition& pop = Get("pop");
    int done = 0;
    pop.PlayReverse([&] { ++done; });
    EXPECT_EQ(box->position(), glm::vec2(100, 50));
    EXPECT_FLOAT_EQ(box->alpha(), 1);
    Frames(1, 0.25f);
    EXPECT_EQ(box->position(), glm::vec2(75, 37.5f));
    EXPECT_FLOAT_EQ(box->alpha(), 0.5625f);  // the ease runs backwards too
    Frames(1, 0.75f);
    EXPECT_EQ(box->position(), glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(box->alpha(), 0);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(pop.playing());
}

TEST_F(TransitionTest, TimesRepeatAfterTheDelayAndTheCallbackComesAtTheVeryEnd) {
    box->SetPosition(-1, -1);
    Transition& slide = Get("slide");
    int done = 0;
    slide.Play([&] { ++done; }, 2, 0.5f);
    Frames(1, 0.25f);
    EXPECT_EQ(box->position(), glm::vec2(-1, -1)) << "moved during its delay";
    Frames(1, 0.5f);  // 0.25 s into the first round
    EXPECT_FLOAT_EQ(box->x(), 25);
    Frames(1, 0.75f);  // the first round ends
    EXPECT_EQ(box->position(), glm::vec2(100, 0));
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(slide.playing());
    Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(box->x(), 50);
    Frames(1, 0.5f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(slide.playing());
}

TEST_F(TransitionTest, ScriptsPlayAndStopByName) {
    platform::lua::State lua;
    BindUiTypes(lua);
    UIRoot::Instance().AddChild(panel);
    lua.DoString(R"(
        panel = Host.UI.UIRoot.inst:GetChildAt(0)
        slide = panel:GetTransition("slide")
        slide:Play()
    )",
                 "play");
    Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(box->x(), 50);
    EXPECT_EQ(testsupport::EvalLua(lua, "slide.playing"), "true");
    lua.DoString("slide:Stop()", "stop");
    EXPECT_EQ(box->position(), glm::vec2(100, 0)) << "Stop() from a script left it where it was";
    EXPECT_EQ(testsupport::EvalLua(lua, "slide.playing"), "false");
}

}  // namespace
