// Components drawn through the SDL renderer (headless, software) and compared with pictures computed
// here from the package's own numbers.
#include <gtest/gtest.h>

#include "PixelFixture.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UiPreview.h"

using namespace platform::ui;
using platform::render::Image;

namespace {

// Channels are ints, so differences between two pixels can go negative before std::abs.
struct Px {
    int r, g, b, a;
    bool operator==(const Px&) const = default;
};
// Reads a pixel from rows of four bytes each, top row first: in a 48-wide picture (4, 4) starts at
// byte (4 * 48 + 4) * 4 = 784. There is no range check, so x and y must lie inside the picture.
Px At(const Image& img, int x, int y) {
    const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}
// Lets the test framework print a pixel as numbers when a comparison fails.
std::ostream& operator<<(std::ostream& o, const Px& p) {
    return o << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

// A 6x6 picture: a 2-pixel blue frame around a green centre.
std::string FramePng() {
    Image img;
    img.width = img.height = 6;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // Columns and rows 0, 1, 4 and 5 are frame, leaving a 2x2 centre. The 2 matches the
            // scale9 insets in Package(), so slicing cuts exactly along the colour change.
            const bool frame = x < 2 || y < 2 || x >= 4 || y >= 4;
            img.rgba.insert(img.rgba.end(),
                            {0, static_cast<uint8_t>(frame ? 0 : 255), static_cast<uint8_t>(frame ? 255 : 0), 255});
        }
    return platform::render::EncodePng(img);
}

class RenderTest : public uitest::PixelTest {
protected:
    std::string Package(const std::string& main) {
        return uitest::WritePackage(dir, "Pix", R"({"id": "px", "name": "Pix", "items": [{"name": "Main"},
            {"name": "frame", "type": "image", "scale9": [2, 2, 2, 2]}, {"name": "plain", "type": "image", "file": "frame.png"}]})",
                                    {{"Main.json", main}, {"frame.png", FramePng()}});
    }
};

TEST_F(RenderTest, ShapesAndNineSlicedPicturesLandOnTheirPixels) {
    // The shapes don't overlap, so each can be checked on its own. "hidden" and "gone" must leave
    // no trace: the expected picture stays white where they would be.
    const std::string folder = Package(R"({"size": [48, 40], "children": [
        {"type": "graph", "name": "red", "position": [4, 4], "size": [10, 8], "fill": "#ff0000"},
        {"type": "graph", "name": "half", "position": [20, 4], "size": [8, 8], "fill": "#0000ff80"},
        {"type": "image", "name": "nine", "src": "frame", "position": [4, 20], "size": [30, 12]},
        {"type": "image", "name": "hidden", "src": "frame", "position": [40, 30], "visible": false},
        {"type": "graph", "name": "gone", "position": [40, 0], "size": [8, 8], "fill": "#ffffff", "alpha": 0}
    ]})");
    PreviewOptions o;
    o.background[0] = o.background[1] = o.background[2] = 1;
    o.background[3] = 1;  // white
    // The picture comes out at the component's own 48x40, not at the 64x64 of the display.
    const Image img = RenderComponent(display->renderer(), folder, "Main", o);
    ASSERT_EQ(img.width, 48);
    ASSERT_EQ(img.height, 40);
    // The picture these numbers describe.
    Image want;
    want.width = 48, want.height = 40;
    want.rgba.assign(48 * 40 * 4, 255);
    auto set = [&](int x, int y, Px p) {
        uint8_t* d = &want.rgba[(static_cast<size_t>(y) * 48 + x) * 4];
        d[0] = static_cast<uint8_t>(p.r), d[1] = static_cast<uint8_t>(p.g), d[2] = static_cast<uint8_t>(p.b),
        d[3] = static_cast<uint8_t>(p.a);
    };
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 14; ++x) set(x, y, {255, 0, 0, 255});
    // Alpha 0x80 is 128 of 255, so white shows through in red and green as 255 - 128 = 127, while
    // blue stays at 255.
    for (int y = 4; y < 12; ++y)
        for (int x = 20; x < 28; ++x) set(x, y, {127, 127, 255, 255});  // blue at half over white
    // Position (4, 20) and size 30x12 cover x 4 to 33 and y 20 to 31. The frame keeps its 2
    // pixels, so the 2x2 centre stretches to 26x8.
    for (int y = 20; y < 32; ++y)
        for (int x = 4; x < 34; ++x) {
            const bool frame = x < 6 || y < 22 || x >= 32 || y >= 30;  // corners and edges keep 2 pixels
            set(x, y, frame ? Px{0, 0, 255, 255} : Px{0, 255, 0, 255});
        }
    int wrong = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) {
            const Px got = At(img, x, y), exp = At(want, x, y);
            // Two steps of slack per channel allow for rounding in blending and scaling; alpha
            // isn't compared.
            const bool close =
                std::abs(got.r - exp.r) <= 2 && std::abs(got.g - exp.g) <= 2 && std::abs(got.b - exp.b) <= 2;
            // Every wrong pixel is counted, but just the first five are printed.
            if (!close && wrong++ < 5) ADD_FAILURE() << "pixel " << x << "," << y << ": " << got << ", wanted " << exp;
        }
    EXPECT_EQ(wrong, 0);
    platform::render::SavePng(img, (dir / "shapes.png").string());
}

TEST_F(RenderTest, ChineseTextIsDrawnInsideItsBoxInItsColour) {
    const std::string folder = Package(R"({"size": [200, 60], "children": [
        {"type": "text", "name": "t", "position": [10, 10], "text": "化石挖掘", "fontSize": 24, "color": "#00ff00"}]})");
    UIPackage::AddPackage(folder);
    // This copy is made to measure the text box; the pixels come from RenderComponent below.
    auto probe = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("Pix", "Main"));
    auto* t = probe->GetChildAs<UIText>("t");
    ASSERT_TRUE(TextEngine::HasFont(t->textFormat())) << "install fonts-noto-cjk";
    const glm::vec2 box = t->size();
    // A full-width character is about as wide as the font size, so four at 24 come to roughly 96,
    // well between 80 and 120.
    EXPECT_GT(box.x, 4 * 20);  // four wide characters
    EXPECT_LT(box.x, 4 * 30);
    const Image img = RenderComponent(display->renderer(), folder, "Main");
    int inside = 0, outside = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const Px p = At(img, x, y);
            if (p.a == 0) continue;
            const bool in = x >= 10 && y >= 10 && x < 10 + box.x && y < 10 + box.y;
            (in ? inside : outside)++;
            // Smoothed edges of strokes are partly transparent, so the colour is checked on solid
            // pixels alone. Alpha is set to 0 on both sides to leave it out of the comparison.
            if (in && p.a == 255) {
                EXPECT_EQ((Px{p.r, p.g, p.b, 0}), (Px{0, 255, 0, 0})) << x << "," << y;
            }
        }
    EXPECT_GT(inside, 150);  // the strokes of four characters
    EXPECT_EQ(outside, 0);
    platform::render::SavePng(img, (dir / "text.png").string());
}

// Four cells of 15 make 60 pixels of content in a view of 20. The first fills y 10 to 24, and the
// second starts at 25 and must be cut at 30, so the view is solid red with nothing outside it.
TEST_F(RenderTest, ScrolledListsAreClippedToTheirView) {
    const std::string folder = uitest::WritePackage(
        dir, "Clip", R"({"id": "cl", "name": "Clip", "items": [{"name": "Main"}, {"name": "Cell"}]})",
        {{"Main.json", R"({"size": [40, 40], "children": [
            {"type": "list", "name": "l", "position": [10, 10], "size": [20, 20], "defaultItem": "Cell", "scroll": {"direction": "vertical", "bars": false},
             "items": [{}, {}, {}, {}]}]})"},
         {"Cell.json",
          R"({"size": [20, 15], "extension": "button", "children": [{"type": "graph", "name": "bg", "size": [20, 15], "fill": "#ff0000"}]})"}});
    const Image img = RenderComponent(display->renderer(), folder, "Main");
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool in = x >= 10 && x < 30 && y >= 10 && y < 30;
            EXPECT_EQ(At(img, x, y).a, in ? 255 : 0) << x << "," << y;
            // Stops at the first bad pixel; a clipping fault could otherwise print hundreds of
            // lines.
            if (::testing::Test::HasFailure()) return;
        }
}

// A composition is drawn where the caret is, underlined; committed, the underline goes.
TEST_F(RenderTest, InputMethodCompositionIsUnderlinedAtTheCaret) {
    root().SetScreenSize(64, 64);
    auto in = std::make_shared<UIInput>();
    in->SetSize(64, 30);
    in->SetFontSize(16);
    in->SetColor({1, 0, 0, 1});
    in->SetText("关");
    root().AddChild(in);
    root().SetFocus(in.get());
    in->SetCaretPosition(0);
    in->SetComposition("mm", 2);
    const TextFormat& f = in->textFormat();
    const int a = 0, b = TextEngine::MeasureLine(f, "mm", f.size);
    const int underline = in->layout().lineHeight - 2;
    ASSERT_GT(b, 8) << "no font";
    auto draw = [&] { return uitest::DrawStage(display->renderer(), 64, 64, {1, 1, 1, 1}); };
    auto redRun = [&](const Image& img) {
        int red = 0;
        for (int x = a + 1; x < b - 1; ++x) red += At(img, x, underline) == Px{255, 0, 0, 255};
        return red;
    };
    const Image composing = draw();
    platform::render::SavePng(composing, (dir / "composing.png").string());
    EXPECT_EQ(redRun(composing), b - a - 2) << "the underline under \"mm\"";
    EXPECT_EQ(in->layout().lines.front(), "mm关");
    root().TypeText("木");
    const Image committed = draw();
    EXPECT_LT(redRun(committed), (b - a - 2) / 2);
    EXPECT_EQ(in->text(), "木关");
}

}  // namespace

namespace {

// One font file opened once serves every size: a size asked for after another is that size again,
// in measures and in pixels.
TEST(TextSizes, ASizeAskedAgainAfterAnotherMeasuresAndDrawsAsTheFirstTime) {
    TextFormat fmt;
    ASSERT_TRUE(TextEngine::HasFont(fmt)) << "install fonts-noto-cjk";
    const std::string text = "Fossil 化石";
    const TextLayout small = TextEngine::Layout(fmt, text, 16, 0, false, false, true);
    const auto smallPixels = TextEngine::Rasterise(fmt, small, 0);
    const int smallWidth = TextEngine::MeasureLine(fmt, text, 16);
    const int smallHeight = TextEngine::LineHeight(fmt, 16);

    const int largeWidth = TextEngine::MeasureLine(fmt, text, 48);
    const int largeHeight = TextEngine::LineHeight(fmt, 48);
    // 48 is three times 16; asking for more than double leaves room for rounding and hinting.
    EXPECT_GT(largeWidth, 2 * smallWidth);
    EXPECT_GT(largeHeight, 2 * smallHeight);
    // The result is dropped on purpose: the large size has to be drawn as well as measured before
    // the small one is asked for again.
    TextEngine::Rasterise(fmt, TextEngine::Layout(fmt, text, 48, 0, false, false, true), 0);

    EXPECT_EQ(TextEngine::MeasureLine(fmt, text, 16), smallWidth);
    EXPECT_EQ(TextEngine::LineHeight(fmt, 16), smallHeight);
    const TextLayout again = TextEngine::Layout(fmt, text, 16, 0, false, false, true);
    EXPECT_EQ(again.width, small.width);
    EXPECT_EQ(again.height, small.height);
    const auto againPixels = TextEngine::Rasterise(fmt, again, 0);
    // Two empty buffers would compare equal, so there must be pixels before the comparison means
    // anything.
    ASSERT_GT(smallPixels->rgba.size(), 0u);
    EXPECT_EQ(againPixels->rgba, smallPixels->rgba);
    // Back to the large size: as measured the first time.
    EXPECT_EQ(TextEngine::MeasureLine(fmt, text, 48), largeWidth);
}

}  // namespace
