// Render targets, texture uploads and read-back.
#include "platform/engine/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Renderer.h"

namespace platform {

// Moves pixels between textures in memory and the renderer. Render targets and uploaded textures
// are made on demand and remember the renderer they belong to, so a change of renderer makes them
// anew. ReadPixels reads from the active target or the screen into a texture's memory; the
// graphics copy follows when TextureIn next sees a new revision.
std::shared_ptr<RenderTexture> RenderTexture::active;

RenderTexture::RenderTexture(int width, int height, int depth) : width_(width), height_(height), depth_(depth) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("render texture size must be positive");
}

const std::shared_ptr<render::Texture>& RenderTexture::TargetIn(render::Renderer& renderer) {
    // The size is fixed at construction, so only a missing target or another renderer calls for a
    // new one.
    if (!target_ || owner_ != &renderer) {
        target_ = renderer.CreateTarget(width_, height_);
        owner_ = &renderer;
    }
    return target_;
}

void RenderTexture::Release() {
    target_.reset();
    owner_ = nullptr;
}

// The returned pointer is owned by `t` and lasts until its graphics texture is replaced or
// dropped.
render::Texture* TextureIn(render::Renderer& renderer, Texture2D& t) {
    // The pixels must be exactly four bytes each, 16 for a 2 by 2 texture; otherwise nothing is
    // uploaded.
    if (t.destroyed() || t.width <= 0 || t.height <= 0 ||
        t.pixels.size() != static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4)
        return nullptr;
    if (t.gpuTexture && t.gpuOwner == &renderer && t.gpuRevision == t.revision) return t.gpuTexture.get();
    render::Image image;
    image.width = t.width;
    image.height = t.height;
    image.rgba = t.pixels;
    // The same size in the same renderer is updated in place; anything else needs a new texture.
    if (t.gpuTexture && t.gpuOwner == &renderer && t.gpuTexture->width() == t.width &&
        t.gpuTexture->height() == t.height) {
        renderer.UpdateTexture(t.gpuTexture, image);
    } else {
        t.gpuTexture = renderer.CreateTexture(image);
        t.gpuOwner = &renderer;
    }
    t.gpuRevision = t.revision;
    t.gpuOpaque = true;
    // Looks at alpha bytes only and stops at the first that is not 255.
    for (size_t i = 3; i < t.pixels.size() && t.gpuOpaque; i += 4) t.gpuOpaque = t.pixels[i] == 255;
    return t.gpuTexture.get();
}

void ReadPixels(Texture2D& dest, const Rect& source, int destX, int destY) {
    const int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
    if (w <= 0 || h <= 0) return;
    Engine* engine = Engine::Current();
    render::Renderer* renderer = engine ? engine->renderer() : nullptr;
    render::Image got;
    if (renderer) {
        int targetHeight = 0;
        if (RenderTexture::active) {
            renderer->SetTarget(RenderTexture::active->TargetIn(*renderer));
            targetHeight = RenderTexture::active->height();
        } else {
            // The screen has to hold this frame's picture before it is read.
            engine->backend()->EnsureDrawn(*engine);
            renderer->SetTarget(nullptr);
            targetHeight = renderer->OutputSize().y;
        }
        // Bottom-left rectangle to the renderer's top-left rows.
        const int sx = static_cast<int>(std::floor(source.x));
        // In a target 100 high, y 10 and height 20 give 70, the top row of the rectangle counted
        // from above.
        const int syTop = targetHeight - static_cast<int>(std::floor(source.y)) - h;
        got = renderer->ReadPixels({sx, syTop, w, h});
        // Leaves the renderer drawing to the screen again.
        renderer->SetTarget(nullptr);
    } else {
        got.width = w, got.height = h;
        // Without a renderer the rectangle reads as zeros.
        got.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    }
    // Rows of `got` run from the top; dest rows too, with destY counted from the bottom.
    for (int y = 0; y < h; ++y) {
        // With dest height 100, destY 0 and h 20, the last row read lands in row 99 and the first
        // in row 80.
        const int dy = dest.height - 1 - (destY + (h - 1 - y));
        // Rows and columns outside `dest` are dropped, so the rectangle may hang over its edges.
        if (dy < 0 || dy >= dest.height) continue;
        for (int x = 0; x < w; ++x) {
            const int dx = destX + x;
            if (dx < 0 || dx >= dest.width) continue;
            const uint8_t* s =
                &got.rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            uint8_t* d =
                &dest.pixels[(static_cast<size_t>(dy) * static_cast<size_t>(dest.width) + static_cast<size_t>(dx)) * 4];
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
            d[3] = dest.format == TextureFormat::RGB24 ? 255 : s[3];
        }
    }
}

std::string EncodeToPNG(const Texture2D& t) {
    render::Image image;
    image.width = t.width;
    image.height = t.height;
    image.rgba = t.pixels;
    // Changes the copy only; the texture keeps its alpha bytes.
    if (t.format == TextureFormat::RGB24)
        for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return render::EncodePng(image);
}

}  // namespace platform
