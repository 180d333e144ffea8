// Screen capture into a texture and a PNG file, headless; the render target writer of the bounds family.
#include <gtest/gtest.h>

#include "CameraFixture.h"
#include "TestSupport.h"
#include "camera/SaveRenderTextureToPng.h"
#include "config/CommonConfigs.h"
#include "platform/engine/Application.h"
#include "platform/engine/DisplayBackend.h"
#include "platform/engine/Renderers.h"
#include "platform/render/ImageFile.h"
#include "platform/render/sdl/SdlDisplay.h"

namespace {

class CaptureTest : public CameraFixture {
protected:
    void SetUp() override {
        platform::render::DisplayOptions o;
        o.width = 90;
        o.height = 160;
        engine.SetBackend(
            std::make_unique<platform::DisplayBackend>([o] { return platform::render::OpenSdlDisplay(o); }, true));
        Build(90, 160);  // 11.8125 cells of 0.8: 9.45 units over 90 pixels
        camera->backgroundColor = {0, 0, 1, 1};
        // A red square in the lower-left quarter of the screen: world x -4.725..0, y -8.4..0.
        auto g = platform::GameObject::Create("red");
        g->transform().localPosition = {-4.725f / 2, -4.2f, 0};
        auto s = g->AddComponent<platform::SpriteRenderer>();
        s->size = {4.725f, 8.4f};
        s->color = {1, 0, 0, 1};
        oldData = CommonConfigs::gameDataDirectory;
        CommonConfigs::gameDataDirectory = dir.str();
    }
    void TearDown() override { CommonConfigs::gameDataDirectory = oldData; }
    // Pixel of a texture with rows counted from the bottom, as screen rectangles are.
    std::array<int, 4> Pixel(const platform::Texture2D& t, int x, int yFromBottom) {
        const uint8_t* p = &t.pixels[static_cast<size_t>(((t.height - 1 - yFromBottom) * t.width + x) * 4)];
        return {p[0], p[1], p[2], p[3]};
    }
    testsupport::TempDir dir;
    std::string oldData;
};

}  // namespace

TEST_F(CaptureTest, CaptureIsCompleteAfterTheFrameAndSavesAsPng) {
    EXPECT_THROW(manager->SaveScreenCapture("early"), std::runtime_error);
    manager->ScreenCapture(camera, {0, 0, 90, 160});
    auto texture = manager->GetScreenCapture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->format, platform::TextureFormat::RGB24);
    EXPECT_EQ(Pixel(*texture, 10, 10), (std::array<int, 4>{0, 0, 0, 255})) << "not before the frame's end";
    engine.Step(1.0 / 60);
    // The red quarter at the lower left, blue elsewhere.
    for (int y = 0; y < 160; y += 7)
        for (int x = 0; x < 90; x += 7) {
            const bool red = x < 45 && y < 80;
            EXPECT_EQ(Pixel(*texture, x, y),
                      red ? (std::array<int, 4>{255, 0, 0, 255}) : (std::array<int, 4>{0, 0, 255, 255}))
                << x << ", " << y;
        }
    manager->SaveScreenCapture("shot");
    const auto png = platform::render::DecodePng(testsupport::ReadFile(dir / "shot.png"), "shot.png");
    EXPECT_EQ(png.width, 90);
    EXPECT_EQ(png.height, 160);
    EXPECT_EQ(png.rgba[0], 0);  // top left: blue
    EXPECT_EQ(png.rgba[2], 255);
    const size_t bottomLeft = static_cast<size_t>((159 * 90) * 4);
    EXPECT_EQ(png.rgba[bottomLeft], 255);  // bottom left: red
    EXPECT_EQ(camera->targetTexture, nullptr) << "the camera draws to the screen again";
    EXPECT_EQ(platform::RenderTexture::active, nullptr);
}

TEST_F(CaptureTest, ASmallerRectangleReadsThatPartOfTheScreen) {
    // 20 x 10 pixels whose lower-left corner is (40, 75): straddles both edges of the red quarter.
    manager->ScreenCapture(camera, {40, 75, 20, 10});
    engine.Step(1.0 / 60);
    auto t = manager->GetScreenCapture();
    ASSERT_EQ(t->width, 20);
    ASSERT_EQ(t->height, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool red = 40 + x < 45 && 75 + y < 80;
            EXPECT_EQ(Pixel(*t, x, y)[0], red ? 255 : 0) << x << ", " << y;
        }
}

TEST_F(CaptureTest, SaveRenderTextureToPngWritesTheTargetEveryFrame) {
    const std::string oldDataPath = platform::Application::dataPath;
    platform::Application::dataPath = dir.str();
    auto target = std::make_shared<platform::RenderTexture>(90, 160);
    camera->targetTexture = target;  // the camera now draws into the target each frame
    auto saver = platform::GameObject::Create("saver")->AddComponent<SaveRenderTextureToPng>();
    engine.Step(1.0 / 60);  // starts the saver; the target is drawn after the updates
    saver->RenderTextureRef = target;
    engine.Step(1.0 / 60);
    const auto png = platform::render::DecodePng(testsupport::ReadFile(dir / "SavedScreen.png"), "SavedScreen.png");
    EXPECT_EQ(png.width, 90);
    EXPECT_EQ(png.rgba[static_cast<size_t>((159 * 90) * 4)], 255);
    EXPECT_EQ(platform::RenderTexture::active, target) << "left set to the target";
    platform::RenderTexture::active = nullptr;
    platform::Application::dataPath = oldDataPath;
}
