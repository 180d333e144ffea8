// A UI component hung under a scene object is drawn by the scene camera at the object's place, zoomed
// with the camera, and the stage draws over the scene.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/engine/Camera.h"
#include "platform/engine/DisplayBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Renderers.h"
#include "platform/lua/EngineTypes.h"
#include "platform/lua/LuaState.h"
#include "platform/lua/SceneTypes.h"
#include "platform/render/sdl/SdlDisplay.h"
#include "platform/ui/UIGraph.h"
#include "platform/ui/UISceneDisplay.h"
#include "platform/ui/UIStage.h"
#include "platform/ui/UiBinding.h"

using namespace platform::ui;

namespace {

// An 80x60 software display for the engine; the scene and the stage draw into it.
platform::DisplayBackend* AttachDisplay(platform::Engine& engine) {
    engine.screenWidth = 80;
    engine.screenHeight = 60;
    platform::render::DisplayOptions o;
    o.width = 80;
    o.height = 60;
    auto backend =
        std::make_unique<platform::DisplayBackend>([o] { return platform::render::OpenSdlDisplay(o); }, true);
    auto* display = backend.get();
    engine.SetBackend(std::move(backend));
    return display;
}

TEST(SceneDisplay, ComponentsInTheSceneAndTheStageDrawWhereTheyBelong) {
    UIRoot::Reset();
    platform::Engine engine;
    auto* display = AttachDisplay(engine);
    // 10 pixels per unit; the camera looks at (0, 0).
    auto camObj = platform::GameObject::Create("Main Camera");
    camObj->transform().localPosition = {0, 0, -10};
    auto cam = camObj->AddComponent<platform::Camera>();
    cam->orthographicSize = 3;
    cam->backgroundColor = {0, 0, 1, 1};
    // A 10x6 red label whose centre sits at the object at world (1, 1): screen (50, 20); one UI pixel is
    // a tenth of a unit, one screen pixel.
    auto label = std::make_shared<UIComponent>();
    label->SetSize(10, 6);
    label->SetPivot(0.5f, 0.5f);
    auto bg = std::make_shared<UIGraph>();
    bg->DrawRect(10, 6, 0, {}, {1, 0, 0, 1});
    label->AddChild(bg);
    auto holder = platform::GameObject::Create("Item");
    holder->transform().localPosition = {1, 1, 0};
    holder->transform().localScale = glm::vec3(0.1f);
    holder->AddComponent<UISceneDisplay>()->SetComponent(label);
    // The stage: a green square at the top left of the screen, over the scene.
    UIStage::Attach();
    auto square = std::make_shared<UIGraph>();
    square->DrawRect(8, 8, 0, {}, {0, 1, 0, 1});
    UIRoot::Instance().AddChild(square);
    testsupport::TempDir dir;
    using Rgb = std::array<int, 3>;
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0};
    struct Probe {
        int x, y;
        Rgb want;
    };
    struct Case {
        const char* what;
        float orthographicSize;
        std::vector<Probe> probes;
    };
    // Zooming in to 20 pixels per unit doubles the label (20x12 around screen (60, 10)); the stage
    // stays as it is.
    const Case cases[] = {
        {"10 pixels per unit",
         3.0f,
         {{50, 20, red}, {45, 17, red}, {54, 22, red}, {56, 20, blue}, {50, 24, blue}, {3, 3, green}, {9, 9, blue}}},
        {"20 pixels per unit",
         1.5f,
         {{60, 10, red},
          {51, 5, red},
          {69, 15, red},
          {72, 10, blue},
          {60, 17, blue},
          {48, 10, blue},
          {3, 3, green},
          {9, 9, blue}}},
    };
    int frame = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cam->orthographicSize = c.orthographicSize;
        const std::string file = (dir / ("scene" + std::to_string(frame) + ".png")).string();
        display->AddScreenshot(frame + 2, file);
        engine.Step(1.0 / 60);
        engine.Step(1.0 / 60);
        frame += 2;
        ASSERT_TRUE(display->ScreenshotFailures(frame).empty());
        const auto img = platform::render::DecodePng(testsupport::ReadFile(file), file);
        for (const auto& p : c.probes) {
            const uint8_t* q = &img.rgba[(static_cast<size_t>(p.y) * img.width + p.x) * 4];
            EXPECT_EQ((Rgb{q[0], q[1], q[2]}), p.want) << "at " << p.x << "," << p.y;
        }
    }
    UIRoot::Reset();
}

// Scripts hang a UI object under a scene object, find the display again and switch it off.
TEST(SceneDisplay, ScriptsShowUiObjectsInTheScene) {
    UIRoot::Reset();
    platform::Engine engine;
    auto* display = AttachDisplay(engine);
    platform::lua::State lua;
    platform::lua::BindEngineTypes(lua);
    platform::lua::BindSceneTypes(lua);
    BindUiTypes(lua);
    lua.DoString(R"(
        local cam = Host.GameObject("Main Camera")
        cam.transform.localPosition = Host.Vector3(0, 0, -10)
        local c = cam:AddComponent("Camera")
        c.orthographicSize = 3
        c.backgroundColor = Host.Color(0, 0, 1, 1)
        local label = Host.UI.UIGraph()
        label:DrawRect(10, 6, 0, "", "#ff0000")
        label:SetPivot(0.5, 0.5)
        item = Host.GameObject("Item")
        item.transform.localPosition = Host.Vector3(-1, 1, 0)
        item.transform.localScale = Host.Vector3(0.1, 0.1, 0.1)
        shown = Host.UI.UISceneDisplay.AddTo(item, label)
        shown.sortingOrder = 5
        local other = Host.GameObject("Other")
        other:AddComponent("UI.UISceneDisplay").component = Host.UI.UIGraph()
    )",
                 "show");
    EXPECT_EQ(testsupport::EvalLua(lua, "item:GetComponent('UI.UISceneDisplay').sortingOrder"), "5");
    EXPECT_EQ(testsupport::EvalLua(lua, "shown.gameObject.name"), "Item");
    testsupport::TempDir dir;
    const std::string on = (dir / "on.png").string(), off = (dir / "off.png").string();
    display->AddScreenshot(2, on);
    display->AddScreenshot(3, off);
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    lua.DoString("shown.enabled = false", "hide");
    engine.Step(1.0 / 60);
    ASSERT_TRUE(display->ScreenshotFailures(3).empty());
    using Rgb = std::array<int, 3>;
    auto px = [](const platform::render::Image& img, int x, int y) {
        const uint8_t* q = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
        return Rgb{q[0], q[1], q[2]};
    };
    // World (-1, 1) is screen (30, 20).
    const auto shownImg = platform::render::DecodePng(testsupport::ReadFile(on), on);
    EXPECT_EQ(px(shownImg, 30, 20), (Rgb{255, 0, 0}));
    EXPECT_EQ(px(shownImg, 36, 20), (Rgb{0, 0, 255}));
    const auto hiddenImg = platform::render::DecodePng(testsupport::ReadFile(off), off);
    EXPECT_EQ(px(hiddenImg, 30, 20), (Rgb{0, 0, 255}));
    UIRoot::Reset();
}

}  // namespace
