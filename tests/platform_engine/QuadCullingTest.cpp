// Quads that opaque quads drawn after them hide: which are left out, and that leaving them out
// changes no pixel.
#include <gtest/gtest.h>

#include <random>

#include "BackEnds.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/QuadCulling.h"
#include "platform/engine/Renderers.h"
#include "platform/render/SpriteBatch.h"

using namespace platform;

namespace {

// An axis-aligned quad over [x0, x1] x [y0, y1], corners around its edge.
DrawQuad Box(float x0, float y0, float x1, float y1, render::BlendMode blend = render::BlendMode::None) {
    DrawQuad q;
    q.blend = blend;
    const glm::vec2 at[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) q.corners[i].position = at[i];
    return q;
}

DrawQuad Turned(DrawQuad q) {
    for (auto& v : q.corners) v.position = {v.position.x + v.position.y * 0.1f, v.position.y};
    return q;
}

// What hides what, in drawing order (the last drawn on top).
TEST(QuadCulling, OnlyOpaqueAxisAlignedQuadsDrawnLaterHide) {
    const render::IntRect viewport{0, 0, 100, 100};
    const DrawQuad under = Box(20.3f, 20.3f, 30.6f, 30.6f);
    struct Case {
        const char* what;
        std::vector<DrawQuad> quads;
        std::vector<QuadState> states, expected;
    } cases[] = {
        {"an opaque quad over it",
         {under, Box(10, 10, 40, 40)},
         {QuadState::Drawn, QuadState::Drawn},
         {QuadState::Hidden, QuadState::Drawn}},
        {"drawn before it",
         {Box(10, 10, 40, 40), under},
         {QuadState::Drawn, QuadState::Drawn},
         {QuadState::Drawn, QuadState::Drawn}},
        {"a blended one",
         {under, Box(10, 10, 40, 40, render::BlendMode::Alpha)},
         {QuadState::Drawn, QuadState::Drawn},
         {QuadState::Drawn, QuadState::Drawn}},
        {"a turned one",
         {under, Turned(Box(0, 10, 60, 40))},
         {QuadState::Drawn, QuadState::Drawn},
         {QuadState::Drawn, QuadState::Drawn}},
        // The under quad may paint pixel 20 (20.3 rounds to 20; the centre 20.5 is inside). A cover
        // from 20.5 paints it under the GPU's rule, not under the software renderer's; from 20.4, under
        // both.
        {"one that may leave its first column",
         {under, Box(20.5f, 10, 40, 40)},
         {QuadState::Drawn, QuadState::Drawn},
         {QuadState::Drawn, QuadState::Drawn}},
        // Its last column likewise: 30.6 may paint pixel 30 (centre 30.5), a cover to 30.5 paints it
        // under the software renderer's rule only.
        {"one that may leave its last column",
         {under, Box(10, 10, 30.5f, 40)},
         {QuadState::Drawn, QuadState::Drawn},
         {QuadState::Drawn, QuadState::Drawn}},
        {"one that paints its first column everywhere",
         {under, Box(20.4f, 10, 40, 40)},
         {QuadState::Drawn, QuadState::Drawn},
         {QuadState::Hidden, QuadState::Drawn}},
        {"two halves side by side",
         {under, Box(10, 10, 26, 40), Box(26, 10, 40, 40)},
         {QuadState::Drawn, QuadState::Drawn, QuadState::Drawn},
         {QuadState::Hidden, QuadState::Drawn, QuadState::Drawn}},
        {"something else drawn in between",
         {under, Box(0, 0, 0, 0), Box(10, 10, 40, 40)},
         {QuadState::Drawn, QuadState::NotAQuad, QuadState::Drawn},
         {QuadState::Drawn, QuadState::NotAQuad, QuadState::Drawn}},
        {"a cover of only the part in the viewport",
         {Box(-20, 90, 10, 120), Box(0, 80, 20, 100)},
         {QuadState::Drawn, QuadState::Drawn},
         {QuadState::Hidden, QuadState::Drawn}},
        {"nothing, outside the viewport",
         {Box(150, 150, 160, 160), Box(0, 0, 1, 1)},
         {QuadState::Drawn, QuadState::Drawn},
         {QuadState::Hidden, QuadState::Drawn}},
        {"no opaque quad at all",
         {under, Box(10, 10, 40, 40, render::BlendMode::Alpha)},
         {QuadState::Drawn, QuadState::Drawn},
         {QuadState::Drawn, QuadState::Drawn}},
    };
    for (Case& c : cases) {
        HideCoveredQuads(c.quads, c.states, viewport);
        EXPECT_EQ(c.states, c.expected) << c.what;
    }
}

// Rows wider than a few words: a gap in any word of a row leaves the range uncovered, and one past
// the covered columns too.
TEST(QuadCulling, TheCoverGridChecksEveryWordOfARow) {
    CoverGrid grid;
    grid.Reset({0, 0, 300, 2});
    grid.Cover(0, 0, 300, 2);
    EXPECT_TRUE(grid.Covered(0, 0, 300, 2));
    for (int gap : {10, 70, 140, 200, 290}) {
        grid.Uncover();
        grid.Cover(0, 0, gap, 2);
        grid.Cover(gap + 1, 0, 300, 2);
        EXPECT_FALSE(grid.Covered(0, 0, 300, 2)) << "a gap at column " << gap;
        EXPECT_TRUE(grid.Covered(0, 0, gap, 2)) << "left of the gap at " << gap;
        EXPECT_TRUE(grid.Covered(gap + 1, 0, 300, 2)) << "right of the gap at " << gap;
    }
}

// A camera drawing many overlapping sprites (opaque and not, turned and not, textured and flat) at
// fractional places gives the same pixels as drawing every one of them, and draws fewer.
TEST(QuadCulling, LeavingHiddenSpritesOutChangesNoPixel) {
    LARKMOOR_NEEDS_PIXELS();
    constexpr int W = 96, H = 64;
    Engine engine;
    engine.screenWidth = W;
    engine.screenHeight = H;
    render::DisplayOptions o;
    o.headless = true;
    o.width = W;
    o.height = H;
    auto display = render::OpenDisplay(o);
    render::Renderer& renderer = display->renderer();

    auto cam = GameObject::Create("cam");
    cam->transform().localPosition = {0, 0, -10};
    auto camera = cam->AddComponent<Camera>();
    camera->orthographicSize = H / 2.0f;  // a unit a pixel
    camera->backgroundColor = {0, 0, 0.5f, 1};
    auto checker = Texture2D::Create(4, 4);
    for (size_t i = 0; i < checker->pixels.size(); i += 4) {
        const bool on = (i / 4 + i / 16) % 2;
        checker->pixels[i] = on ? 255 : 30, checker->pixels[i + 1] = 200, checker->pixels[i + 2] = 40;
        checker->pixels[i + 3] = 255;
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-W / 2.0f, W / 2.0f), y(-H / 2.0f, H / 2.0f), side(3, 14), unit(0, 1);
    std::vector<SpriteRenderer*> sprites;
    for (int i = 0; i < 400; ++i) {
        auto g = GameObject::Create("s");
        g->transform().localPosition = {x(rng), y(rng), 0};
        if (i % 9 == 0) g->transform().localRotation = glm::angleAxis(0.3f, glm::vec3(0, 0, 1));
        auto s = g->AddComponent<SpriteRenderer>();
        s->size = {side(rng), side(rng)};
        s->color = {unit(rng), unit(rng), unit(rng), i % 7 == 0 ? 0.6f : 1.0f};
        if (i % 2) s->texture = checker;
        sprites.push_back(s.get());
    }

    renderer.ResetStats();
    RenderCamera(*camera, renderer);
    const render::Image culled = renderer.ReadPixels({0, 0, W, H});
    const long culledVertices = renderer.stats().vertices;

    // Every sprite, one after the other, as the camera would without leaving any out.
    renderer.ResetStats();
    renderer.SetTarget(nullptr);
    renderer.Clear(camera->backgroundColor);
    {
        render::SpriteBatch batch(renderer);
        DrawContext ctx(renderer, batch, *camera);
        for (SpriteRenderer* s : sprites) s->Draw(ctx);
        batch.Flush();
    }
    const render::Image all = renderer.ReadPixels({0, 0, W, H});
    EXPECT_LT(culledVertices, renderer.stats().vertices * 3 / 4) << "too few sprites hidden to show anything";
    int differences = 0;
    for (size_t i = 0; i < all.rgba.size(); ++i) differences += all.rgba[i] != culled.rgba[i];
    EXPECT_EQ(differences, 0);
}

}  // namespace
