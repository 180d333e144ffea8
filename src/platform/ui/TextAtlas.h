// Rasterised texts packed into a few shared target textures, so that many labels draw from one
// texture in one geometry call instead of one texture and one call each.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/ui/UiTypes.h"

namespace platform::ui {

struct UiImage;

class TextAtlas {
public:
    static constexpr int kPageSize = 2048;  // pixels a side, by default
    static constexpr int kMaxPages = 4;
    static constexpr int kPadding = 2;  // transparent pixels between texts, so none samples its neighbour
    static constexpr int kMaxWidth = 1024, kMaxHeight = 256;  // larger texts keep a texture of their own

    explicit TextAtlas(render::Renderer& renderer, int pageSize = kPageSize, int maxPages = kMaxPages)
        : renderer_(renderer), pageSize_(pageSize), maxPages_(maxPages) {}

    struct Place {
        const render::Texture* page;
        Rect uv;  // 0..1 across the page
    };
    // Where `image` sits, copied in when it is new or changed. Copying draws into a page: `beforeCopy`
    // runs first (to send what is batched), and the renderer's target is `restore` again afterwards,
    // which `copied` reports. Null: the image does not fit (too large, or the pages are full of texts
    // drawn this frame); draw it from a texture of its own.
    std::optional<Place> Find(const UiImage& image, const render::TexturePtr& restore,
                              const std::function<void()>& beforeCopy, bool& copied);
    // Forgets texts that nothing holds any more; one frame ends.
    void Sweep();
    size_t pageCount() const { return pages_.size(); }
    size_t textCount() const { return entries_.size(); }

private:
    struct Shelf {
        int y, height, x;
    };
    struct Page {
        render::TexturePtr texture;
        std::vector<Shelf> shelves;
        int nextY = 0;
    };
    struct Entry {
        std::weak_ptr<render::Image> pixels;
        uint64_t version;
        size_t page;
        render::IntRect rect;
    };
    bool Allocate(int w, int h, size_t& page, render::IntRect& rect);
    void Copy(const render::Image& pixels, size_t page, const render::IntRect& rect, const render::TexturePtr& restore);
    Place PlaceOf(const Entry& e) const;

    render::Renderer& renderer_;
    int pageSize_, maxPages_;
    std::vector<Page> pages_;
    std::map<const render::Image*, Entry> entries_;
    bool resetThisFrame_ = false;
};

}  // namespace platform::ui
