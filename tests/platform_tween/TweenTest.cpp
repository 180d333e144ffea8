// Tweens and sequences: easing curves, loops, pauses and the engine's clocks.
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Engine.h"

using namespace platform::tween;

namespace {

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override { Tweens::KillAll(); }
    void TearDown() override { Tweens::KillAll(); }
    // Only whole steps are made, so Run(0.4f) means four updates of 0.1. Repeated float additions
    // can leave t slightly below the target, and without the 1e-4 margin that would add an extra
    // step.
    static void Run(float seconds, float step = 0.1f) {
        for (float t = 0; t < seconds - 1e-4f; t += step) Tweens::Update(step, step);
    }
};

TEST(Ease, CurvesStartAtZeroEndAtOneAndHaveTheirShape) {
    // The loop relies on the enum counting up from 0 without gaps and on InOutBounce being its
    // last value; a curve added after it would not be tested.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        const Ease ease = static_cast<Ease>(e);
        EXPECT_NEAR(Evaluate(ease, 0), 0, 1e-4) << EaseName(ease);
        EXPECT_NEAR(Evaluate(ease, 1), 1, 1e-4) << EaseName(ease);
        EXPECT_EQ(EaseFromName(EaseName(ease)), ease);
    }
    // The expected values follow from the formulas: 0.5^2 = 0.25, 1 - 0.5^2 = 0.75 and 4 * 0.25^3
    // = 0.0625.
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InOutCubic, 0.25f), 0.0625f);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0);   // pulls back first
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1);  // overshoots
    EXPECT_EQ(EaseFromName("OutQuad"), Ease::OutQuad);
    EXPECT_EQ(EaseFromName("Quad.InOut"), Ease::InOutQuad);
    EXPECT_FALSE(EaseFromName("wobble"));
}

TEST_F(TweenTest, AFloatMovesOverItsDurationAfterItsDelay) {
    float x = 2;
    bool started = false, done = false;
    int updates = 0;
    auto t = Tweens::To([&] { return x; }, [&](float v) { x = v; }, 12.0f, 1.0f);
    t->SetEase(Ease::Linear)
        ->SetDelay(0.5f)
        ->OnStart([&] { started = true; })
        ->OnUpdate([&] { ++updates; })
        ->OnComplete([&] { done = true; });
    Run(0.4f);
    EXPECT_FALSE(started);
    EXPECT_FLOAT_EQ(x, 2);
    x = 4;  // the start value is read when the tween starts
    // One second has now passed, 0.5 of it delay, so the tween is half-way: 4 + 8 * 0.5 = 8. A
    // start value read at creation would give 7.
    Run(0.6f);
    EXPECT_TRUE(started);
    EXPECT_NEAR(x, 8, 1e-3);  // half-way from 4 to 12
    Run(0.3f);
    EXPECT_NEAR(x, 10.4f, 1e-3);
    // The total of 1.6 s goes past the end at 1.5 s, and the value must stop exactly at 12.
    Run(0.3f);
    EXPECT_FLOAT_EQ(x, 12);
    EXPECT_TRUE(done);
    EXPECT_FALSE(t->IsActive() && !t->IsComplete());
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
    EXPECT_GE(updates, 10);
}

TEST_F(TweenTest, YoyoLoopsRunEverySecondLoopBackwards) {
    float x = 0;
    int steps = 0;
    auto t = Tweens::To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 1.0f);
    t->SetEase(Ease::Linear)->SetLoops(3, LoopType::Yoyo)->OnStepComplete([&] { ++steps; });
    Run(1.5f);
    EXPECT_NEAR(x, 5, 1e-3);  // halfway back
    EXPECT_EQ(steps, 1);
    Run(1.0f);
    EXPECT_NEAR(x, 5, 1e-3);  // halfway out again
    // At 3.5 s all three loops are over. The third ran forwards, so the value rests at 10; an even
    // number of loops would end at 0.
    Run(1.0f);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(t->IsComplete());

    float y = 0;
    auto r = Tweens::To([&] { return y; }, [&](float v) { y = v; }, 4.0f, 1.0f);
    // A loop count of -1 repeats until the tween is killed. After 5.5 s it is half-way through a
    // loop, at 4 * 0.5 = 2.
    r->SetEase(Ease::Linear)->SetLoops(-1, LoopType::Restart);
    Run(5.5f);
    EXPECT_NEAR(y, 2, 1e-3);
    EXPECT_TRUE(r->IsPlaying());
    r->Kill();
    Run(0.2f);
    EXPECT_NEAR(y, 2, 1e-3);
}

TEST_F(TweenTest, VectorsAndColoursInterpolateEveryComponent) {
    glm::vec2 p{0, 0};
    Tweens::To([&] { return p; }, [&](glm::vec2 v) { p = v; }, glm::vec2(10, -20), 1.0f)->SetEase(Ease::Linear);
    glm::vec4 c{1, 0, 0, 1};
    Tweens::ToColor([&] { return c; }, [&](glm::vec4 v) { c = v; }, glm::vec4(0, 0, 1, 0), 2.0f)->SetEase(Ease::Linear);
    Run(1.0f);
    EXPECT_NEAR(p.x, 10, 1e-3);
    EXPECT_NEAR(p.y, -20, 1e-3);
    EXPECT_NEAR(c.r, 0.5f, 1e-3);
    EXPECT_NEAR(c.b, 0.5f, 1e-3);
    EXPECT_NEAR(c.a, 0.5f, 1e-3);
}

TEST_F(TweenTest, SequencesRunTweensAndCallbacksInOrder) {
    std::vector<std::string> log;
    float a = 0, b = 0;
    auto s = Tweens::NewSequence();
    auto ta = Tweens::To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f);
    ta->SetEase(Ease::Linear)->OnComplete([&] { log.push_back("a done"); });
    auto tb = Tweens::To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 0.5f);
    tb->SetEase(Ease::Linear)->OnComplete([&] { log.push_back("b done"); });
    s->AppendCallback([&] { log.push_back("start"); });
    s->Append(ta);
    s->AppendInterval(0.5f);
    s->AppendCallback([&] { log.push_back("after pause"); });
    s->Append(tb);
    s->OnComplete([&] { log.push_back("sequence done"); });
    // The tweens take 1.0 and 0.5 and the pause 0.5; callbacks add no time.
    EXPECT_FLOAT_EQ(s->Duration(), 2.0f);
    Run(0.5f);
    EXPECT_NEAR(a, 0.5f, 1e-3);
    EXPECT_FLOAT_EQ(b, 0);
    // At 1.7 s the second tween, which starts at 1.5, has run 0.2 of its 0.5 s, so b is 0.4.
    Run(1.2f);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_NEAR(b, 0.4f, 1e-3);
    Run(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "a done", "after pause", "b done", "sequence done"}));
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);  // the tweens in it were never run on their own
}

TEST_F(TweenTest, AJoinedTweenStartsWithTheLastAppendedOne) {
    float v[4] = {0, 0, 0, 0};
    auto tween = [&](int i, float seconds) {
        auto t = Tweens::To([&v, i] { return v[i]; }, [&v, i](float x) { v[i] = x; }, 1.0f, seconds);
        t->SetEase(Ease::Linear);
        return t;
    };
    auto s = Tweens::NewSequence();
    s->Append(tween(0, 1));   // 0 to 1
    s->Join(tween(1, 0.5f));  // 0 to 0.5, beside it
    s->Append(tween(2, 1));   // 1 to 2
    s->Join(tween(3, 2));     // 1 to 3, longer than what it joins
    EXPECT_FLOAT_EQ(s->Duration(), 3.0f);
    Run(0.2f);
    EXPECT_NEAR(v[0], 0.2f, 1e-3);
    EXPECT_NEAR(v[1], 0.4f, 1e-3);
    EXPECT_FLOAT_EQ(v[3], 0);
    Run(1.0f);  // 1.2 s
    EXPECT_FLOAT_EQ(v[1], 1);
    EXPECT_NEAR(v[2], 0.2f, 1e-3);
    EXPECT_NEAR(v[3], 0.1f, 1e-3);
    Run(2.0f);  // past the end, 3 s
    EXPECT_FLOAT_EQ(v[2], 1);
    EXPECT_FLOAT_EQ(v[3], 1);
    EXPECT_TRUE(s->IsComplete());
}

TEST_F(TweenTest, PauseKillAndCompleteStopWhereTheySay) {
    float x = 0;
    // Only the address of owner matters, as the tag by which the tween is found and killed.
    const int owner = 0;
    bool killed = false, done = false;
    auto t = Tweens::To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 1.0f);
    t->SetEase(Ease::Linear)->SetTarget(&owner)->OnKill([&] { killed = true; })->OnComplete([&] { done = true; });
    Run(0.3f);
    t->Pause();
    Run(0.5f);
    EXPECT_NEAR(x, 3, 1e-3);
    t->Play();
    Run(0.2f);
    EXPECT_NEAR(x, 5, 1e-3);
    EXPECT_TRUE(Tweens::IsTweening(&owner));
    // Passing true completes the tween before it is removed, so x jumps from 5 to 10 and both
    // callbacks run. The result is the number of tweens killed.
    EXPECT_EQ(Tweens::Kill(&owner, true), 1);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_TRUE(done && killed);
    EXPECT_FALSE(Tweens::IsTweening(&owner));
    // Restart brings a finished tween back.
    x = 0;
    t->Restart();
    Run(0.5f);
    EXPECT_NEAR(x, 5, 1e-3);
}

TEST_F(TweenTest, TheEngineClockDrivesThemInGameOrRealTime) {
    double now = 0;  // the engine's real clock: frames move it by their duration here
    platform::EngineOptions options;
    // With its real clock replaced, the engine sees real time pass only when step moves now, so
    // the test does not depend on the machine's speed.
    options.realClock = [&] { return now; };
    platform::Engine engine(options);
    auto step = [&](double dt) {
        now += dt;
        engine.Step(dt);
    };
    float game = 0, real = 0;
    Tweens::To([&] { return game; }, [&](float v) { game = v; }, 1.0f, 1.0f)->SetEase(Ease::Linear);
    Tweens::To([&] { return real; }, [&](float v) { real = v; }, 1.0f, 1.0f)->SetEase(Ease::Linear)->SetUpdate(true);
    engine.timeScale = 0.5f;
    // Six frames give at most 0.6 s of real time and 0.3 s of game time. The tolerances also
    // accept five counted frames, 0.5 and 0.25, in case the first one adds nothing.
    for (int i = 0; i < 6; ++i) step(0.1);
    EXPECT_NEAR(game, 0.25f, 0.06f);  // half speed
    EXPECT_NEAR(real, 0.5f, 0.11f);
    bool fired = false;
    Tweens::Delay(0.2f, [&] { fired = true; });
    engine.timeScale = 1;
    for (int i = 0; i < 4; ++i) step(0.1);
    EXPECT_TRUE(fired);
}

}  // namespace
