// Content scaling: each match rule at pixels on screens of other shapes, touches in design units, the
// safe area in stage units, a resize within its frame, and texts rasterised at the screen's pixels.
#include <gtest/gtest.h>

#include "PixelFixture.h"
#include "platform/engine/DisplayBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/InputScript.h"
#include "platform/lua/LuaState.h"
#include "platform/render/null/NullDisplay.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/render/sdl/SdlDisplay.h"
#include "platform/ui/StageHitTest.h"
#include "platform/ui/UIGraph.h"
#include "platform/ui/UIStage.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UiBinding.h"
#include "platform/ui/UiPreview.h"

using namespace platform::ui;
using platform::render::Image;

namespace {

struct Px {
    int r, g, b;
    bool operator==(const Px&) const = default;
};
Px At(const Image& img, glm::vec2 p) {
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return {-1, -1, -1};
    const uint8_t* q = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
    return {q[0], q[1], q[2]};
}
std::ostream& operator<<(std::ostream& o, const Px& p) { return o << "(" << p.r << "," << p.g << "," << p.b << ")"; }

constexpr Px kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kBlack{0, 0, 0};

// A 200x100 design: a red square in the top-left corner, a blue one anchored to the bottom right and
// a green button anchored to the centre, on a screen component that follows the stage.
const char* kDescriptor = R"({"id": "cs01", "name": "Scaled", "items": [{"name": "Screen"}]})";
const char* kScreen = R"({"size": [200, 100], "children": [
    {"type": "graph", "name": "tl", "size": [10, 10], "fill": "#ff0000"},
    {"type": "graph", "name": "br", "position": [190, 90], "size": [10, 10], "fill": "#0000ff",
     "anchor": ["right", "bottom"]},
    {"type": "graph", "name": "mid", "position": [95, 45], "size": [10, 10], "fill": "#00ff00",
     "anchor": ["centerX", "centerY"]}
  ]})";

class ContentScale : public uitest::PixelTest {
protected:
    void SetUp() override {
        PixelTest::SetUp();
        folder = uitest::WritePackage(dir, "Scaled", kDescriptor, {{"Screen.json", kScreen}});
    }
    // The screen full-stage on a fresh stage of w x h screen pixels scaled from the design.
    UIComponent* Show(float w, float h, ContentScaleMode mode) {
        UIPackage::AddPackage(folder);
        root().SetScreenSize(w, h);
        root().SetContentScale(200, 100, mode);
        auto screen = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("Scaled", "Screen"));
        screen->MakeFullScreen();
        root().AddChild(screen);
        return screen.get();
    }
    std::string folder;
};

TEST_F(ContentScale, EachModePutsTheCornersAndTheCentreWhereItsRuleSays) {
    struct Case {
        ContentScaleMode mode;
        int w, h;
        float factor;
        glm::vec2 stage, origin;
    };
    // A screen taller than the design and one wider than it, for every rule.
    const Case cases[] = {
        {ContentScaleMode::Width, 400, 400, 2, {200, 200}, {0, 0}},
        {ContentScaleMode::Width, 600, 200, 3, {200, 200 / 3.0f}, {0, 0}},
        {ContentScaleMode::Height, 400, 400, 4, {100, 100}, {0, 0}},
        {ContentScaleMode::Height, 600, 200, 2, {300, 100}, {0, 0}},
        {ContentScaleMode::Fit, 400, 400, 2, {200, 100}, {0, 100}},
        {ContentScaleMode::Fit, 600, 200, 2, {200, 100}, {100, 0}},
        {ContentScaleMode::Expand, 400, 400, 2, {200, 200}, {0, 0}},
        {ContentScaleMode::Expand, 600, 200, 2, {300, 100}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ContentScaleModeName(c.mode)) + " at " + std::to_string(c.w) + "x" +
                     std::to_string(c.h));
        PreviewOptions o;
        o.width = c.w;
        o.height = c.h;
        o.contentScale = platform::ui::ContentScale{200, 100, c.mode};
        o.background[3] = 1;  // black
        const Image img = RenderComponent(display->renderer(), folder, "Screen", o);
        ASSERT_EQ(img.width, c.w);
        // Squares' centres: 5 units in from their corners, and the stage's centre.
        const glm::vec2 tl = c.origin + glm::vec2(5) * c.factor;
        const glm::vec2 br = c.origin + (c.stage - glm::vec2(5)) * c.factor;
        const glm::vec2 mid = c.origin + c.stage / 2.0f * c.factor;
        EXPECT_EQ(At(img, tl), kRed);
        EXPECT_EQ(At(img, br), kBlue);
        EXPECT_EQ(At(img, mid), kGreen);
        // Each square is 10 units: its edge lands 10 * factor pixels from where it starts.
        EXPECT_EQ(At(img, c.origin + glm::vec2(10 * c.factor - 1, 1)), kRed);
        EXPECT_EQ(At(img, c.origin + glm::vec2(10 * c.factor + 1, 1)), kBlack);
        // Beside a fitted stage the screen stays as it was (the bars).
        if (c.origin != glm::vec2(0)) {
            EXPECT_EQ(At(img, c.origin / 2.0f), kBlack);
        }
    }
}

TEST_F(ContentScale, TouchesArriveInDesignUnits) {
    // 2 pixels a unit, the stage 100 pixels from the screen's left (bars either side).
    UIComponent* screen = Show(600, 200, ContentScaleMode::Fit);
    UIObject* mid = screen->GetChild("mid");
    mid->SetTouchable(true);
    glm::vec2 touched{-1};
    mid->AddEventListener(EventType::Click, [&](EventContext& c) { touched = c.input.position; });
    // Engine input is screen space, origin bottom left: stage (100, 50) is window (300, 100).
    platform::Input in;
    in.mousePosition = {300, 200 - 100};
    in.mouseDown = in.mouseHeld = true;
    root().ProcessInput(in);
    in.BeginFrame();
    in.mouseUp = true;
    root().ProcessInput(in);
    EXPECT_EQ(touched, glm::vec2(100, 50));
    EXPECT_EQ(root().pointerPosition(), glm::vec2(100, 50));
    // The scene's questions, in screen points, find the same object.
    EXPECT_TRUE(IsPointerOverUI({300, 100}));
    EXPECT_FALSE(IsPointerOverUI({50, 100}));  // in the bar: stage (-25, 50)
    EXPECT_EQ(root().ScreenToStage({50, 100}), glm::vec2(-25, 50));
    EXPECT_EQ(root().StageToScreen({100, 50}), glm::vec2(300, 100));
}

TEST_F(ContentScale, TheSafeAreaIsWhatTheInsetsCoverOfTheStageInItsUnits) {
    struct Case {
        const char* what;
        glm::vec2 design;
        ContentScaleMode mode;
        platform::render::Insets insets;  // of a 400x800 screen
        Margin expected;
    };
    const Case cases[] = {
        {"no scaling: pixels", {0, 0}, ContentScaleMode::Fit, {10, 80, 20, 40}, {10, 20, 80, 40}},
        {"2 pixels a unit", {200, 400}, ContentScaleMode::Width, {10, 80, 20, 40}, {5, 10, 40, 20}},
        {"expand on a taller screen", {200, 200}, ContentScaleMode::Expand, {0, 80, 0, 40}, {0, 0, 40, 20}},
        // A fitted stage 200 pixels below the top: a shallow notch stays in the bar, a deep one reaches in.
        {"fit, notch in the bar", {200, 200}, ContentScaleMode::Fit, {0, 80, 0, 40}, {0, 0, 0, 0}},
        {"fit, deep notch", {200, 200}, ContentScaleMode::Fit, {0, 300, 0, 0}, {0, 0, 50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root().ClearContentScale();
        root().SetScreenSize(400, 800, c.insets);
        if (c.design.x > 0) root().SetContentScale(c.design.x, c.design.y, c.mode);
        const Margin m = root().safeArea();
        EXPECT_FLOAT_EQ(m.left, c.expected.left);
        EXPECT_FLOAT_EQ(m.right, c.expected.right);
        EXPECT_FLOAT_EQ(m.top, c.expected.top);
        EXPECT_FLOAT_EQ(m.bottom, c.expected.bottom);
    }
}

TEST_F(ContentScale, BadDesignSizesAndModesAreRefusedByName) {
    EXPECT_THROW(root().SetContentScale(0, 100, ContentScaleMode::Fit), std::invalid_argument);
    EXPECT_THROW(root().SetContentScale(100, 1e9f, ContentScaleMode::Fit), std::invalid_argument);
    EXPECT_THROW(root().SetContentScale(NAN, 100, ContentScaleMode::Fit), std::invalid_argument);
    try {
        ContentScaleModeByName("stretch");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "unknown content scale mode \"stretch\" (width, height, fit, expand)");
    }
    // Without a content scale a stage unit is a screen pixel, as before.
    EXPECT_EQ(root().size(), glm::vec2(800, 600));
    EXPECT_EQ(root().contentScaleFactor(), 1);
}

TEST_F(ContentScale, TextsAreRasterisedAtTheScreensPixels) {
    // A 20-unit text at 2 pixels a unit draws as a 40-pixel text does on an unscaled stage: the same
    // pixels, not a 20-pixel text stretched.
    auto draw = [&](float factor, int fontSize, float objectScale = 1) {
        root().RemoveChildren(true);
        root().ClearContentScale();
        root().SetScreenSize(240, 120);
        if (factor != 1) root().SetContentScale(240 / factor, 120 / factor, ContentScaleMode::Fit);
        auto t = std::make_shared<UIText>();
        TextFormat f;
        f.size = fontSize;
        f.color = {1, 1, 1, 1};
        t->SetTextFormat(f);
        t->SetText("化石 Fossil");
        t->SetPosition(10 * 2 / factor, 10 * 2 / factor);
        t->SetScale(objectScale, objectScale);
        root().AddChild(t);
        return uitest::DrawStage(display->renderer(), 240, 120, {0, 0, 0, 1});
    };
    const Image native = draw(1, 40);
    const Image scaled = draw(2, 20);
    // A component scaled above the text counts too (the host's error screen is one).
    const Image scaledObject = draw(1, 20, 2);
    // What a stretched raster would show: the 20-pixel text (at 20, 20) with each pixel doubled about
    // the text's corner.
    const Image small = draw(1, 20);
    Image stretched = small;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 240; ++x)
            for (int c = 0; c < 4; ++c)
                stretched.rgba[static_cast<size_t>((y * 240 + x) * 4 + c)] =
                    small.rgba[static_cast<size_t>(((10 + y / 2) * 240 + 10 + x / 2) * 4 + c)];
    auto differing = [&](const Image& a) {
        int n = 0;
        for (size_t i = 0; i < native.rgba.size(); i += 4) n += (native.rgba[i] > 128) != (a.rgba[i] > 128);
        return n;
    };
    int inked = 0;
    for (size_t i = 0; i < native.rgba.size(); i += 4) inked += native.rgba[i] > 128;
    ASSERT_GT(inked, 500);
    EXPECT_LT(differing(scaled), inked / 50) << "the scaled stage's text is not the native one";
    EXPECT_LT(differing(scaledObject), inked / 50) << "the scaled component's text is not the native one";
    EXPECT_GT(differing(stretched), inked / 10) << "the comparison cannot tell a stretched raster";
}

// A huge factor (a 10-unit design on a 1000-pixel screen) does not make a text's raster huge: it stops
// at the size bound and is drawn stretched beyond it.
TEST_F(ContentScale, AHugeFactorKeepsTextRastersBounded) {
    struct Recording : platform::render::NullRenderer {
        using NullRenderer::NullRenderer;
        platform::render::TexturePtr CreateTexture(const Image& image) override {
            largest = std::max({largest, image.width, image.height});
            return NullRenderer::CreateTexture(image);
        }
        int largest = 0;
    } renderer(1000, 1000);
    root().SetScreenSize(1000, 1000);
    root().SetContentScale(10, 10, ContentScaleMode::Fit);
    auto t = std::make_shared<UIText>();
    t->SetAutoSize(AutoSizeType::None);
    t->SetSize(200, 30);
    t->SetText("化石");
    root().AddChild(t);
    root().Draw(renderer);
    EXPECT_GT(renderer.largest, 1000);  // rasterised above the layout's size, as far as it may
    EXPECT_LE(renderer.largest, TextEngine::kMaxSurfaceSide);
}

// The engine's frame with the stage on a null display of w x h (a fresh engine and stage each time).
class ScaledRun : public ContentScale {
protected:
    platform::Engine& Open(int w, int h) {
        engine.reset();
        UIRoot::Reset();
        engine = std::make_unique<platform::Engine>();
        auto d = std::make_unique<platform::render::NullDisplay>(w, h);
        shown = d.get();
        engine->screenWidth = w;
        engine->screenHeight = h;
        engine->SetBackend(std::make_unique<platform::DisplayBackend>(std::move(d)));
        return *engine;
    }
    void TearDown() override {
        engine.reset();
        ContentScale::TearDown();
    }
    std::unique_ptr<platform::Engine> engine;
    platform::render::NullDisplay* shown = nullptr;
};

// Reads the stage in its Update, as a game's script does; it runs before the stage's own component.
struct StageProbe : platform::Component {
    std::function<void()> look;
    void Update() override { look(); }
};

TEST_F(ScaledRun, AResizeReLaysTheStageBeforeAnythingOfItsFrameRuns) {
    platform::Engine& engine = Open(400, 400);
    auto probeObject = platform::GameObject::Create("Probe");
    auto probe = probeObject->AddComponent<StageProbe>();
    UIStage::Attach();
    UIComponent* screen = Show(400, 400, ContentScaleMode::Expand);
    UIObject* br = screen->GetChild("br");
    int sizeEvents = 0;
    screen->AddEventListener(EventType::SizeChanged, [&](EventContext&) { ++sizeEvents; });
    glm::vec2 seenStage{0}, seenCorner{0};
    probe->look = [&] {
        seenStage = root().size();
        seenCorner = br->position();
    };
    engine.Step(1 / 60.0);
    EXPECT_EQ(seenStage, glm::vec2(200, 200));
    EXPECT_EQ(seenCorner, glm::vec2(190, 190));
    // The window turns landscape between two frames.
    shown->nullRenderer().Resize(600, 200);
    shown->insets = {30, 0, 0, 0};
    engine.Step(1 / 60.0);
    EXPECT_EQ(seenStage, glm::vec2(300, 100));
    EXPECT_EQ(seenCorner, glm::vec2(290, 90));
    EXPECT_EQ(sizeEvents, 1);
    EXPECT_EQ(screen->size(), glm::vec2(300, 100));
    EXPECT_FLOAT_EQ(root().safeArea().left, 15);
    EXPECT_EQ(root().screenSize(), glm::vec2(600, 200));
    // A frame without a change leaves it alone.
    engine.Step(1 / 60.0);
    EXPECT_EQ(sizeEvents, 1);
}

TEST_F(ScaledRun, ASizedInputScriptTapsTheSameDesignPointsInAWindowOfAnotherAspect) {
    // Taps at the centre button and at a corner, in the design's own 200x100 space.
    const auto script = std::make_shared<platform::InputScript>(platform::InputScript::Parse(
        "size 200 100\n2 down 0 100 50\n3 up 0 100 50\n4 down 0 5 5\n5 up 0 5 5\n", "taps.txt"));
    for (glm::ivec2 window : {glm::ivec2(200, 100), glm::ivec2(600, 200), glm::ivec2(300, 500)}) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        platform::Engine& engine = Open(window.x, window.y);
        engine.SetInputScript(script);
        UIStage::Attach();
        UIComponent* screen = Show(static_cast<float>(window.x), static_cast<float>(window.y), ContentScaleMode::Fit);
        std::vector<glm::vec2> clicks;
        for (const char* name : {"mid", "tl"}) {
            UIObject* o = screen->GetChild(name);
            o->SetTouchable(true);
            o->AddEventListener(EventType::Click, [&clicks](EventContext& c) { clicks.push_back(c.input.position); });
        }
        for (int i = 0; i < 6; ++i) engine.Step(1 / 60.0);
        ASSERT_EQ(clicks.size(), 2u);
        EXPECT_NEAR(clicks[0].x, 100, 0.01);
        EXPECT_NEAR(clicks[0].y, 50, 0.01);
        EXPECT_NEAR(clicks[1].x, 5, 0.01);
        EXPECT_NEAR(clicks[1].y, 5, 0.01);
    }
}

TEST_F(ContentScale, ScriptsSetTheScaleAndReadTheSafeAreaAndAnchors) {
    platform::lua::State lua;
    BindUiTypes(lua);
    root().SetScreenSize(400, 800, {0, 80, 0, 40});
    lua.DoString(R"(
        local root = Host.UI.UIRoot.inst
        root:SetContentScale(200, 400, "width")
        view = Host.UI.UIComponent()
        view:MakeFullScreen()
        root:AddChild(view)
        badge = Host.UI.UIGraph()
        badge.anchors = { "right", "bottom" }
        ok, err = pcall(function() root:SetContentScale(200, 400, "stretch") end)
        ok2, err2 = pcall(function() badge.anchors = { "middle" } end)
    )",
                 "scaled");
    EXPECT_EQ(testsupport::EvalLua(lua, "Host.UI.UIRoot.inst.contentScaleFactor"), "2.0");
    EXPECT_EQ(testsupport::EvalLua(lua, "Host.UI.UIRoot.inst.safeArea.top"), "40.0");
    EXPECT_EQ(testsupport::EvalLua(lua, "Host.UI.UIRoot.inst.safeArea.bottom"), "20.0");
    EXPECT_EQ(testsupport::EvalLua(lua, "view.width .. 'x' .. view.height"), "200.0x400.0");
    EXPECT_EQ(testsupport::EvalLua(lua, "table.concat(view.anchors, ',')"), "width,height");
    EXPECT_EQ(testsupport::EvalLua(lua, "table.concat(badge.anchors, ',')"), "right,bottom");
    EXPECT_NE(testsupport::EvalLua(lua, "err").find("unknown content scale mode \"stretch\""), std::string::npos);
    EXPECT_NE(testsupport::EvalLua(lua, "err2").find("\"middle\" is none of"), std::string::npos);
    // The screen grows: the full-screen view follows.
    root().SetScreenSize(400, 1000);
    EXPECT_EQ(testsupport::EvalLua(lua, "view.height"), "500.0");
}

}  // namespace
