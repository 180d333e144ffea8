// The camera manager: sizing, pans and taps played from input scripts, ray casts by layer, layers,
// screen tests and Parse.
#include <clocale>
#include <cmath>

#include "CameraFixture.h"
#include "platform/ui/UiHitTest.h"

using platform::LayerMask;

TEST_F(CameraFixture, SizingFitsWholeCellsToTheAspect) {
    struct Case {
        int w, h;
        float width, orthoSize;
    };
    const Case cases[] = {
        {1080, 1920, 9.45f, 8.4f},        // 11.8125 cells
        {720, 1800, 7.2f, 9.0f},          // narrower than 3/7: 9 cells
        {1536, 2048, 10.4f, 6.9333333f},  // wider than 13/21: 13 cells
        {600, 1400, 7.2f, 8.4f},          // exactly 3/7: 9 cells either way, 21 high
        {1300, 2100, 10.4f, 8.4f},        // exactly 13/21: 13 cells, 21 high
    };
    Build();
    for (const auto& c : cases) {
        engine.screenWidth = c.w;
        engine.screenHeight = c.h;
        manager->Start();
        EXPECT_NEAR(manager->FullWidth2SceneWidth, c.width, 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(camera->orthographicSize, c.orthoSize, 1e-4) << c.w << "x" << c.h;
    }
    EXPECT_EQ(CameraManager::instance, manager.get());
    EXPECT_EQ(manager->layerMaskBaseItemCollider(), 1 << 9);
    EXPECT_EQ(manager->layerMaskGroundCollider(), 1 << 10);
}

TEST_F(CameraFixture, AResizedScreenIsSizedAgainInItsFrameAndTheCameraSeesTheNewWidth) {
    Build(1080, 1920);
    Zone({0, 0, 0});
    // The window turns landscape (wider than 13/21: 13 cells across, 10.4 units).
    engine.screenWidth = 1920;
    engine.screenHeight = 1080;
    engine.Step(1.0 / 60);
    EXPECT_NEAR(manager->FullWidth2SceneWidth, 10.4f, 1e-4);
    EXPECT_NEAR(camera->orthographicSize, 10.4f * 1080 / 1920 * 0.5f, 1e-4);
    // What the camera sees: the board's half width at the screen's edges, the centre in the middle.
    EXPECT_NEAR(WindowX(-5.2f), 0, 0.05);
    EXPECT_NEAR(WindowX(5.2f), 1920, 0.05);
    // Taps land by the new sizing: the zone is at the window's new centre.
    Play("1 down 0 960 540\n2 up 0 960 540\n");
    EXPECT_EQ(clicks, 1);
    // Sized again even while the scripts stop the input handling.
    manager->isStopUpdate = true;
    engine.screenWidth = 720;
    engine.screenHeight = 1800;
    engine.Step(1.0 / 60);
    EXPECT_NEAR(manager->FullWidth2SceneWidth, 7.2f, 1e-4);
    EXPECT_NEAR(camera->orthographicSize, 9.0f, 1e-4);
}

TEST_F(CameraFixture, AMoveBelowTwoPixelsIsATapAndTwoPixelsStartAPan) {
    Build();
    Zone({0, 0, 0});  // the centre of the screen: window pixel (540, 960)
    Play("1 down 0 540 960\n2 move 0 541.9 960\n3 up 0 541.9 960\n");
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(manager->isPanningCameraStarted());
    Play("1 down 0 540 960\n2 move 0 542 960\n3 up 0 542 960\n");
    EXPECT_EQ(clicks, 1) << "a started pan is never a tap";
    EXPECT_FLOAT_EQ(manager->deltaX, 0.0f) << "the frame a pan starts adds nothing";
    EXPECT_FALSE(manager->isPanningCameraStarted()) << "lifting the finger ends the pan";
    // A tap beside the zone hits nothing.
    Play("1 down 0 900 960\n2 up 0 900 960\n");
    EXPECT_EQ(clicks, 1);
}

TEST_F(CameraFixture, PanAddsTheHorizontalDeltaOverThirtyAndTheBoardClampsIt) {
    Build();
    Play("1 down 0 500 960\n2 move 0 510 960\n3 move 0 522 970\n4 move 0 519 960\n5 up 0 519 960\n");
    EXPECT_NEAR(manager->deltaX, (12.0f - 3.0f) / 30, 1e-6);

    // The left marker 5 pixels left of the screen: leftward drags stop, rightward ones count.
    auto left = platform::GameObject::Create("left");
    const float pixelsPerUnit = 540 / (manager->FullWidth2SceneWidth / 2);
    left->transform().localPosition = {-manager->FullWidth2SceneWidth / 2 - 5 / pixelsPerUnit, 0, 0};
    ASSERT_NEAR(camera->WorldToScreenPoint(left->transform().position()).x, -5, 1e-3);
    manager->leftObj = left;
    manager->deltaX = 0;
    Play("1 down 0 540 960\n2 move 0 530 960\n3 move 0 518 960\n4 up 0 518 960\n");
    EXPECT_FLOAT_EQ(manager->deltaX, 0.0f);
    Play("1 down 0 540 960\n2 move 0 550 960\n3 move 0 562 960\n4 up 0 562 960\n");
    EXPECT_NEAR(manager->deltaX, 0.4f, 1e-6);

    // The right marker at the right edge: rightward drags stop.
    auto right = platform::GameObject::Create("right");
    right->transform().localPosition = {manager->FullWidth2SceneWidth / 2, 0, 0};
    manager->rightObj = right;
    manager->leftObj.reset();
    manager->deltaX = 0;
    Play("1 down 0 540 960\n2 move 0 550 960\n3 move 0 562 960\n4 move 0 552 960\n5 up 0 552 960\n");
    EXPECT_NEAR(manager->deltaX, -10.0f / 30, 1e-6);
    // A destroyed marker no longer clamps.
    platform::GameObject::DestroyImmediate(right);
    manager->deltaX = 0;
    Play("1 down 0 540 960\n2 move 0 550 960\n3 move 0 562 960\n4 up 0 562 960\n");
    EXPECT_NEAR(manager->deltaX, 0.4f, 1e-6);
}

TEST_F(CameraFixture, ASecondFingerMovesThePanPointToTheMidpointWithoutTheJump) {
    Build();
    Play(
        "1 down 0 500 960\n"
        "2 move 0 510 960\n"  // starts
        "3 move 0 520 960\n"  // +10
        "4 down 1 720 960\n"  // midpoint 620: not counted
        "5 move 1 750 960\n"  // midpoint 635: +15
        "6 up 1 750 960\n"    // still counted this frame
        "7 move 0 523 960\n"  // one finger at 523: the count changed, not counted
        "8 move 0 529 960\n"  // +6
        "9 up 0 529 960\n");
    EXPECT_NEAR(manager->deltaX, (10.0f + 15.0f + 6.0f) / 30, 1e-5);
}

TEST_F(CameraFixture, StopSwitches) {
    Build();
    Zone({0, 0, 0});
    const std::string tapThenDrag =
        "1 down 0 540 960\n2 up 0 540 960\n3 down 0 540 960\n4 move 0 550 960\n5 move 0 700 960\n6 up 0 700 960\n";
    manager->isStopMove = true;
    Play(tapThenDrag);
    // (The drag ends beside the zone: without pans every release is a tap.)
    EXPECT_EQ(clicks, 1) << "taps still work";
    EXPECT_EQ(manager->deltaX, 0.0f);
    manager->isStopMove = false;
    manager->isStopClick = true;
    Play(tapThenDrag);
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(manager->deltaX, 5.0f, 1e-5);
    manager->isStopClick = false;
    manager->isStopUpdate = true;
    manager->deltaX = 0;
    Play(tapThenDrag);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(manager->deltaX, 0.0f);
}

namespace {
struct FakeUi : platform::ui::UiHitTester {
    bool touchOnUi = false;
    glm::vec2 asked{-1.0f};
    bool HitsUi(glm::vec2 p) override {
        asked = p;
        return p.y > 1800;
    }
    bool TouchOnUi() override { return touchOnUi; }
};
}  // namespace

TEST_F(CameraFixture, TheUiSeamStopsTapsAndPansAndEndsAPan) {
    Build();
    Zone({0, 0, 0});
    EXPECT_FALSE(manager->IsUsingUI());  // nothing registered: nothing is UI
    FakeUi ui;
    platform::ui::SetUiHitTester(&ui);
    struct Unregister {
        ~Unregister() { platform::ui::SetUiHitTester(nullptr); }
    } unregister;
    ui.touchOnUi = true;
    Play("1 down 0 540 960\n2 up 0 540 960\n");
    EXPECT_EQ(clicks, 0);
    // A pan in progress stops when a frame finds the touch on the interface.
    ui.touchOnUi = false;
    const auto s = platform::InputScript::Parse("1 down 0 540 960\n2 move 0 550 960\n3 move 0 560 960\n", "s");
    for (long f = 1; f <= 3; ++f) {
        for (auto& e : s.EventsAt(f)) engine.QueueInput(e);
        engine.Step(1.0 / 60);
    }
    EXPECT_TRUE(manager->isPanningCamera());
    ui.touchOnUi = true;
    engine.Step(1.0 / 60);
    EXPECT_FALSE(manager->isPanningCamera());
    EXPECT_FALSE(manager->isPanningCameraStarted());
    // The pointer test asks at the mouse position, in screen space (origin bottom left).
    EXPECT_FALSE(manager->IsPointerOverUIObject());
    EXPECT_EQ(ui.asked, glm::vec2(560, 960));
}

TEST_F(CameraFixture, RayCastsByLayer) {
    Build();
    Zone({2, 0, 0}, "GroundCollider", {2, 2, 0.2f});
    auto item = Zone({0, 0, 0}, "MapTile");
    const glm::vec2 centre(540, 960);
    EXPECT_EQ(manager->_TryGetRaycastHitZone(centre), nullptr) << "a MapTile is no zone";
    Play("1 down 0 540 960\n2 up 0 540 960\n");
    EXPECT_EQ(clicks, 0);
    item->layer = LayerMask::NameToLayer("BaseItemCollider");
    engine.Step(1.0 / 60);
    EXPECT_EQ(manager->_TryGetRaycastHitZone(centre), item.get());
    const glm::vec2 onGround(WindowX(2.5f), 960);
    const glm::vec3 p = manager->_TryGetRaycastHitBaseGround(onGround);
    EXPECT_NEAR(p.x, 2.5f, 1e-3);
    EXPECT_NEAR(p.z, -0.1f, 1e-4);
    EXPECT_TRUE(std::isinf(manager->_TryGetRaycastHitBaseGround(centre).x));
    platform::RaycastHit hit;
    EXPECT_TRUE(CameraManager::HitTest(platform::Ray({0, 0, -10}, {0, 0, 1}), hit, 1000, 1 << 9));
    EXPECT_FALSE(CameraManager::HitTest(platform::Ray({0, 0, -10}, {0, 0, 1}), hit, 9, 1 << 9));
    // A zone whose action is empty, and an object without ClickComp, click nothing.
    item->GetComponent<ClickComp>()->action = nullptr;
    Play("1 down 0 540 960\n2 up 0 540 960\n");
    EXPECT_EQ(clicks, 0);
}

TEST_F(CameraFixture, LayersScreenTestsAndDepth) {
    Build();
    camera->cullingMask = -1;
    manager->HideLayer("NoSuchLayer");
    EXPECT_EQ(static_cast<unsigned>(camera->cullingMask), 0x7fffffffu);
    manager->HideLayer("UI");
    EXPECT_EQ(camera->cullingMask & (1 << 5), 0);
    manager->ShowLayer("UI");
    manager->ShowLayer("NoSuchLayer");
    EXPECT_EQ(camera->cullingMask, -1);
    const float halfWidth = manager->FullWidth2SceneWidth / 2;
    EXPECT_TRUE(manager->IsInScreen({0, 100, 0})) << "above the screen, horizontally inside";
    EXPECT_FALSE(manager->IsInScreen({-halfWidth - 0.01f, 0, 0}));
    EXPECT_FALSE(manager->IsInScreen({halfWidth, 0, 0})) << "the edge is outside";
    manager->SetDepthEnabled(true);
    EXPECT_EQ(camera->depthTextureMode, platform::DepthTextureMode::Depth);
    manager->SetDepthEnabled(false);
    EXPECT_EQ(camera->depthTextureMode, platform::DepthTextureMode::None);
}

TEST_F(CameraFixture, ParseReadsThreeNumbersWithADecimalPointInAnyLocale) {
    Build();
    EXPECT_EQ(manager->Parse("(1.5, 2, -3)"), glm::vec3(1.5f, 2, -3));
    EXPECT_EQ(manager->Parse("(1e1,+2,0.25,9)"), glm::vec3(10, 2, 0.25f));
    // A machine whose locale writes decimal commas reads the same.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* loc : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"})
        if (std::setlocale(LC_NUMERIC, loc)) break;
    EXPECT_EQ(manager->Parse("(0.5,2,3)"), glm::vec3(0.5f, 2, 3));
    std::setlocale(LC_NUMERIC, old.c_str());
    for (const char* bad : {"(1, 2)", "(a, 2, 3)", "(1,2,)", "", "(1;2;3)", "(1.5x, 2, 3)"})
        EXPECT_THROW(manager->Parse(bad), std::invalid_argument) << bad;
}
