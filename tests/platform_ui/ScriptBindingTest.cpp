// Scripts build a screen from a package, drive it through the stage and read its state back.
#include <gtest/gtest.h>

#include "BackEnds.h"
#include "UiFixture.h"
#include "platform/lua/LuaState.h"
#include "platform/ui/UiBinding.h"

using namespace platform::ui;

namespace {

// Items refer to each other by name: `src` and `defaultItem` in kMain use "Btn" and "Cell", and
// each item's content goes into a file named after it.
const char* kDescriptor =
    R"({"id": "sc01", "name": "Scripted", "items": [{"id": "a", "name": "Main"}, {"id": "b", "name": "Btn"}, {"id": "c", "name": "Cell"}]})";
// In "check" mode a click flips `selected`, which the first test logs as "changed true".
const char* kBtn =
    R"({"size": [100, 40], "extension": "button", "children": [{"type": "graph", "name": "bg", "size": [100, 40]},
  {"type": "text", "name": "title"}], "button": {"mode": "check"}})";
const char* kCell =
    R"({"size": [300, 30], "extension": "button", "children": [{"type": "graph", "name": "bg", "size": [300, 30]},
  {"type": "text", "name": "title", "fontSize": 14}]})";
// The clicks in the first test are aimed at these rectangles: the button covers y 0 to 40, the
// input 50 to 80 and the list 100 to 190. Moving a child means moving those coordinates too.
const char* kMain =
    R"({"size": [400, 400], "controllers": [{"name": "state", "pages": ["move", "draw", "add", "fossil"]}],
  "children": [
    {"type": "component", "name": "toggle", "src": "Btn", "position": [0, 0], "title": "Mark"},
    {"type": "input", "name": "id", "position": [0, 50], "size": [200, 30]},
    {"type": "list", "name": "levels", "position": [0, 100], "size": [300, 90], "defaultItem": "Cell", "virtual": true},
    {"type": "text", "name": "hint", "position": [0, 200], "text": "",
     "gears": [{"controller": "state", "property": "text", "pages": {"draw": "画格子"}, "default": ""}]}
  ]})";

class ScriptBinding : public uitest::UiTest {
protected:
    // The package is only written here; each script loads it with AddPackage, as the base SetUp
    // removes all packages.
    void SetUp() override {
        UiTest::SetUp();
        folder = uitest::WritePackage(dir, "Scripted", kDescriptor,
                                      {{"Main.json", kMain}, {"Btn.json", kBtn}, {"Cell.json", kCell}});
        BindUiTypes(lua);
    }
    // Sees globals only, so the scripts keep what is asked for later, such as view and list, out
    // of locals.
    std::string Eval(const std::string& expr) { return testsupport::EvalLua(lua, expr); }
    // Destroyed after TearDown has run, so the stage and its script callbacks are reset while this
    // state still exists.
    platform::lua::State lua;
    std::string folder;
};

TEST_F(ScriptBinding, ScriptsBuildClickTypeScrollAndSwitchPages) {
    lua.DoString("folder = [[" + folder + "]]", "setup");
    lua.DoString(R"(
        local UI = Host.UI
        local pkg = UI.UIPackage.AddPackage(folder)
        log = {}
        view = UI.UIPackage.CreateObject("Scripted", "Main")
        UI.UIRoot.inst:AddChild(view)
        toggle = view:GetChildAt(0)
        toggle:OnChanged(function(ev) log[#log + 1] = "changed " .. tostring(ev.sender.selected) end)
        list = view:GetChild("levels")
        list.itemRenderer = function(i, cell) cell.text = "关卡 " .. (i + 1) end
        list.numItems = 1000
        list:OnClickItem(function(ev) log[#log + 1] = "item " .. list:ChildIndexToItemIndex(list:GetChildIndex(ev.data)) end)
        ctrl = view:GetController("state")
        ctrl:OnChanged(function() log[#log + 1] = "page " .. ctrl.selectedPage end)
    )",
                 "build");
    EXPECT_EQ(Eval("pkg == nil and Host.UI.UIPackage.GetByName('Scripted').id"), "sc01");
    EXPECT_EQ(Eval("toggle.mode"), "check");
    EXPECT_EQ(Eval("toggle.title"), "Mark");
    EXPECT_EQ(Eval("list.numChildren"), "4");  // three rows in view, plus one
    EXPECT_EQ(Eval("list:GetChildAt(0).text"), "关卡 1");

    root().Click({50, 20});   // the toggle
    root().Click({100, 65});  // the input
    root().TypeText("1001");
    root().Wheel({100, 140}, -2);
    root().Click({100, 105});  // first cell in view after scrolling 80 pixels: item 2
    lua.DoString("ctrl.selectedIndex = 1", "page");
    EXPECT_EQ(Eval("table.concat(log, ', ')"), "changed true, item 2, page draw");
    EXPECT_EQ(Eval("view:GetChild('id').text"), "1001");
    // A prompt set by a script shows at once on an empty input.
    lua.DoString("input = view:GetChild('id') input.text = '' width = input.textWidth input.promptText = 'Type here'",
                 "prompt");
    EXPECT_EQ(Eval("width"), "0.0");
    if (platform::render::FontsUnavailable().empty()) {
        EXPECT_EQ(Eval("input.textWidth > 0"), "true");  // a build without fonts measures no text
    }
    EXPECT_EQ(Eval("view:GetChild('hint').text"), "画格子");
    EXPECT_EQ(Eval("list.scrollPane.posY"), "80.0");
    EXPECT_EQ(Eval("list.selectedIndex"), "2");
    EXPECT_EQ(Eval("Host.UI.UIRoot.inst.focus.parent.parent.name"),
              "levels");  // what was touched last: a cell's background
}

TEST_F(ScriptBinding, ScriptTweensAndTimersRunOnTheFrameClock) {
    lua.DoString("folder = [[" + folder + "]]", "setup");
    lua.DoString(R"(
        local UI, T = Host.UI, Host.Tween
        UI.UIPackage.AddPackage(folder)
        view = UI.UIPackage.CreateObject("Scripted", "Main")
        v = 0
        done = false
        T.Tweens.To(function() return v end, function(x) v = x end, 10, 1):SetEase(T.Ease.Linear):OnComplete(function() done = true end)
        view:TweenMove(100, 50, 1):SetEase("linear")
        ticks = 0
        timer = UI.Timers.Add(0.25, 0, function() ticks = ticks + 1 end)
        seq = T.Tweens.Sequence():AppendInterval(0.5):AppendCallback(function() half = true end)
    )",
                 "tweens");
    // Half a second in five steps: the linear tweens are halfway, v at 5 of 10 and the view at
    // (50, 25) of (100, 50), and the sequence's 0.5 interval has just run out.
    for (int i = 0; i < 5; ++i) platform::tween::Tweens::Update(0.1f, 0.1f);
    EXPECT_EQ(Eval("string.format('%.1f', v)"), "5.0");
    EXPECT_EQ(Eval("string.format('%.0f,%.0f', view.x, view.y)"), "50,25");
    EXPECT_EQ(Eval("half"), "true");
    // Now at 1.1 seconds, past the end of the one-second tweens. The timer has fired at 0.25, 0.5,
    // 0.75 and 1.0, with the next due at 1.25.
    for (int i = 0; i < 6; ++i) platform::tween::Tweens::Update(0.1f, 0.1f);
    EXPECT_EQ(Eval("done"), "true");
    EXPECT_EQ(Eval("ticks"), "4");
    lua.DoString("Host.UI.Timers.Remove(timer)", "stop");
    // Runs on to 1.7 seconds; a timer still alive would have fired at 1.25 and 1.5 and made it 6.
    for (int i = 0; i < 6; ++i) platform::tween::Tweens::Update(0.1f, 0.1f);
    EXPECT_EQ(Eval("ticks"), "4");
    // Errors name what went wrong.
    EXPECT_THROW(lua.DoString("view:AddEventListener('onNothing', function() end)", "bad"), std::exception);
    EXPECT_THROW(lua.DoString("view:TweenProperty('weight', 1, 1)", "bad"), std::exception);
}

}  // namespace
