// SDL_Renderer drawing: textures, targets, clipping, geometry, read-back.
#include "platform/render/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace platform::render {
namespace {

class SdlTexture : public Texture {
public:
    SdlTexture(SDL_Texture* t, int w, int h, bool target, std::weak_ptr<const bool> alive)
        : texture(t), w_(w), h_(h), target_(target), alive_(std::move(alive)) {}
    // A texture that outlives its renderer has already been freed with it.
    ~SdlTexture() override {
        if (!alive_.expired()) SDL_DestroyTexture(texture);
    }
    int width() const override { return w_; }
    int height() const override { return h_; }
    bool isTarget() const override { return target_; }
    SDL_Texture* texture;

private:
    int w_, h_;
    bool target_;
    std::weak_ptr<const bool> alive_;
};

std::runtime_error SdlError(const std::string& what) { return std::runtime_error(what + ": " + SDL_GetError()); }

SDL_BlendMode ToSdl(BlendMode b) {
    switch (b) {
        case BlendMode::None: return SDL_BLENDMODE_NONE;
        case BlendMode::Alpha: return SDL_BLENDMODE_BLEND;
        case BlendMode::Additive: return SDL_BLENDMODE_ADD;
        case BlendMode::Multiply: return SDL_BLENDMODE_MOD;
    }
    return SDL_BLENDMODE_BLEND;
}

Uint8 Byte(float c) { return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

std::optional<IntRect> Intersect(const std::optional<IntRect>& a, const std::optional<IntRect>& b) {
    if (!a) return b;
    if (!b) return a;
    int x0 = std::max(a->x, b->x), y0 = std::max(a->y, b->y);
    int x1 = std::min(a->x + a->w, b->x + b->w), y1 = std::min(a->y + a->h, b->y + b->h);
    return IntRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    if (!renderer_) throw std::invalid_argument("SdlRenderer: no SDL renderer");
    SDL_RendererInfo info{};
    const bool known = SDL_GetRendererInfo(renderer_, &info) == 0;
    software_ = known && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    const std::string name = known && info.name ? info.name : "";
    if (name == "opengl" || name == "opengles2")
        glFlush_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
}

SdlRenderer::~SdlRenderer() {
    Settle();
    SDL_SetRenderTarget(renderer_, nullptr);
    target_.reset();
}

glm::ivec2 SdlRenderer::OutputSize() const {
    // The screen's size, whatever the current target.
    SDL_Texture* current = SDL_GetRenderTarget(renderer_);
    if (current) SDL_SetRenderTarget(renderer_, nullptr);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (current) SDL_SetRenderTarget(renderer_, current);
    return {w, h};
}

glm::ivec2 SdlRenderer::TargetSize() const {
    if (target_) return {target_->width(), target_->height()};
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {w, h};
}

TexturePtr SdlRenderer::CreateTexture(const Image& image) {
    if (image.width <= 0 || image.height <= 0) throw std::invalid_argument("texture size must be positive");
    if (image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        throw std::invalid_argument("CreateTexture: image size and pixel count disagree");
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!t) throw SdlError("cannot create a texture");
    auto texture = std::make_shared<SdlTexture>(t, image.width, image.height, false, alive_);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    if (SDL_UpdateTexture(t, nullptr, image.rgba.data(), image.width * 4) != 0) throw SdlError("cannot fill a texture");
    ++stats_.textureUploads;
    return texture;
}

void SdlRenderer::UpdateTexture(const TexturePtr& texture, const Image& image) {
    auto* t = dynamic_cast<SdlTexture*>(texture.get());
    if (!t || t->isTarget() || t->width() != image.width || t->height() != image.height ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        throw std::invalid_argument("UpdateTexture: size differs from the texture's");
    if (SDL_UpdateTexture(t->texture, nullptr, image.rgba.data(), image.width * 4) != 0)
        throw SdlError("cannot fill a texture");
    ++stats_.textureUploads;
}

TexturePtr SdlRenderer::CreateTarget(int width, int height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("target size must be positive");
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!t) throw SdlError("cannot create a render target");
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return std::make_shared<SdlTexture>(t, width, height, true, alive_);
}

void SdlRenderer::SetTarget(const TexturePtr& target) {
    Settle();
    auto* t = target ? dynamic_cast<SdlTexture*>(target.get()) : nullptr;
    if (target && (!t || !t->isTarget()))
        throw std::invalid_argument("SetTarget: not a render target of this renderer");
    if (SDL_SetRenderTarget(renderer_, t ? t->texture : nullptr) != 0) throw SdlError("cannot set the render target");
    target_ = target;
    viewport_.reset();
    clip_.reset();
    ApplyClip();
}

// The viewport bounds drawing like a clip; vertex positions stay relative to the target, so SDL's own
// viewport (which moves the origin) is left at the whole target.
void SdlRenderer::SetViewport(const std::optional<IntRect>& viewport) {
    viewport_ = viewport;
    ApplyClip();
}

void SdlRenderer::SetClip(const std::optional<IntRect>& clip) {
    clip_ = clip;
    ApplyClip();
}

void SdlRenderer::ApplyClip() {
    auto r = Intersect(viewport_, clip_);
    if (!r) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    SDL_Rect rect{r->x, r->y, r->w, r->h};
    // An empty rectangle would switch clipping off; clip to a point outside the target instead.
    if (rect.w <= 0 || rect.h <= 0) rect = SDL_Rect{-2, -2, 1, 1};
    SDL_RenderSetClipRect(renderer_, &rect);
}

void SdlRenderer::Clear(const glm::vec4& color) {
    Settle();
    SDL_SetRenderDrawColor(renderer_, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a));
    auto r = Intersect(viewport_, clip_);
    const glm::ivec2 size = TargetSize();
    // A clear of the whole target (a full-screen camera's) stays a clear: far cheaper than a fill
    // for a software GL, which shades every pixel of a fill.
    if (!r || (r->x <= 0 && r->y <= 0 && r->x + r->w >= size.x && r->y + r->h >= size.y)) {
        SDL_RenderClear(renderer_);
        return;
    }
    // SDL_RenderClear ignores the clip; fill the clipped area instead, replacing what is there.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_Rect rect{r->x, r->y, r->w, r->h};
    if (rect.w > 0 && rect.h > 0) SDL_RenderFillRect(renderer_, &rect);
}

void SdlRenderer::DrawGeometry(const Texture* texture, BlendMode blend, const Vertex* vertices, int vertexCount,
                               const int* indices, int indexCount) {
    if (vertexCount <= 0) return;
    Settle();
    SDL_Texture* t = nullptr;
    if (texture) {
        auto* st = dynamic_cast<const SdlTexture*>(texture);
        if (!st) throw std::invalid_argument("DrawGeometry: texture of another renderer");
        t = st->texture;
        SDL_SetTextureBlendMode(t, ToSdl(blend));
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, ToSdl(blend));
    }
    scratch_.resize(static_cast<size_t>(vertexCount));
    // Batched sprites mostly share one tint: convert a colour once for the run of vertices that has it.
    glm::vec4 lastColor = vertices[0].color;
    SDL_Color lastBytes{Byte(lastColor.r), Byte(lastColor.g), Byte(lastColor.b), Byte(lastColor.a)};
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        if (v.color != lastColor) {
            lastColor = v.color;
            lastBytes = {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)};
        }
        scratch_[static_cast<size_t>(i)] = SDL_Vertex{{v.position.x, v.position.y}, lastBytes, {v.uv.x, v.uv.y}};
    }
    if (software_) {
        // The software rasteriser truncates positions to whole pixels and texture coordinates to
        // whole texels; rounding first keeps a corner computed as 9.99999 on pixel 10, where a GPU
        // puts it too.
        const float tw = texture ? float(texture->width()) : 1.0f, th = texture ? float(texture->height()) : 1.0f;
        for (auto& v : scratch_) {
            v.position.x = std::round(v.position.x);
            v.position.y = std::round(v.position.y);
            if (texture) {
                v.tex_coord.x = std::round(v.tex_coord.x * tw) / tw;
                v.tex_coord.y = std::round(v.tex_coord.y * th) / th;
            }
        }
    }
    if (!glFlush_ || indexCount <= 0) {
        if (SDL_RenderGeometry(renderer_, t, scratch_.data(), vertexCount, indexCount > 0 ? indices : nullptr,
                               indexCount > 0 ? indexCount : 0) != 0)
            throw SdlError("cannot draw geometry");
        trianglesSinceFlush_ += (indexCount > 0 ? indexCount : vertexCount) / 3;
    } else {
        // Whole triangles, at most kTrianglesPerFlush between two flushes (see the top of the header).
        for (int at = 0; at < indexCount;) {
            const int room = std::max(kTrianglesPerFlush - trianglesSinceFlush_, 1) * 3;
            const int n = std::min(indexCount - at, room);
            if (SDL_RenderGeometry(renderer_, t, scratch_.data(), vertexCount, indices + at, n) != 0)
                throw SdlError("cannot draw geometry");
            at += n;
            trianglesSinceFlush_ += n / 3;
            if (trianglesSinceFlush_ >= kTrianglesPerFlush) HandOver();
        }
    }
    ++stats_.drawCalls;
    stats_.vertices += indexCount > 0 ? indexCount : vertexCount;
}

Image SdlRenderer::ReadPixels(const IntRect& rect) {
    Settle();
    if (rect.w <= 0 || rect.h <= 0) throw std::invalid_argument("ReadPixels: empty rectangle");
    glm::ivec2 size = TargetSize();
    Image image;
    image.width = rect.w;
    image.height = rect.h;
    image.rgba.assign(static_cast<size_t>(rect.w) * static_cast<size_t>(rect.h) * 4, 0);
    // Only the part inside the target is read; the rest stays transparent black.
    int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    int x1 = std::min(rect.x + rect.w, size.x), y1 = std::min(rect.y + rect.h, size.y);
    if (x1 <= x0 || y1 <= y0) return image;
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    // Reading ignores the clip rectangle, but drop it so no back end gets clever.
    SDL_RenderSetClipRect(renderer_, nullptr);
    std::vector<uint8_t> part(static_cast<size_t>(r.w) * static_cast<size_t>(r.h) * 4);
    int rc = SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, part.data(), r.w * 4);
    ApplyClip();
    if (rc != 0) throw SdlError("cannot read pixels");
    for (int y = 0; y < r.h; ++y)
        std::copy_n(part.data() + static_cast<size_t>(y) * static_cast<size_t>(r.w) * 4, static_cast<size_t>(r.w) * 4,
                    image.rgba.data() + (static_cast<size_t>(y + y0 - rect.y) * static_cast<size_t>(rect.w) +
                                         static_cast<size_t>(x0 - rect.x)) *
                                            4);
    return image;
}

void SdlRenderer::Settle() {
    if (!swapPending_) return;
    swapPending_ = false;
    SDL_RenderPresent(renderer_);
}

void SdlRenderer::Present() {
    Settle();  // a frame that drew nothing after the last one: that one is due first
    ++stats_.presents;
    if (!glFlush_) {
        SDL_RenderPresent(renderer_);
        return;
    }
    HandOver();
    swapPending_ = true;
}

void SdlRenderer::HandOver() {
    SDL_RenderFlush(renderer_);
    glFlush_();
    trianglesSinceFlush_ = 0;
}

}  // namespace platform::render
