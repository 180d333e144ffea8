// Cameras drawing the scene headless: a known scene's screenshot against a reference computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/engine/Camera.h"
#include "platform/engine/DisplayBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Renderers.h"
#include "platform/render/ImageFile.h"
#include "platform/render/SpriteBatch.h"
#include "platform/render/null/NullDisplay.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/render/sdl/SdlDisplay.h"
#include "TestSupport.h"

using namespace platform;

namespace {

using Rgba = std::array<int, 4>;

struct Reference {
    int w, h;
    std::vector<Rgba> px;
    Reference(int w_, int h_, Rgba bg) : w(w_), h(h_), px(static_cast<size_t>(w_ * h_), bg) {}
    void Fill(int x0, int y0, int x1, int y1, const std::function<Rgba(int, int)>& f) {
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) px[static_cast<size_t>(y * w + x)] = f(x, y);
    }
    void Fill(int x0, int y0, int x1, int y1, Rgba c) {
        Fill(x0, y0, x1, y1, [c](int, int) { return c; });
    }
};

int CountDifferences(const render::Image& got, const Reference& want) {
    EXPECT_EQ(got.width, want.w);
    EXPECT_EQ(got.height, want.h);
    if (got.width != want.w || got.height != want.h) return -1;
    int bad = 0;
    for (int y = 0; y < want.h; ++y)
        for (int x = 0; x < want.w; ++x) {
            const uint8_t* g = &got.rgba[static_cast<size_t>((y * want.w + x) * 4)];
            const Rgba& e = want.px[static_cast<size_t>(y * want.w + x)];
            if (g[0] != e[0] || g[1] != e[1] || g[2] != e[2] || g[3] != e[3]) {
                if (++bad <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(g[0]) << "," << int(g[1]) << ","
                                  << int(g[2]) << "," << int(g[3]) << " instead of " << e[0] << "," << e[1] << ","
                                  << e[2] << "," << e[3];
            }
        }
    return bad;
}

constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kYellow{255, 255, 0, 255}, kCyan{0, 255, 255, 255}, kMagenta{255, 0, 255, 255}, kBlack{0, 0, 0, 255};

glm::vec4 Color(Rgba c) { return glm::vec4(c[0], c[1], c[2], c[3]) / 255.0f; }

std::shared_ptr<SpriteRenderer> Flat(const std::string& name, glm::vec3 pos, glm::vec2 size, Rgba c) {
    auto g = GameObject::Create(name);
    g->transform().localPosition = pos;
    auto s = g->AddComponent<SpriteRenderer>();
    s->size = size;
    s->color = Color(c);
    return s;
}

class SceneRenderTest : public ::testing::Test {
protected:
    static constexpr int W = 80, H = 60;
    void SetUp() override {
        engine.screenWidth = W;
        engine.screenHeight = H;
        render::DisplayOptions o;
        o.width = W;
        o.height = H;
        auto backend = std::make_unique<DisplayBackend>([o] { return render::OpenSdlDisplay(o); }, true);
        backend_ = backend.get();
        engine.SetBackend(std::move(backend));
    }
    // Orthographic size 3 over 60 pixels: 10 pixels per unit; x from -4 to 4, y from -3 to 3.
    Camera& MainCamera() {
        auto g = GameObject::Create("Main Camera");
        g->tag = "MainCamera";
        g->transform().localPosition = {0, 0, -10};
        auto c = g->AddComponent<Camera>();
        c->orthographicSize = 3;
        c->backgroundColor = Color(kBlue);
        return *c;
    }
    Engine engine;
    DisplayBackend* backend_ = nullptr;
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(SceneRenderTest, KnownSceneMatchesTheReferencePixelForPixel) {
    Camera& main = MainCamera();
    main.cullingMask = ~(1 << 5);
    auto uiCam = GameObject::Create("UI Camera");
    uiCam->transform().localPosition = {0, 0, -10};
    auto ui = uiCam->AddComponent<Camera>();
    ui->orthographicSize = 3;
    ui->depth = 1;
    ui->clearFlags = CameraClearFlags::Depth;  // draws over the main camera
    ui->cullingMask = 1 << 5;

    // Scene order puts the green one first; its sorting order draws it over the red one.
    Flat("green", {2, 1, 0}, {2, 2}, kGreen)->sortingOrder = 1;
    Flat("red", {1, 1, 0}, {2, 2}, kRed);
    // Same order: the nearer (cyan) is drawn last, although it comes first in the scene.
    Flat("cyan", {-2, 2, 0}, {2, 1}, kCyan);
    Flat("yellow", {-1, 2, 5}, {2, 1}, kYellow);
    // Layer 5 is only the UI camera's.
    Flat("white", {-2, -1, 0}, {1, 1}, kWhite)->gameObject()->layer = 5;
    // The right half of a 4x2 texture as a sprite pivoted at its bottom-left corner, 10 pixels per texel.
    auto tex = Texture2D::Create(4, 2);
    const Rgba texels[8] = {kRed, kGreen, kMagenta, kYellow, kBlue, kWhite, kCyan, kBlack};
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 4; ++c)
            tex->pixels[static_cast<size_t>(i * 4 + c)] = static_cast<uint8_t>(texels[i][static_cast<size_t>(c)]);
    auto sprite = std::make_shared<Sprite>();
    sprite->rect = {2, 0, 2, 2};
    sprite->pivot = {0, 0};
    sprite->texture = tex;
    auto atlas = Flat("atlas", {-4, -3, 0}, {2, 2}, kWhite);
    atlas->sprite = sprite;
    // A hidden object and a disabled renderer draw nothing.
    Flat("hidden", {0, 0, 0}, {8, 6}, kBlack)->gameObject()->SetActive(false);
    Flat("disabled", {0, 0, 0}, {8, 6}, kBlack)->enabled = false;
    // Overlays draw over every camera, in order.
    engine.AddOverlay(
        [](render::Renderer& r) {
            render::SpriteBatch b(r);
            const glm::vec4 c = Color(kMagenta);
            render::Vertex q[4] = {{{0, 0}, c, {}}, {{4, 0}, c, {}}, {{4, 4}, c, {}}, {{0, 4}, c, {}}};
            b.Quad(nullptr, render::BlendMode::Alpha, q);
        },
        1);
    engine.AddOverlay(
        [](render::Renderer& r) {
            render::SpriteBatch b(r);
            const glm::vec4 c = Color(kWhite);
            render::Vertex q[4] = {{{0, 0}, c, {}}, {{6, 0}, c, {}}, {{6, 6}, c, {}}, {{0, 6}, c, {}}};
            b.Quad(nullptr, render::BlendMode::Alpha, q);
        },
        0);

    const std::string file = (dir / "known.png").string();
    backend_->AddScreenshot(2, file);
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    EXPECT_TRUE(backend_->ScreenshotFailures(2).empty());

    Reference ref(W, H, kBlue);
    ref.Fill(40, 10, 60, 30, kRed);    // red: x 0..2, y 0..2
    ref.Fill(50, 10, 70, 30, kGreen);  // green: x 1..3 over it
    ref.Fill(20, 5, 40, 15, kYellow);  // yellow: x -2..0, y 1.5..2.5 (farther)
    ref.Fill(10, 5, 30, 15, kCyan);    // cyan: x -3..-1, nearer, drawn last
    ref.Fill(0, 40, 20, 60, [&](int x, int y) { return texels[((y - 40) / 10) * 4 + 2 + x / 10]; });
    ref.Fill(15, 35, 25, 45, kWhite);  // white by the UI camera over the atlas sprite
    ref.Fill(0, 0, 6, 6, kWhite);      // overlay order 0, added second, drawn first
    ref.Fill(0, 0, 4, 4, kMagenta);    // overlay order 1 over it
    EXPECT_EQ(CountDifferences(render::DecodePng(testsupport::ReadFile(file), file), ref), 0);
    if (const char* keep = std::getenv("LARKMOOR_KEEP_SHOTS"))
        std::filesystem::copy_file(file, std::string(keep) + "/known.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

namespace {

// Records the blend mode of every geometry call.
struct BlendRecorder : render::NullRenderer {
    std::vector<render::BlendMode> blends;
    void DrawGeometry(const render::Texture* t, render::BlendMode b, const render::Vertex* v, int n, const int* i,
                      int ni) override {
        blends.push_back(b);
        NullRenderer::DrawGeometry(t, b, v, n, i, ni);
    }
};

std::shared_ptr<Texture2D> Filled(uint8_t alphaOfLast) {
    auto t = Texture2D::Create(2, 2);
    std::fill(t->pixels.begin(), t->pixels.end(), uint8_t{255});
    t->pixels.back() = alphaOfLast;
    return t;
}

}  // namespace

// Only what covers its pixels wholly (opaque tint, and a texture without a translucent texel as last
// uploaded) is drawn unblended; anything else blends. Blending such a quad would give its own pixels.
TEST(SceneRenderBlend, OnlyWhollyOpaqueSpritesAreDrawnUnblended) {
    Engine engine;
    auto cam = GameObject::Create("cam");
    cam->transform().localPosition = {0, 0, -10};
    auto camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 5;
    auto opaque = Filled(255), translucent = Filled(254);
    struct Case {
        const char* what;
        std::shared_ptr<Texture2D> texture;
        float alpha;
        render::BlendMode expected;
    } cases[] = {
        {"opaque texture", opaque, 1.0f, render::BlendMode::None},
        {"one translucent texel", translucent, 1.0f, render::BlendMode::Alpha},
        {"translucent tint", opaque, 0.5f, render::BlendMode::Alpha},
        {"flat colour", nullptr, 1.0f, render::BlendMode::None},
        {"translucent flat colour", nullptr, 0.99f, render::BlendMode::Alpha},
    };
    for (const Case& c : cases) {
        auto g = GameObject::Create(c.what);
        auto s = g->AddComponent<SpriteRenderer>();
        s->texture = c.texture;
        s->color.a = c.alpha;
        BlendRecorder r;
        RenderCamera(*camera, r);
        EXPECT_EQ(r.blends, std::vector<render::BlendMode>{c.expected}) << c.what;
        GameObject::DestroyImmediate(g);
    }
    // A texel made translucent counts once the change is applied (uploaded again to the same renderer).
    auto g = GameObject::Create("changed");
    auto s = g->AddComponent<SpriteRenderer>();
    s->texture = opaque;
    BlendRecorder r;
    RenderCamera(*camera, r);
    opaque->pixels[3] = 0;
    opaque->Apply();
    RenderCamera(*camera, r);
    EXPECT_EQ(r.blends, (std::vector<render::BlendMode>{render::BlendMode::None, render::BlendMode::Alpha}));
}
