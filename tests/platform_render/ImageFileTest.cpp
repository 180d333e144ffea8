// PNG round trips and the counting back end.
#include <gtest/gtest.h>

#include "platform/render/ImageFile.h"
#include "platform/render/null/NullRenderer.h"

using namespace platform::render;

// Encodes small images to PNG and decodes them again, feeds both directions bad input, and checks
// the counters of the renderer that only counts. The pixels include one with colour under zero
// alpha, which would be lost if colours were multiplied by alpha on the way.
TEST(ImageFile, PngRoundTripKeepsEveryPixelAndAlpha) {
    Image image;
    image.width = 3;
    image.height = 2;
    image.rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    const Image back = DecodePng(EncodePng(image), "round trip");
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, image.rgba);
}

TEST(ImageFile, DamagedBytesAreAnErrorNamingTheSource) {
    std::string png = EncodePng(Image{1, 1, {1, 2, 3, 4}});
    png.resize(png.size() / 2);
    try {
        DecodePng(png, "Texture/broken.png");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Texture/broken.png"), std::string::npos) << e.what();
    }
    // A 2x2 image needs 16 bytes and this one has 4, so it is refused before encoding.
    EXPECT_THROW(EncodePng(Image{2, 2, {0, 0, 0, 0}}), std::invalid_argument);
}

TEST(NullRenderer, CountsDrawCallsAndVertices) {
    NullRenderer r(64, 32);
    auto tex = r.CreateTexture(Image{1, 1, {255, 255, 255, 255}});
    Vertex quad[4];
    const int idx[6] = {0, 1, 2, 2, 1, 3};
    r.DrawGeometry(tex.get(), BlendMode::Alpha, quad, 4, idx, 6);
    r.DrawGeometry(nullptr, BlendMode::None, quad, 3, nullptr, 0);
    r.Present();
    EXPECT_EQ(r.stats().drawCalls, 2);
    // An indexed draw counts its indices, not its distinct vertices: 6 for the quad plus 3 for the
    // unindexed triangle.
    EXPECT_EQ(r.stats().vertices, 9);
    EXPECT_EQ(r.stats().textureUploads, 1);
    EXPECT_EQ(r.stats().presents, 1);
    EXPECT_EQ(r.OutputSize(), glm::ivec2(64, 32));
    // The 8 bytes are right for 2x1, so what is refused is the size differing from the 1x1
    // texture.
    EXPECT_THROW(r.UpdateTexture(tex, Image{2, 1, std::vector<uint8_t>(8)}), std::invalid_argument);
}
