// Packages written to hurt: components that fan out into millions of objects, texts far larger than
// their box, pictures that declare gigapixels, and draws the renderer refuses. Each ends in a clear
// error or a bounded picture, under a memory ceiling.
#include <gtest/gtest.h>

#include "BackEnds.h"
#include "MemoryBound.h"
#include "UiFixture.h"
#include "platform/engine/EngineLog.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/render/Display.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UiPreview.h"

using namespace platform::ui;
using platform::render::Image;

namespace {

// `levels` components, each holding ten of the next; the last holds ten shapes.
std::map<std::string, std::string> FanOut(int levels) {
    std::string items;
    std::map<std::string, std::string> files;
    for (int i = 0; i < levels; ++i) {
        items += std::string(i ? "," : "") + "{\"name\": \"C" + std::to_string(i) + "\"}";
        std::string kids;
        for (int k = 0; k < 10; ++k)
            kids += std::string(k ? "," : "") +
                    (i + 1 < levels
                         ? "{\"type\": \"component\", \"name\": \"k\", \"src\": \"C" + std::to_string(i + 1) + "\"}"
                         : std::string("{\"type\": \"graph\", \"name\": \"g\", \"size\": [1, 1]}"));
        files["C" + std::to_string(i) + ".json"] = "{\"children\": [" + kids + "]}";
    }
    files["package.json"] = "{\"id\": \"fan\", \"items\": [" + items + "]}";
    return files;
}

int OpaquePixels(const Image& img) {
    int n = 0;
    for (size_t i = 3; i < img.rgba.size(); i += 4) n += img.rgba[i] > 128;
    return n;
}

class HostileUi : public uitest::UiTest {};

TEST_F(HostileUi, OneBuildMakesAtMostTheBuildLimitOfObjects) {
    testsupport::MemoryCeiling ceiling(512);
    UIPackage::AddPackageFromFiles(FanOut(4), "fan4");  // 11,111 objects
    EXPECT_TRUE(UIPackage::CreateObject("fan", "C0"));
    UIPackage::RemoveAllPackages();
    UIPackage::AddPackageFromFiles(FanOut(7), "fan7");  // 11,111,111 objects
    try {
        UIPackage::CreateObject("fan", "C0");
        ADD_FAILURE() << "built";
    } catch (const UIPackageError& e) {
        EXPECT_NE(std::string(e.what()).find("the build makes more than 100000 objects, the limit of one build"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(UIPackage::CreateObject("fan", "C5"));  // a build after a refused one starts afresh
}

// Lines far wider and far more than a 400 x 400 box shows: the surface is the box, and what is drawn
// on it is the part of the text the box holds.
TEST_F(HostileUi, TextsRasteriseWhatTheirBoxShows) {
    LARKMOOR_NEEDS_FONTS();
    testsupport::MemoryCeiling ceiling(256);
    TextFormat fmt;
    fmt.size = 512;
    ASSERT_TRUE(TextEngine::HasFont(fmt));
    const struct {
        const char* what;
        std::string text;
        bool wrap;
        AlignType align;
        VertAlignType valign;
    } cases[] = {
        {"one line of 2,000 characters", std::string(2000, 'W'), false, AlignType::Left, VertAlignType::Top},
        {"the same, centred", std::string(2000, 'W'), false, AlignType::Center, VertAlignType::Middle},
        {"20,000 characters wrapped", std::string(20000, 'W'), true, AlignType::Right, VertAlignType::Bottom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fmt.align = c.align;
        fmt.valign = c.valign;
        const TextLayout layout = TextEngine::Layout(fmt, c.text, fmt.size, 400, c.wrap, false, !c.wrap);
        EXPECT_GT(std::max(layout.width, layout.height), 400);
        const auto img = TextEngine::Rasterise(fmt, layout, 400, 400);
        EXPECT_EQ(img->width, 400);
        EXPECT_EQ(img->height, 400);
        EXPECT_GT(OpaquePixels(*img), 400 * 400 / 10) << "the box shows part of a glyph";
    }
    // A text without a box is clamped all the same.
    fmt.size = 24;
    const TextLayout wide = TextEngine::Layout(fmt, std::string(5000, 'W'), fmt.size, 0, false, false, true);
    const auto img = TextEngine::Rasterise(fmt, wide, 0);
    EXPECT_EQ(img->width, TextEngine::kMaxSurfaceSide);
    EXPECT_LE(int64_t(img->width) * img->height, TextEngine::kMaxSurfacePixels);
}

// A text that fits its box is drawn as before: at its own height, aligned in the box.
TEST_F(HostileUi, ATextThatFitsItsBoxIsNotCut) {
    LARKMOOR_NEEDS_FONTS();
    TextFormat fmt;
    fmt.size = 24;
    fmt.align = AlignType::Center;
    const TextLayout layout = TextEngine::Layout(fmt, "化石 fossil", fmt.size, 300, true, false, false);
    const auto img = TextEngine::Rasterise(fmt, layout, 300, 200);
    EXPECT_EQ(img->width, 300);
    EXPECT_EQ(img->height, layout.height);
    int left = img->width, right = 0;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
            if (img->rgba[(size_t(y) * img->width + x) * 4 + 3] > 128)
                left = std::min(left, x), right = std::max(right, x);
    EXPECT_NEAR((left + right) / 2.0, 150, 3);  // centred in the box
    EXPECT_LE(right - left + 1, layout.width);
}

TEST_F(HostileUi, PicturesOverTheImageLimitAreRefusedFromTheirHeader) {
    testsupport::MemoryCeiling ceiling(64);
    // A header claiming 20000 x 20000 (1.6 GB decoded) in front of a few bytes of data.
    std::string png = uitest::SolidPng(1, 1, 0, 0, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + size_t(i)] = char(v >> (24 - 8 * i));
    };
    put32(16, 20000);
    put32(20, 20000);
    const std::map<std::string, std::string> files = {
        {"package.json", R"({"id": "big", "items": [{"name": "huge", "type": "image"}]})"}, {"huge.png", png}};
    try {
        UIPackage::AddPackageFromFiles(files, "big.uiab");
        ADD_FAILURE() << "added";
    } catch (const UIPackageError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "big.uiab/huge.png: image size 20000x20000 is over the image limit of 8192 pixels a side");
    }
}

// Insets wider than their picture loaded and packed, and then every frame failed to draw it.
TEST_F(HostileUi, InsetsLargerThanTheirPictureAreRefusedAsThePackageIsAdded) {
    const std::string png = uitest::SolidPng(8, 8, 255, 0, 0);
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name": "panel", "type": "image", "scale9": [40, 40, 40, 40]})",
         "nine.uiab/package.json: items[0].scale9: the insets [40, 40, 40, 40] do not fit in nine.uiab/panel.png "
         "(8 x 8)"},
        {R"({"name": "panel", "type": "image"}, {"name": "s", "type": "sprite", "atlas": "panel", "rect": [0, 0, 4, 4],
            "scale9": [0, 3, 0, 2]})",
         "nine.uiab/package.json: items[1].scale9: the insets [0, 3, 0, 2] do not fit in its rectangle (4 x 4)"},
    };
    for (const auto& [items, message] : cases) {
        SCOPED_TRACE(items);
        const std::map<std::string, std::string> files = {
            {"package.json", std::string(R"({"id": "nine", "items": [)") + items + "]}"}, {"panel.png", png}};
        try {
            UIPackage::AddPackageFromFiles(files, "nine.uiab");
            ADD_FAILURE() << "added";
        } catch (const UIPackageError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        EXPECT_TRUE(UIPackage::Packages().empty());
    }
}

// A renderer that refuses every draw, as SDL did for texture coordinates out of bounds.
class RefusingRenderer : public platform::render::NullRenderer {
public:
    void DrawGeometry(const platform::render::Texture*, platform::render::BlendMode, const platform::render::Vertex*,
                      int, const int*, int) override {
        ++refused;
        throw std::runtime_error("cannot draw geometry: Values of 'uv' out of bounds");
    }
    int refused = 0;
};

TEST_F(HostileUi, ADrawTheRendererRefusesIsSkippedAndSaidOnce) {
    std::vector<std::string> lines;
    platform::EngineLog::SetSink([&](platform::LogLevel, std::string_view l) { lines.emplace_back(l); });
    platform::EngineLog::SetEcho(false);
    RefusingRenderer renderer;
    UiImage picture;
    picture.pixels = std::make_shared<Image>(platform::render::DecodePng(uitest::SolidPng(4, 4, 255, 0, 0), "red"));
    for (int frame = 0; frame < 3; ++frame) {
        DrawContext dc(renderer);
        dc.DrawImage(glm::mat3(1), ImageSource{std::make_shared<UiImage>(picture), {0, 0, 4, 4}, std::nullopt},
                     {0, 0, 10, 10}, {1, 1, 1, 1});
        EXPECT_NO_THROW(dc.Flush());
    }
    platform::EngineLog::SetSink(nullptr);
    platform::EngineLog::SetEcho(true);
    EXPECT_EQ(renderer.refused, 3);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("UI: a draw was refused and skipped"), std::string::npos) << lines[0];
}

// Nine-slice insets the picture cannot hold (made here, since a package with them is refused as it
// is added) draw the picture stretched, not geometry the renderer refuses.
TEST_F(HostileUi, InsetsLargerThanThePictureDrawItStretched) {
    LARKMOOR_NEEDS_PIXELS();
    platform::render::DisplayOptions o;
    o.headless = true;
    o.width = o.height = 32;
    auto display = platform::render::OpenDisplay(o);
    auto& renderer = display->renderer();
    auto target = renderer.CreateTarget(32, 32);
    renderer.SetTarget(target);
    renderer.Clear({1, 1, 1, 1});
    auto picture = std::make_shared<UiImage>();
    picture->pixels = std::make_shared<Image>(platform::render::DecodePng(uitest::SolidPng(8, 8, 255, 0, 0), "red"));
    {
        DrawContext dc(renderer);
        dc.target = target;
        dc.DrawImage(glm::mat3(1), ImageSource{picture, {0, 0, 8, 8}, Margin{40, 40, 40, 40}}, {4, 4, 20, 20},
                     {1, 1, 1, 1});
        EXPECT_NO_THROW(dc.Flush());
    }
    const Image img = renderer.ReadPixels({0, 0, 32, 32});
    renderer.SetTarget(nullptr);
    auto at = [&](int x, int y) { return &img.rgba[(size_t(y) * 32 + x) * 4]; };
    EXPECT_EQ(at(14, 14)[0], 255);
    EXPECT_EQ(at(14, 14)[1], 0);  // red where the picture lies
    EXPECT_EQ(at(1, 1)[1], 255);  // white around it
}

}  // namespace
