// Lights, animators, particle systems and the settings types from scripts: state set and read back,
// and what the engine's frames advance.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneComponents.h"
#include "platform/lua/EngineTypes.h"
#include "platform/lua/SceneComponentTypes.h"

namespace {

// Drives lights, animators, particle systems and settings through Lua chunks and reads the results
// back as strings. Each test gets its own engine and Lua state, with the bindings installed before
// its body runs. Chunks leave their objects in globals such as go, a and p, so later expressions
// can reach them. Time moves only when a test steps the engine, which makes the expected times and
// particle counts exact arithmetic.
class SceneComponentTypes : public ::testing::Test {
protected:
    void SetUp() override {
        platform::lua::BindEngineTypes(lua);
        platform::lua::BindSceneComponentTypes(lua);
    }
    std::string Eval(const std::string& e) { return testsupport::EvalLua(lua, e); }
    std::string Error(const std::string& code) { return testsupport::LuaError(lua, code); }
    // Declared before the Lua state, so it is constructed first and destroyed last, after the
    // state has released its script objects.
    platform::Engine engine;
    platform::lua::State lua;
};

TEST_F(SceneComponentTypes, LightsKeepWhatScriptsSetAndAreFoundAsComponents) {
    lua.DoString(
        "go = Host.GameObject('lamp') local l = Host.Light.AddTo(go) "
        "l.type = 1 l.intensity = 2.5 l.color = {1, 0.5, 0} l.range = 4",
        "light");
    EXPECT_EQ(Eval("go:GetComponent('Light').intensity"), "2.5");
    EXPECT_EQ(Eval("go:GetComponent('Light').type"), "1");
    // The script gave three components; the fourth reads back as an alpha of 1.
    EXPECT_EQ(Eval("table.concat(go:GetComponent('Light').color, ',')"), "1.0,0.5,0.0,1.0");
    EXPECT_NE(Error("Host.Light.AddTo(go).type = 7").find("0 (spot)"), std::string::npos);
    EXPECT_NE(Error("Host.Light.AddTo(go).color = {1}").find("a colour is"), std::string::npos);
}

// Wrap mode 1 plays a clip once and 2 loops it. Normalized time is the time played divided by the
// clip length: ten steps of 0.1 s into the 2 s clip give 0.50.
TEST_F(SceneComponentTypes, AnimatorsPlayStatesOnTheEngineClock) {
    lua.DoString(R"(
        go = Host.GameObject('digger') a = Host.Animator.AddTo(go)
        local dig = Host.AnimationClip('dig', 2.0) dig.wrapMode = 1
        local idle = Host.AnimationClip('idle', 0.5) idle.wrapMode = 2
        a:AddClip(dig) a:AddClip(idle)
        a:Play('dig') a:SetFloat('speed', 1.5) a:SetBool('busy', true) a:SetTrigger('hit')
    )",
                 "anim");
    for (int i = 0; i < 10; ++i) engine.Step(0.1);
    EXPECT_EQ(Eval("a.currentState .. ' ' .. string.format('%.2f', a.normalizedTime)"), "dig 0.50");
    // Four seconds in total would be 2.00 lengths of the clip, but a clip played once holds at
    // 1.00.
    for (int i = 0; i < 30; ++i) engine.Step(0.1);
    EXPECT_EQ(Eval("string.format('%.2f', a.normalizedTime)"), "1.00");  // played once: stops at the end
    lua.DoString("a:Play('idle') a.speed = 2", "idle");
    // Five steps of 0.1 s at speed 2 play 1 s of the 0.5 s clip, hence 2.00: a looping clip keeps
    // counting whole cycles instead of wrapping to 0.
    for (int i = 0; i < 5; ++i) engine.Step(0.1);
    EXPECT_EQ(Eval("string.format('%.2f', a.normalizedTime)"), "2.00");  // looping: the second cycle ends
    // Parameters outlast the change of state, a trigger stays set until it is reset, and an
    // integer that was never set reads as 0.
    EXPECT_EQ(Eval("a:GetFloat('speed') .. ' ' .. tostring(a:GetBool('busy')) .. ' ' .. a:GetInteger('none') .. ' ' .. "
                   "tostring(a:IsTriggerSet('hit'))"),
              "1.5 true 0 true");
    lua.DoString("a:ResetTrigger('hit')", "reset");
    EXPECT_EQ(Eval("tostring(a:IsTriggerSet('hit')) .. ' ' .. #a.clips"), "false 2");
    EXPECT_NE(Error("a:Play('run')").find("no state 'run'"), std::string::npos);
}

// At 20 particles a second, 0.4 s of steps emits 8. With a lifetime of 0.5 s the count then levels
// off at 20 * 0.5 = 10, as expired particles balance new ones.
TEST_F(SceneComponentTypes, ParticleSystemsEmitWhilePlayingAndParticlesExpire) {
    lua.DoString(R"(
        go = Host.GameObject('dust') p = Host.ParticleSystem.AddTo(go)
        p.emissionRate = 20 p.startLifetime = 0.5 p.duration = 1 p.loop = false
    )",
                 "ps");
    EXPECT_EQ(Eval("tostring(p.isPlaying)"), "true");  // plays on awake
    for (int i = 0; i < 4; ++i) engine.Step(0.1);
    EXPECT_EQ(Eval("p.particleCount"), "8");
    for (int i = 0; i < 4; ++i) engine.Step(0.1);
    EXPECT_EQ(Eval("p.particleCount"), "10");  // the first half-second's particles are gone
    for (int i = 0; i < 4; ++i) engine.Step(0.1);
    EXPECT_EQ(Eval("tostring(p.isStopped) .. ' ' .. string.format('%.1f', p.time)"), "true 1.0");  // one cycle, no loop
    // Emission ended at 1.0 s, so the last particles expire by 1.5 s; these steps reach 1.8 s.
    for (int i = 0; i < 6; ++i) engine.Step(0.1);
    EXPECT_EQ(Eval("p.particleCount"), "0");
    // Emit works on a stopped system too, but the cap of 3 cuts the 10 requested.
    lua.DoString("p.maxParticles = 3 p:Emit(10) p:Pause()", "emit");
    EXPECT_EQ(Eval("p.particleCount .. ' ' .. tostring(p.isPaused)"),
              "3 false");  // pausing a stopped system does nothing
    lua.DoString("p:Play() p:Pause()", "pause");
    engine.Step(0.1);
    EXPECT_EQ(Eval("tostring(p.isPaused) .. ' ' .. string.format('%.1f', p.time)"), "true 0.0");  // a new cycle, held
}

TEST_F(SceneComponentTypes, SettingsAndSystemInformation) {
    lua.DoString(
        "Host.QualitySettings.SetQualityLevel(0) Host.QualitySettings.antiAliasing = 4 "
        "Host.RenderSettings.fog = true Host.RenderSettings.fogColor = {0, 0, 1, 0.5}",
        "settings");
    // Quality levels count from 0 while the Lua list of names counts from 1, so level 0 is
    // names[1].
    EXPECT_EQ(Eval("Host.QualitySettings.GetQualityLevel() .. ' ' .. Host.QualitySettings.names[1] .. ' ' .. "
                   "Host.QualitySettings.antiAliasing"),
              "0 Low 4");
    EXPECT_EQ(Eval("tostring(Host.RenderSettings.fog) .. ' ' .. table.concat(Host.RenderSettings.fogColor, ',')"),
              "true 0.0,0.0,1.0,0.5");
    EXPECT_NE(Error("Host.QualitySettings.SetQualityLevel(3)").find("no quality level 3"), std::string::npos);
    EXPECT_NE(Error("Host.QualitySettings.antiAliasing = 3").find("0, 2, 4 or 8"), std::string::npos);
    EXPECT_EQ(Eval("Host.SystemInfo.processorCount >= 1 and Host.SystemInfo.systemMemorySize > 0"), "true");
    // The identifier has 16 characters and two reads agree.
    EXPECT_EQ(Eval("#Host.SystemInfo.deviceUniqueIdentifier .. ' ' .. tostring(Host.SystemInfo.deviceUniqueIdentifier "
                   "== Host.SystemInfo.deviceUniqueIdentifier)"),
              "16 true");
    EXPECT_NE(Eval("Host.SystemInfo.operatingSystem"), "");
    // These settings are statics shared by the whole process, not part of the fixture, so they are
    // set back here for tests that run later. A failed EXPECT does not end the test, so these
    // lines are still reached after one.
    platform::QualitySettings::level = 2;
    platform::QualitySettings::antiAliasing = 0;
    platform::RenderSettings::fog = false;
}

}  // namespace
