// Drawing UI objects through the render seam: rectangles, ellipses, polygons and (nine-sliced) images
// transformed by an object's matrix, batched by texture, clipped to axis-aligned rectangles.
#pragma once

#include <glm/mat3x3.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/ui/UiTypes.h"

namespace platform::ui {

class TextAtlas;

// Pixels that UI objects draw, with a version that changes whenever the pixels do.
struct UiImage {
    std::shared_ptr<render::Image> pixels;
    uint64_t version = 0;
};

// A picture of a package: an image file or a region of one, with an optional nine-slice grid.
struct ImageSource {
    std::shared_ptr<UiImage> image;
    Rect region;                 // pixels of the image it shows
    std::optional<Margin> grid;  // nine-slice insets in pixels of the region
    glm::vec2 size() const { return {region.width, region.height}; }
};

class DrawContext {
public:
    explicit DrawContext(render::Renderer& renderer);
    ~DrawContext();
    render::Renderer& renderer() { return *renderer_; }
    // The target the stage is drawn into (null: the screen); drawing into other targets returns to it.
    render::TexturePtr target;
    // Target pixels per stage unit (the stage's content scale): texts are rasterised at it.
    float pixelScale = 1;

    void FillRect(const glm::mat3& m, const Rect& r, const glm::vec4& color);
    void StrokeRect(const glm::mat3& m, const Rect& r, float lineSize, const glm::vec4& color);
    void FillEllipse(const glm::mat3& m, const Rect& r, const glm::vec4& color);
    void StrokeEllipse(const glm::mat3& m, const Rect& r, float lineSize, const glm::vec4& color);
    // A simple polygon (convex or not; filled by ear clipping).
    void FillPolygon(const glm::mat3& m, const std::vector<glm::vec2>& points, const glm::vec4& color);
    void StrokePolygon(const glm::mat3& m, const std::vector<glm::vec2>& points, float lineSize,
                       const glm::vec4& color);
    // Draws `src` stretched over `dst`; nine-sliced when it has a grid.
    void DrawImage(const glm::mat3& m, const ImageSource& src, const Rect& dst, const glm::vec4& color);
    // Draws the region `uv` (0..1) of an image over `dst`.
    void DrawTexture(const glm::mat3& m, const UiImage& image, const Rect& dst, const Rect& uv, const glm::vec4& color);
    void DrawTarget(const glm::mat3& m, const render::TexturePtr& texture, const Rect& dst, const glm::vec4& color);
    // Draws a rasterised text over `dst`: from the shared text atlas when it fits there (many texts,
    // one geometry call), else from its own texture.
    void DrawText(const glm::mat3& m, const UiImage& image, const Rect& dst, const glm::vec4& color);
    // Whether texts go through the atlas, and its page size and count (tests use small pages). Off for
    // contexts that draw inside another drawing whose target they do not know (UI in the scene).
    void UseTextAtlas(bool on, int pageSize = 2048, int maxPages = 4);
    const TextAtlas* textAtlas() const { return atlas_.get(); }

    // Clipping to a stage rectangle, intersected with the clip already in force.
    void PushClip(const Rect& stageRect);
    void PopClip();
    std::optional<Rect> currentClip() const { return clips_.empty() ? std::nullopt : std::optional(clips_.back()); }
    // Whether a stage rectangle is entirely outside the clip (nothing of it would show).
    bool ClippedAway(const Rect& stageRect) const;

    // Sends what is batched to the renderer.
    void Flush();
    // Forgets textures of images that no object holds any more.
    void SweepTextures();
    size_t cachedTextures() const { return textures_.size(); }

private:
    void Batch(const render::Texture* texture, const render::Vertex* v, int count);
    void Quad(const glm::mat3& m, const render::Texture* tex, const Rect& dst, const Rect& uv, const glm::vec4& color);
    const render::Texture* TextureOf(const UiImage& image);
    void ApplyClip();

    render::Renderer* renderer_;
    std::vector<render::Vertex> vertices_;
    const render::Texture* batchTexture_ = nullptr;
    std::vector<Rect> clips_;
    struct Cached {
        std::weak_ptr<render::Image> pixels;
        uint64_t version;
        render::TexturePtr texture;
    };
    std::map<const render::Image*, Cached> textures_;
    std::unique_ptr<TextAtlas> atlas_;
    bool useAtlas_ = true;
};

}  // namespace platform::ui
