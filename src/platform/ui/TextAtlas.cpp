// Shelf packing of rasterised texts into shared pages, copying them in, and starting over when full.
#include "platform/ui/TextAtlas.h"

#include "platform/ui/DrawContext.h"

#include <algorithm>

namespace platform::ui {

bool TextAtlas::Allocate(int w, int h, size_t& page, render::IntRect& rect) {
    const int pw = w + kPadding, ph = h + kPadding;
    for (size_t i = 0;; ++i) {
        if (i == pages_.size()) {
            if (pages_.size() >= static_cast<size_t>(maxPages_)) return false;
            Page p;
            p.texture = renderer_.CreateTarget(pageSize_, pageSize_);
            renderer_.SetTarget(p.texture);
            renderer_.Clear({0, 0, 0, 0});
            pages_.push_back(std::move(p));
        }
        Page& p = pages_[i];
        // The first shelf tall enough (and not much taller) with room; else a new shelf.
        for (Shelf& s : p.shelves) {
            if (s.height >= ph && s.height <= ph + ph / 2 && s.x + pw <= pageSize_) {
                rect = {s.x, s.y, w, h};
                s.x += pw;
                page = i;
                return true;
            }
        }
        if (p.nextY + ph <= pageSize_) {
            p.shelves.push_back({p.nextY, ph, pw});
            rect = {0, p.nextY, w, h};
            p.nextY += ph;
            page = i;
            return true;
        }
    }
}

void TextAtlas::Copy(const render::Image& pixels, size_t page, const render::IntRect& rect,
                     const render::TexturePtr& restore) {
    const render::TexturePtr source = renderer_.CreateTexture(pixels);
    renderer_.SetTarget(pages_[page].texture);
    const float x0 = static_cast<float>(rect.x), y0 = static_cast<float>(rect.y);
    const float x1 = x0 + static_cast<float>(rect.w), y1 = y0 + static_cast<float>(rect.h);
    const glm::vec4 white{1, 1, 1, 1};
    const render::Vertex q[6] = {{{x0, y0}, white, {0, 0}}, {{x1, y0}, white, {1, 0}}, {{x1, y1}, white, {1, 1}},
                                 {{x0, y0}, white, {0, 0}}, {{x1, y1}, white, {1, 1}}, {{x0, y1}, white, {0, 1}}};
    // Copied as they are (straight alpha), not blended over what was there.
    renderer_.DrawGeometry(source.get(), render::BlendMode::None, q, 6, nullptr, 0);
    renderer_.SetTarget(restore);
}

TextAtlas::Place TextAtlas::PlaceOf(const Entry& e) const {
    const float s = static_cast<float>(pageSize_);
    return {pages_[e.page].texture.get(),
            {static_cast<float>(e.rect.x) / s, static_cast<float>(e.rect.y) / s, static_cast<float>(e.rect.w) / s,
             static_cast<float>(e.rect.h) / s}};
}

std::optional<TextAtlas::Place> TextAtlas::Find(const UiImage& image, const render::TexturePtr& restore,
                                                const std::function<void()>& beforeCopy, bool& copied) {
    copied = false;
    const render::Image* pixels = image.pixels.get();
    if (!pixels || pixels->width <= 0 || pixels->height <= 0 ||
        pixels->width > std::min(kMaxWidth, pageSize_ - kPadding) ||
        pixels->height > std::min(kMaxHeight, pageSize_ - kPadding))
        return std::nullopt;
    auto it = entries_.find(pixels);
    if (it != entries_.end() && it->second.pixels.lock() == image.pixels) {
        Entry& e = it->second;
        if (e.version == image.version) return PlaceOf(e);
        if (e.rect.w == pixels->width && e.rect.h == pixels->height) {
            beforeCopy();
            Copy(*pixels, e.page, e.rect, restore);
            copied = true;
            e.version = image.version;
            return PlaceOf(e);
        }
    }
    // New, resized, or another image at a freed address. A region given up stays unused until the
    // pages start over.
    if (it != entries_.end()) entries_.erase(it);
    beforeCopy();
    size_t page = 0;
    render::IntRect rect;
    bool ok = Allocate(pixels->width, pixels->height, page, rect);
    if (!ok && !resetThisFrame_) {
        // Full: start over. Texts still in use copy themselves in again as they are drawn; what was
        // drawn from the pages before is already sent. Once a frame at most, so a frame holding more
        // text than the pages do falls back instead of copying everything again and again.
        entries_.clear();
        for (Page& p : pages_) {
            p.shelves.clear();
            p.nextY = 0;
            renderer_.SetTarget(p.texture);
            renderer_.Clear({0, 0, 0, 0});
        }
        resetThisFrame_ = true;
        ok = Allocate(pixels->width, pixels->height, page, rect);
    }
    if (!ok) {
        renderer_.SetTarget(restore);
        copied = true;
        return std::nullopt;
    }
    Copy(*pixels, page, rect, restore);
    copied = true;
    Entry e{image.pixels, image.version, page, rect};
    return PlaceOf(entries_.emplace(pixels, std::move(e)).first->second);
}

void TextAtlas::Sweep() {
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second.pixels.expired() ? entries_.erase(it) : std::next(it);
    resetThisFrame_ = false;
}

}  // namespace platform::ui
