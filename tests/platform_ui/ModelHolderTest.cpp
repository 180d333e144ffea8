// Model holders film their scene model through their own camera into a render target and show it in
// the UI: the model's picture lands upright in the holder, other models on the same layer and spot
// stay out, and a model that goes away leaves the holder empty.
#include <gtest/gtest.h>

#include "PixelFixture.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Renderers.h"
#include "platform/ui/UILoader.h"

using namespace platform::ui;
using platform::render::Image;

namespace {

using Rgb = std::array<int, 3>;
Rgb At(const Image& img, int x, int y) {
    const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// A 2x2 texture: red top left, green top right, blue bottom left, white bottom right.
std::shared_ptr<platform::Texture2D> Quadrants() {
    auto t = platform::Texture2D::Create(2, 2);
    t->pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    t->Apply();
    return t;
}

// A sprite model on layer 31 at (0, 0, 100), `size` world units square.
platform::GameObjectPtr Model(const std::shared_ptr<platform::Texture2D>& texture, glm::vec4 color, float size) {
    auto obj = platform::GameObject::Create("model");
    obj->layer = 31;
    obj->transform().localPosition = {0, 0, 100};
    auto r = obj->AddComponent<platform::SpriteRenderer>();
    r->texture = texture;
    r->color = color;
    r->size = {size, size};
    return obj;
}

class ModelHolderTest : public uitest::PixelTest {
protected:
    ModelHolderTest() : PixelTest(240, 120) {}
    void SetUp() override {
        PixelTest::SetUp();
        root().SetScreenSize(240, 120);
    }
    // The stage drawn over dark grey.
    Image Draw() { return uitest::DrawStage(display->renderer(), 240, 120, {0.25f, 0.25f, 0.25f, 1}); }
    std::shared_ptr<UIModelHolder> Holder(float x, const platform::GameObjectPtr& model) {
        auto h = std::make_shared<UIModelHolder>();
        h->SetPosition(x, 10);
        h->SetModel(model, 100, 100);
        root().AddChild(h);
        return h;
    }
    platform::Engine engine;
};

TEST_F(ModelHolderTest, EachHolderShowsItsOwnModelUprightAndCentred) {
    // Both models share layer 31 and the spot (0, 0, 100), as the editor's thumbnails do; the yellow
    // one is larger and drawn later, so a camera filming the whole layer would show it in both holders.
    auto quad = Model(Quadrants(), {1, 1, 1, 1}, 40);
    auto yellow = Model(nullptr, {1, 1, 0, 1}, 80);
    Holder(10, quad);
    Holder(130, yellow);
    const Image img = Draw();
    platform::render::SavePng(img, (dir / "holders.png").string());
    // One world unit per holder pixel: the 40-unit quad covers holder pixels 30..70 (stage 40..80
    // across, 40..80 down), the picture's top row at the top.
    struct Case {
        int x, y;
        Rgb want;
        const char* what;
    };
    const Rgb grey{64, 64, 64};
    const Case cases[] = {
        {45, 45, {255, 0, 0}, "quad top left"},
        {75, 45, {0, 255, 0}, "quad top right"},
        {45, 75, {0, 0, 255}, "quad bottom left"},
        {75, 75, {255, 255, 255}, "quad bottom right"},
        {37, 60, grey, "left of the quad: no yellow model here"},
        {60, 85, grey, "below the quad"},
        {20, 20, grey, "holder corner"},
        {135, 15, grey, "yellow holder corner (the model covers 10..90)"},
        {152, 32, {255, 255, 0}, "yellow model's top left"},
        {170, 60, {255, 255, 0}, "yellow model, its centre: no quad here"},
        {215, 95, {255, 255, 0}, "yellow model's bottom right"},
        {235, 60, grey, "right of the yellow holder"},
    };
    for (const auto& c : cases) EXPECT_EQ(At(img, c.x, c.y), c.want) << c.what << " at " << c.x << "," << c.y;
}

TEST_F(ModelHolderTest, FollowsItsModelAndShowsNothingWhenItIsGone) {
    auto model = Model(Quadrants(), {1, 1, 1, 1}, 40);
    auto holder = Holder(10, model);
    // Moving the model moves the camera with it: the picture stays centred.
    model->transform().localPosition = {500, -300, 100};
    Image img = Draw();
    EXPECT_EQ(At(img, 45, 45), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(img, 75, 75), (Rgb{255, 255, 255}));
    // A resized holder gets a target of its new size, still one unit per pixel.
    holder->SetSize(60, 60);
    img = Draw();
    EXPECT_EQ(holder->texture()->width(), 60);
    EXPECT_EQ(At(img, 25, 25), (Rgb{255, 0, 0}));  // quad covers holder pixels 10..50
    EXPECT_EQ(At(img, 55, 55), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(img, 15, 15), (Rgb{64, 64, 64}));
    // An inactive model draws nothing; a destroyed one neither, and the holder survives it.
    model->SetActive(false);
    img = Draw();
    EXPECT_EQ(At(img, 25, 25), (Rgb{64, 64, 64}));
    model->SetActive(true);
    platform::GameObject::DestroyImmediate(model);
    model.reset();
    img = Draw();
    EXPECT_EQ(At(img, 25, 25), (Rgb{64, 64, 64}));
    // The holder's camera is not one of the scene's cameras.
    EXPECT_TRUE(platform::Camera::allCameras().empty());
    EXPECT_EQ(platform::Camera::main(), nullptr);
}

}  // namespace
