// A UI component hung under a scene object is drawn by the scene camera at the object's place, and the
// stage draws over the scene.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/engine/Camera.h"
#include "platform/engine/DisplayBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Renderers.h"
#include "platform/render/sdl/SdlDisplay.h"
#include "platform/ui/UIGraph.h"
#include "platform/ui/UIScenePanel.h"
#include "platform/ui/UIStage.h"

using namespace platform::ui;

namespace {

TEST(ScenePanel, ComponentsInTheSceneAndTheStageDrawWhereTheyBelong) {
    UIRoot::Reset();
    platform::Engine engine;
    engine.screenWidth = 80;
    engine.screenHeight = 60;
    platform::render::DisplayOptions o;
    o.width = 80;
    o.height = 60;
    auto backend =
        std::make_unique<platform::DisplayBackend>([o] { return platform::render::OpenSdlDisplay(o); }, true);
    auto* display = backend.get();
    engine.SetBackend(std::move(backend));
    // 10 pixels per unit; the camera looks at (0, 0).
    auto camObj = platform::GameObject::Create("Main Camera");
    camObj->transform().localPosition = {0, 0, -10};
    auto cam = camObj->AddComponent<platform::Camera>();
    cam->orthographicSize = 3;
    cam->backgroundColor = {0, 0, 1, 1};
    // A 10x6 red label whose centre sits at the object at world (1, 1): screen (50, 20).
    auto label = std::make_shared<UIComponent>();
    label->SetSize(10, 6);
    label->SetPivot(0.5f, 0.5f);
    auto bg = std::make_shared<UIGraph>();
    bg->DrawRect(10, 6, 0, {}, {1, 0, 0, 1});
    label->AddChild(bg);
    auto holder = platform::GameObject::Create("Item");
    holder->transform().localPosition = {1, 1, 0};
    holder->AddComponent<UIScenePanel>()->ui = label;
    // The stage: a green square at the top left of the screen, over the scene.
    UIStage::Attach();
    auto square = std::make_shared<UIGraph>();
    square->DrawRect(8, 8, 0, {}, {0, 1, 0, 1});
    UIRoot::Instance().AddChild(square);
    testsupport::TempDir dir;
    const std::string file = (dir / "scene.png").string();
    display->AddScreenshot(2, file);
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    ASSERT_TRUE(display->ScreenshotFailures(2).empty());
    const auto img = platform::render::DecodePng(testsupport::ReadFile(file), file);
    auto px = [&](int x, int y) {
        const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(px(50, 20), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(px(45, 17), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(px(54, 22), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(px(56, 20), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(px(50, 24), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(px(3, 3), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(px(9, 9), (std::array<int, 3>{0, 0, 255}));
    UIRoot::Reset();
}

}  // namespace
