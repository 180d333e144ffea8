// Texts drawn from the shared text atlas look exactly as texts drawn from their own textures, also when
// they change, when the pages fill up and start over, and when a frame holds more text than the pages;
// and many labels cost a few geometry calls instead of one each.
#include <gtest/gtest.h>

#include "PixelFixture.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/TextAtlas.h"
#include "platform/ui/UIGraph.h"
#include "platform/ui/UIText.h"

using namespace platform::ui;
using platform::render::Image;

namespace {

class TextAtlasTest : public uitest::PixelTest {
protected:
    TextAtlasTest() : PixelTest(320, 240) {}
    void SetUp() override {
        PixelTest::SetUp();
        root().SetScreenSize(320, 240);
    }
    Image Draw() { return uitest::DrawStage(display->renderer(), 320, 240, {0.9f, 0.9f, 0.8f, 1}); }
    std::shared_ptr<UIText> Text(const std::string& s, float x, float y, int size, Color c) {
        auto t = std::make_shared<UIText>();
        t->SetFontSize(size);
        t->SetColor(c);
        t->SetText(s);
        t->SetPosition(x, y);
        root().AddChild(t);
        return t;
    }
    // The same stage drawn without the atlas.
    Image Reference() {
        DrawContext* dc = root().drawContext();
        dc->UseTextAtlas(false);
        Image img = Draw();
        dc->UseTextAtlas(true, pageSize, maxPages);
        return img;
    }
    int Differences(const Image& a, const Image& b) {
        int wrong = 0;
        for (size_t i = 0; i < a.rgba.size(); i += 4)
            if (std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) +
                    std::abs(a.rgba[i + 2] - b.rgba[i + 2]) >
                3)
                ++wrong;
        return wrong;
    }
    int pageSize = 2048, maxPages = 4;
};

TEST_F(TextAtlasTest, TextsFromTheAtlasLookAsFromTheirOwnTextures) {
    // Small pages: 128 pixels a side, two of them; the texts below need more, so the pages start over
    // within the frame and what does not fit falls back to its own texture.
    struct Case {
        const char* what;
        int pageSize, maxPages;
    };
    const Case cases[] = {{"large pages", 2048, 4}, {"pages that overflow", 128, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UIRoot::Reset();
        root().SetScreenSize(320, 240);
        pageSize = c.pageSize;
        maxPages = c.maxPages;
        auto bg = std::make_shared<UIGraph>();
        bg->DrawRect(160, 240, 0, {}, {0.1f, 0.2f, 0.5f, 1});
        root().AddChild(bg);
        std::vector<std::shared_ptr<UIText>> texts;
        const char* words[] = {"化石", "挖掘游戏", "Larkmoor 12", "每一块骨头都有故事", "ab", "关卡编辑器"};
        for (int i = 0; i < 18; ++i)
            texts.push_back(Text(words[i % 6], static_cast<float>((i % 3) * 100 + 3),
                                 static_cast<float>(i / 3 * 38 + 2), 14 + (i % 4) * 4,
                                 {i % 2 ? 1.0f : 0.0f, (i % 3) / 2.0f, 0.2f, i % 5 ? 1.0f : 0.5f}));
        Draw();  // the context exists after the first frame
        root().drawContext()->UseTextAtlas(true, pageSize, maxPages);
        const Image first = Draw(), second = Draw();
        const Image want = Reference();
        EXPECT_EQ(Differences(first, want), 0);
        EXPECT_EQ(Differences(second, want), 0);
        platform::render::SavePng(second, (dir / "atlas.png").string());
        // A text that changes keeps or moves its place; one that goes frees it.
        texts[1]->SetText("骨头");
        texts[4]->SetText("a much longer text now");
        texts[7]->RemoveFromParent();
        texts[7].reset();
        const Image changed = Draw();
        if (c.pageSize == 2048) {
            EXPECT_EQ(root().drawContext()->textAtlas()->pageCount(), 1u);
        }
        EXPECT_EQ(Differences(changed, Reference()), 0);
    }
}

// The places the atlas hands out, in page pixels: no two closer than the padding, whatever the mix of
// sizes, and a text that shrinks or grows gets a place of its new size.
TEST_F(TextAtlasTest, PlacesKeepThePaddingBetweenThemAndFollowTheTextsSize) {
    platform::render::NullRenderer r(64, 64);
    constexpr int kPage = 256;
    TextAtlas atlas(r, kPage, 1);
    struct Placed {
        int page;
        platform::render::IntRect rect;
    };
    auto place = [&](const UiImage& image) {
        bool copied = false;
        auto p = atlas.Find(
            image, nullptr, [] {}, copied);
        EXPECT_TRUE(p);
        if (!p) return Placed{-1, {}};
        auto px = [&](float f) { return static_cast<int>(f * kPage + 0.5f); };
        return Placed{0, {px(p->uv.x), px(p->uv.y), px(p->uv.width), px(p->uv.height)}};
    };
    auto image = [](int w, int h) {
        auto i = std::make_shared<UiImage>();
        i->pixels = std::make_shared<Image>();
        i->pixels->width = w;
        i->pixels->height = h;
        i->pixels->rgba.assign(size_t(w) * size_t(h) * 4, 255);
        return i;
    };
    std::vector<std::shared_ptr<UiImage>> images;
    std::vector<Placed> placed;
    for (int i = 0; i < 40; ++i) {
        images.push_back(image(10 + (i * 7) % 30, 12 + (i % 3) * 2));  // shelves of near heights, mixed widths
        placed.push_back(place(*images.back()));
        EXPECT_EQ(placed.back().rect.w, images.back()->pixels->width);
        EXPECT_EQ(placed.back().rect.h, images.back()->pixels->height);
    }
    const int pad = TextAtlas::kPadding;
    for (size_t a = 0; a < placed.size(); ++a)
        for (size_t b = a + 1; b < placed.size(); ++b) {
            const auto &p = placed[a].rect, &q = placed[b].rect;
            const bool apart =
                p.x + p.w + pad <= q.x || q.x + q.w + pad <= p.x || p.y + p.h + pad <= q.y || q.y + q.h + pad <= p.y;
            EXPECT_TRUE(apart) << "texts " << a << " and " << b << " closer than the padding";
        }
    // Changed pixels of another size take a place of that size.
    for (auto [w, h] : {std::pair{5, 12}, std::pair{38, 14}}) {
        images[3]->pixels->width = w;
        images[3]->pixels->height = h;
        images[3]->pixels->rgba.assign(size_t(w) * size_t(h) * 4, 128);
        ++images[3]->version;
        const Placed now = place(*images[3]);
        EXPECT_EQ(now.rect.w, w);
        EXPECT_EQ(now.rect.h, h);
    }
}

TEST_F(TextAtlasTest, ManyLabelsCostAFewGeometryCalls) {
    platform::render::NullRenderer r(1280, 720);
    for (int i = 0; i < 200; ++i)
        Text("化石挖掘游戏" + std::to_string(i), static_cast<float>(i % 4 * 320), static_cast<float>(i / 4 * 14), 12,
             {0, 0, 0, 1});
    root().Draw(r);
    r.ResetStats();
    root().Draw(r);
    const long withAtlas = r.stats().drawCalls;
    EXPECT_LE(withAtlas, 2);
    EXPECT_EQ(r.stats().textureUploads, 0);
    root().drawContext()->UseTextAtlas(false);
    root().Draw(r);
    r.ResetStats();
    root().Draw(r);
    EXPECT_EQ(r.stats().drawCalls, 200);
}

}  // namespace
