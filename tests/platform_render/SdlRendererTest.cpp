// The SDL back end, headless: what it draws is compared pixel by pixel with images computed here.
#include <gtest/gtest.h>

#include <functional>

#include "platform/render/SpriteBatch.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/render/sdl/SdlDisplay.h"

using namespace platform::render;

namespace {

using Rgba = std::array<int, 4>;

// A reference image: a background and rules that paint pixels, computed without any renderer.
struct Reference {
    int w, h;
    std::vector<Rgba> px;
    Reference(int w_, int h_, Rgba bg) : w(w_), h(h_), px(static_cast<size_t>(w_ * h_), bg) {}
    void Fill(int x0, int y0, int x1, int y1, const std::function<Rgba(int, int, Rgba)>& f) {
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
                px[static_cast<size_t>(y * w + x)] = f(x, y, px[static_cast<size_t>(y * w + x)]);
    }
};

// Every pixel within `tolerance` per channel; reports the first few that are not.
void ExpectSame(const Image& got, const Reference& want, int tolerance = 0) {
    ASSERT_EQ(got.width, want.w);
    ASSERT_EQ(got.height, want.h);
    int bad = 0;
    for (int y = 0; y < want.h; ++y)
        for (int x = 0; x < want.w; ++x) {
            const uint8_t* g = &got.rgba[static_cast<size_t>((y * want.w + x) * 4)];
            const Rgba& e = want.px[static_cast<size_t>(y * want.w + x)];
            for (int c = 0; c < 4; ++c)
                if (std::abs(g[c] - e[static_cast<size_t>(c)]) > tolerance) {
                    if (++bad <= 5)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(g[0]) << "," << int(g[1]) << ","
                                      << int(g[2]) << "," << int(g[3]) << " instead of " << e[0] << "," << e[1] << ","
                                      << e[2] << "," << e[3];
                    break;
                }
        }
    EXPECT_EQ(bad, 0) << "pixels that differ";
}

Vertex V(float x, float y, glm::vec4 c, float u = 0, float v = 0) { return Vertex{{x, y}, c, {u, v}}; }

void Quad(SpriteBatch& b, const Texture* t, BlendMode m, float x0, float y0, float x1, float y1, glm::vec4 c) {
    Vertex q[4] = {V(x0, y0, c, 0, 0), V(x1, y0, c, 1, 0), V(x1, y1, c, 1, 1), V(x0, y1, c, 0, 1)};
    b.Quad(t, m, q);
}

class SdlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        DisplayOptions o;
        o.headless = true;
        o.width = 40;
        o.height = 30;
        display = OpenSdlDisplay(o);
    }
    std::unique_ptr<Display> display;
    Renderer& r() { return display->renderer(); }
};

}  // namespace

TEST_F(SdlRendererTest, HeadlessDisplayIsOffscreenSoftwareOfTheAskedSize) {
    EXPECT_TRUE(display->headless());
    EXPECT_NE(display->description().find("software"), std::string::npos) << display->description();
    EXPECT_EQ(display->size(), glm::ivec2(40, 30));
    EXPECT_EQ(r().OutputSize(), glm::ivec2(40, 30));
}

TEST_F(SdlRendererTest, FlatQuadsTexturesAndBlendingMatchTheReference) {
    // A 4x2 texture of distinct texels, drawn at 5 pixels per texel.
    Image img{4, 2, {}};
    const Rgba texels[8] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},     {255, 255, 0, 255},
                            {0, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 255, 255}, {10, 20, 30, 255}};
    for (auto& t : texels)
        for (int c : t) img.rgba.push_back(static_cast<uint8_t>(c));
    auto tex = r().CreateTexture(img);

    r().SetTarget(nullptr);
    r().Clear({0.0f, 0.0f, 0.0f, 1.0f});
    {
        SpriteBatch b(r());
        Quad(b, nullptr, BlendMode::Alpha, 2, 3, 12, 9, {1, 0, 0, 1});       // opaque red
        Quad(b, tex.get(), BlendMode::Alpha, 20, 10, 40, 20, {1, 1, 1, 1});  // the texture at 5 px per texel
        Quad(b, nullptr, BlendMode::Alpha, 6, 5, 16, 15, {0, 0, 1, 0.5f});   // half blue over red and black
    }
    Reference ref(40, 30, {0, 0, 0, 255});
    ref.Fill(2, 3, 12, 9, [](int, int, Rgba) { return Rgba{255, 0, 0, 255}; });
    ref.Fill(20, 10, 40, 20, [&](int x, int y, Rgba) { return texels[((y - 10) / 5) * 4 + (x - 20) / 5]; });
    ref.Fill(6, 5, 16, 15, [](int, int, Rgba d) { return Rgba{d[0] / 2, d[1] / 2, 128 + d[2] / 2, 255}; });
    ExpectSame(r().ReadPixels({0, 0, 40, 30}), ref, 1);
}

TEST_F(SdlRendererTest, TargetsClipsAndReadsOutsideTheTarget) {
    auto target = r().CreateTarget(10, 10);
    r().SetTarget(target);
    r().Clear({0, 1, 0, 1});
    r().SetClip(IntRect{0, 0, 5, 10});
    r().Clear({1, 1, 0, 1});  // only the left half
    r().SetTarget(nullptr);
    r().Clear({0, 0, 0, 1});
    // The viewport cuts the quad at a texel boundary: SDL's software renderer maps texels exactly only
    // where a cut falls on one.
    r().SetViewport(IntRect{11, 0, 29, 30});
    {
        SpriteBatch b(r());
        // The whole target drawn at 2x from (5, 5): the part left of x = 11 is outside the viewport.
        Quad(b, target.get(), BlendMode::None, 5, 5, 25, 25, {1, 1, 1, 1});
    }
    r().SetViewport(std::nullopt);
    Reference ref(40, 30, {0, 0, 0, 255});
    ref.Fill(11, 5, 25, 25, [](int x, int, Rgba) { return x < 15 ? Rgba{255, 255, 0, 255} : Rgba{0, 255, 0, 255}; });
    ExpectSame(r().ReadPixels({0, 0, 40, 30}), ref);

    // A rectangle partly outside reads black, transparent there.
    Image part = r().ReadPixels({35, 25, 10, 10});
    Reference partRef(10, 10, {0, 0, 0, 0});
    partRef.Fill(0, 0, 5, 5, [](int, int, Rgba) { return Rgba{0, 0, 0, 255}; });
    ExpectSame(part, partRef);
}

TEST_F(SdlRendererTest, UpdatedTexturesDrawTheirNewPixelsAndTexturesMayOutliveTheDisplay) {
    auto tex = r().CreateTexture(Image{1, 1, {255, 0, 0, 255}});
    r().UpdateTexture(tex, Image{1, 1, {0, 0, 255, 255}});
    EXPECT_THROW(r().UpdateTexture(tex, Image{2, 1, {0, 0, 0, 0, 0, 0, 0, 0}}), std::invalid_argument);
    r().Clear({0, 0, 0, 1});
    {
        SpriteBatch b(r());
        Quad(b, tex.get(), BlendMode::Alpha, 0, 0, 40, 30, {1, 1, 1, 1});
    }
    Image got = r().ReadPixels({0, 0, 1, 1});
    EXPECT_EQ(got.rgba, (std::vector<uint8_t>{0, 0, 255, 255}));
    display.reset();  // the texture is let go after its renderer: no crash, no leak report
    tex.reset();
}

TEST(SpriteBatch, ConsecutiveQuadsOfOneTextureAndBlendGoOutAsOneCall) {
    NullRenderer r(100, 100);
    auto a = r.CreateTexture(Image{1, 1, {0, 0, 0, 0}});
    auto b = r.CreateTexture(Image{1, 1, {0, 0, 0, 0}});
    {
        SpriteBatch batch(r);
        for (int i = 0; i < 3; ++i) Quad(batch, a.get(), BlendMode::Alpha, 0, 0, 1, 1, {1, 1, 1, 1});
        for (int i = 0; i < 2; ++i) Quad(batch, b.get(), BlendMode::Alpha, 0, 0, 1, 1, {1, 1, 1, 1});
        Quad(batch, b.get(), BlendMode::Additive, 0, 0, 1, 1, {1, 1, 1, 1});
        Quad(batch, a.get(), BlendMode::Alpha, 0, 0, 1, 1, {1, 1, 1, 1});
        EXPECT_EQ(r.stats().drawCalls, 3);  // the last quad is still pending
    }
    EXPECT_EQ(r.stats().drawCalls, 4);
    EXPECT_EQ(r.stats().vertices, 7 * 6);
}
