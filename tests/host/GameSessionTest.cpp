// The game session on one engine: a restart ends everything of the old scripts and boots the new ones;
// the error screen shows a failed boot (copy, quit) and runtime errors (count, hide until a new one).
#include <gtest/gtest.h>

#include <algorithm>

#include "HostFixture.h"
#include "host/GameSession.h"
#include "host/ScriptErrors.h"
#include "platform/engine/DisplayBackend.h"
#include "platform/render/null/NullDisplay.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"

namespace ui = platform::ui;
using platform::InputEvent;
using platform::InputEventType;

namespace {

class GameSessionTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        platform::Application::SetLanguage("en");
        platform::EngineOptions options;
        options.realClock = [this] { return realNow; };
        engine = std::make_unique<platform::Engine>(options);
        auto display = std::make_unique<platform::render::NullDisplay>(720, 1280);
        display_ = display.get();
        engine->SetBackend(std::make_unique<platform::DisplayBackend>(std::move(display)));
        engine->screenWidth = 720, engine->screenHeight = 1280;
    }
    void TearDown() override {
        session.reset();
        engine.reset();
        ui::UIRoot::Reset();
        platform::tween::Tweens::KillAll();
        HostFixture::TearDown();
    }
    void Start() { session = std::make_unique<Larkmoor::GameSession>(*engine, nullptr); }
    // One frame as the run loop gives it: the session's turn, then the frame.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            session->BeforeFrame();
            Advance(1.0 / 60);
        }
    }
    void Restart(const std::map<std::string, std::string>& modules) {
        session->Restart([&] { Pack(modules); });
        Frame();
    }
    void Key(const char* name, bool down = true) {
        engine->QueueInput(InputEvent{down ? InputEventType::KeyDown : InputEventType::KeyUp, 0, {}, {}, name, false});
    }
    static std::string TextOf(ui::UIComponent* c, const std::string& child) {
        ui::UIObject* o = c ? c->GetChild(child) : nullptr;
        return o ? o->text() : "(none)";
    }
    std::vector<std::string> RootNames() {
        std::vector<std::string> names;
        for (auto& r : engine->roots()) names.push_back(r->name);
        std::sort(names.begin(), names.end());
        return names;
    }

    platform::render::NullDisplay* display_ = nullptr;
    std::unique_ptr<Larkmoor::GameSession> session;
};

// What the old scripts leave behind, of every kind the host holds for them.
const char* kLeavesEverything = R"(
local data = Host.Application.persistentDataPath
function GetContainer() return nil end
function Main()
    local g = Host.UI.UIGraph()
    g.name = "v1graph"
    Host.UI.UIRoot.inst:AddChild(g)
    Host.UI.Timers.Add(0.01, 0, function() ticks = (ticks or 0) + 1 end)
    local template = Host.GameObject("template")
    Host.Hearthwick.PoolManager.Instance:WarmPool(template, 3)
    Host.Larkmoor.LaunchManager.instance:CheckExtractResource(function(s) print("extract " .. s) end)
    Host.LuaManager.luaClick = function() end
end
function MainSaveData() Host.Utils.FileWriteAllText(data .. "/saved", "v1") end
function MainQuit() Host.Utils.FileWriteAllText(data .. "/quit", "v1") end
)";

TEST_F(GameSessionTest, ARestartEndsEverythingOfTheOldScriptsAndBootsTheNewOnes) {
    Pack({{"main", kLeavesEverything}});
    Start();
    Frame(2);
    ASSERT_FALSE(session->bootFailed()) << Larkmoor::Main::bootError_;
    ASSERT_TRUE(ui::UIRoot::Instance().GetChild("v1graph"));

    Restart({{"main",
              "function GetContainer() return nil end\nfunction Main() version = 2\n"
              "Host.UI.Timers.Add(0.01, 0, function() newTicks = (newTicks or 0) + 1 end) end"}});
    ASSERT_FALSE(session->bootFailed()) << Larkmoor::Main::bootError_;
    EXPECT_EQ(Eval("version"), "2");
    EXPECT_EQ(testsupport::ReadFile(tmp / "data/saved"), "v1");
    EXPECT_EQ(testsupport::ReadFile(tmp / "data/quit"), "v1");
    // The scene the host builds and the new scripts' timer driver, nothing else: no template or pooled
    // clone of the old scripts; no old UI object.
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"AssetManager", "AudioManager", "Main", "Main Camera", "UICamera",
                                                     "[Tweens]", "[UI]"}));
    EXPECT_FALSE(ui::UIRoot::Instance().GetChild("v1graph"));
    EXPECT_FALSE(LuaManager::luaClick.valid());
    // Frames go by: no timer, task or queued call reaches the closed environment.
    Frame(30);
    EXPECT_EQ(log.find("released"), std::string::npos) << log;
    EXPECT_NE(Eval("newTicks"), "nil");
    EXPECT_EQ(session->restarts(), 1);
}

TEST_F(GameSessionTest, AFailedBootFillsTheScreenCopiesItsTextAndQuitsOnEscapeUntilAFixBoots) {
    Pack({{"main", "function GetContainer() return nil end\nfunction Main() end"}});
    Start();
    Frame();
    Restart({{"main", "function GetContainer() return nil end\nfunction Main()\n  local x = = 1\nend"}});
    ASSERT_TRUE(session->bootFailed());
    ui::UIComponent* screen = session->errorScreen().bootScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(TextOf(screen, "title"), "Script error");
    EXPECT_NE(TextOf(screen, "message").find("main.lua:3: unexpected symbol near '='"), std::string::npos)
        << TextOf(screen, "message");
    EXPECT_NE(TextOf(screen, "hint").find("Ctrl+C"), std::string::npos);
    EXPECT_EQ(screen->parent(), ui::UIRoot::Current());

    Key("Left Ctrl");
    Key("C");
    Frame(2);
    EXPECT_EQ(display_->clipboardText(), session->errorScreen().bootText());
    EXPECT_NE(display_->clipboardText().find("main.lua:3: unexpected symbol"), std::string::npos);
    EXPECT_FALSE(engine->quitRequested());
    Key("Escape");
    Frame(2);
    EXPECT_TRUE(engine->quitRequested());

    Restart({{"main", "function GetContainer() return nil end\nfunction Main() fixed = true end"}});
    EXPECT_FALSE(session->bootFailed());
    EXPECT_FALSE(session->errorScreen().bootScreen());
    EXPECT_EQ(Eval("fixed"), "true");
}

TEST_F(GameSessionTest, ARuntimeErrorShowsAPanelWithTheCountHiddenUntilTheNextNewError) {
    Pack({{"main", R"(
function GetContainer() return nil end
function Main() end
frame = 0
function MainUpdate()
    frame = frame + 1
    if frame == 2 or frame == 3 or frame == 4 then error("the same fault") end
    if frame == 6 then error("another fault") end
end
)"}});
    Start();
    Frame(2);
    auto* panel = dynamic_cast<ui::UIComponent*>(session->errorScreen().panel());
    ASSERT_TRUE(panel);
    auto* band = dynamic_cast<ui::UIComponent*>(panel->GetChild("panel"));
    ASSERT_TRUE(band);
    EXPECT_EQ(TextOf(band, "title"), "Script error (1 so far)");
    EXPECT_NE(TextOf(band, "message").find("main.lua:7: the same fault"), std::string::npos);
    Frame();
    EXPECT_EQ(TextOf(band, "title"), "Script error (2 so far)");

    // A tap on the band hides it; the same error again leaves it hidden.
    const glm::vec2 at = band->GlobalMatrix() * glm::vec3(band->width() / 2, band->height() / 2, 1);
    ui::UIRoot::Instance().Click(at);
    EXPECT_FALSE(session->errorScreen().panel());
    Frame(2);
    EXPECT_FALSE(session->errorScreen().panel());
    // Another error shows it again, counted with the ones seen while hidden; Escape hides it.
    Frame(2);
    ASSERT_TRUE(session->errorScreen().panel());
    EXPECT_EQ(TextOf(band, "title"), "Script error (4 so far)");
    EXPECT_NE(TextOf(band, "message").find("another fault"), std::string::npos);
    Key("Escape");
    Frame(2);
    EXPECT_FALSE(session->errorScreen().panel());
    EXPECT_EQ(Larkmoor::ScriptErrors::count(), 4);
}

}  // namespace
