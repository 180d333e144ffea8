// Batching UI geometry into DrawGeometry calls, the texture cache, nine-slicing and clipping.
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <glm/vec3.hpp>
#include <numbers>

#include "platform/engine/EngineLog.h"
#include "platform/ui/TextAtlas.h"

namespace platform::ui {
namespace {

// Turns UI shapes, images and text into coloured triangles and sends them to the renderer in as
// few draws as the order allows. Drawing calls transform their corners by the given matrix on the
// CPU and pass them to Batch, which collects vertices while the texture stays the same. Flush
// submits what has been collected, and it has to run before anything the queued vertices depend on
// changes: the texture, its pixels, the atlas or the clip. Image textures come from a cache keyed
// by pixel buffer, and clips form a stack whose top is the one in force.
render::Vertex V(const glm::mat3& m, glm::vec2 p, const glm::vec4& color, glm::vec2 uv) {
    return {glm::vec2(m * glm::vec3(p, 1)), color, uv};
}

// Twice the signed area of triangle abc; the sign tells which way the path turns at b. For (0,0),
// (1,0), (0,1) it is 1, and with the last two swapped it is -1.
float Cross(glm::vec2 a, glm::vec2 b, glm::vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// The point is inside when it does not lie on different sides of two edges, so either winding
// works. A point on an edge gives a zero and counts as inside.
bool InTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    const float d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
    const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// Triangles of a simple polygon by ear clipping.
std::vector<int> Triangulate(const std::vector<glm::vec2>& pts) {
    std::vector<int> out;
    const int n = static_cast<int>(pts.size());
    if (n < 3) return out;
    std::vector<int> idx(n);
    for (int i = 0; i < n; ++i) idx[i] = i;
    float area = 0;
    // The sum is twice the signed area of the polygon. Only its sign is used: multiplied into a
    // corner's Cross, it makes convex corners positive for both point orders.
    for (int i = 0; i < n; ++i) area += Cross({0, 0}, pts[i], pts[(i + 1) % n]);
    const float winding = area >= 0 ? 1.0f : -1.0f;
    // A pass either removes one vertex or leaves the loop, so n - 3 passes are enough; the guard
    // is only an upper limit.
    int guard = n * n + 8;
    while (idx.size() > 3 && guard-- > 0) {
        bool clipped = false;
        const int m = static_cast<int>(idx.size());
        for (int i = 0; i < m; ++i) {
            // Adding m keeps the index from going negative: with m = 4 and i = 0 the previous
            // corner is 3.
            const int a = idx[(i + m - 1) % m], b = idx[i], c = idx[(i + 1) % m];
            // Reflex and straight corners cannot be ears.
            if (Cross(pts[a], pts[b], pts[c]) * winding <= 0) continue;
            bool inside = false;
            // A remaining vertex within the candidate means the polygon's outline enters it, so
            // cutting it off would fill area outside the shape.
            for (int j : idx)
                if (j != a && j != b && j != c && InTriangle(pts[j], pts[a], pts[b], pts[c])) {
                    inside = true;
                    break;
                }
            if (inside) continue;
            out.insert(out.end(), {a, b, c});
            // Removing the tip b shortens idx and makes m stale, so the scan has to stop here and
            // start again.
            idx.erase(idx.begin() + i);
            clipped = true;
            break;
        }
        if (!clipped) break;  // degenerate: fan the rest
    }
    // Also emits the last triangle in the normal case. A convex pentagon loses two ears, leaves
    // three vertices and gets one triangle here, three in total.
    for (size_t i = 1; i + 1 < idx.size(); ++i) out.insert(out.end(), {idx[0], idx[i], idx[i + 1]});
    return out;
}

}  // namespace

// Only a pointer is kept, so the renderer has to outlive this context.
DrawContext::DrawContext(render::Renderer& renderer) : renderer_(&renderer) {}
// Defined here, where TextAtlas is a complete type, as unique_ptr needs for deleting it.
DrawContext::~DrawContext() = default;

void DrawContext::UseTextAtlas(bool on, int pageSize, int maxPages) {
    // Queued vertices may refer to a page of the atlas that is about to be replaced, so they are
    // drawn first.
    Flush();
    useAtlas_ = on;
    atlas_ = on ? std::make_unique<TextAtlas>(*renderer_, pageSize, maxPages) : nullptr;
}

// Tries to place the text image in the shared atlas, so that successive texts on one page can go
// out in a single draw. When the atlas is off or finds no place, the image is drawn from its own
// cached texture.
void DrawContext::DrawText(const glm::mat3& m, const UiImage& image, const Rect& dst, const glm::vec4& color) {
    if (color.a <= 0) return;
    if (useAtlas_) {
        if (!atlas_) atlas_ = std::make_unique<TextAtlas>(*renderer_);
        bool copied = false;
        // The atlas gets a way to flush, so that quads already queued can be drawn before it
        // changes a page or the target.
        const auto place = atlas_->Find(
            image, target, [this] { Flush(); }, copied);
        if (copied) ApplyClip();  // copying went through another target, which reset the clip
        if (place) {
            Quad(m, place->page, dst, place->uv, color);
            return;
        }
    }
    DrawTexture(m, image, dst, {0, 0, 1, 1}, color);
}

// Copies the vertices, so the caller's array need not outlive the call. A null texture, used for
// plain colour, is a batch key like the others. Quads with textures A, A, B, A give three draws,
// because order is kept rather than sorted by texture.
void DrawContext::Batch(const render::Texture* texture, const render::Vertex* v, int count) {
    if (texture != batchTexture_) {
        // Has to come before the assignment, since Flush draws with batchTexture_.
        Flush();
        batchTexture_ = texture;
    }
    vertices_.insert(vertices_.end(), v, v + count);
}

void DrawContext::Flush() {
    if (vertices_.empty()) return;
    try {
        renderer_->DrawGeometry(batchTexture_, render::BlendMode::Alpha, vertices_.data(),
                                static_cast<int>(vertices_.size()), nullptr, 0);
    } catch (const std::exception& e) {
        // One draw the renderer refuses must not end the run: it is dropped, and said once.
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            EngineLog::Error(std::string("UI: a draw was refused and skipped (later ones are skipped without a "
                                         "line): ") +
                             e.what());
    }
    vertices_.clear();
}

void DrawContext::Quad(const glm::mat3& m, const render::Texture* tex, const Rect& d, const Rect& uv,
                       const glm::vec4& color) {
    // Empty and negative sizes are dropped here, which StrokeRect and the nine-slice loop rely on
    // for strips and cells that shrink to nothing.
    if (d.width <= 0 || d.height <= 0) return;
    const render::Vertex a = V(m, {d.x, d.y}, color, {uv.x, uv.y});
    const render::Vertex b = V(m, {d.xMax(), d.y}, color, {uv.xMax(), uv.y});
    const render::Vertex c = V(m, {d.xMax(), d.yMax()}, color, {uv.xMax(), uv.yMax()});
    const render::Vertex e = V(m, {d.x, d.yMax()}, color, {uv.x, uv.yMax()});
    const render::Vertex q[6] = {a, b, c, a, c, e};
    Batch(tex, q, 6);
}

void DrawContext::FillRect(const glm::mat3& m, const Rect& r, const glm::vec4& color) {
    if (color.a <= 0) return;
    Quad(m, nullptr, r, {}, color);
}

void DrawContext::StrokeRect(const glm::mat3& m, const Rect& r, float s, const glm::vec4& color) {
    if (s <= 0 || color.a <= 0) return;
    // Limits the stroke to half of the shorter side so that opposite strips do not overlap. A 10
    // by 4 rectangle with stroke 3 gets 2: the top and bottom strips fill it and the side strips
    // have height 0.
    s = std::min({s, r.width / 2, r.height / 2});
    FillRect(m, {r.x, r.y, r.width, s}, color);
    FillRect(m, {r.x, r.yMax() - s, r.width, s}, color);
    // The side strips run between the top and bottom ones, so no corner is covered twice, which
    // would show with a translucent colour.
    FillRect(m, {r.x, r.y + s, s, r.height - 2 * s}, color);
    FillRect(m, {r.xMax() - s, r.y + s, s, r.height - 2 * s}, color);
}

static std::vector<glm::vec2> EllipsePoints(const Rect& r) {
    // Size sets the smoothness: 100 by 60 gives 40 segments, 20 by 20 is raised to 16 and 400 by
    // 400 is cut to 96. The matrix's scale is not considered.
    const int segments = std::clamp(static_cast<int>((r.width + r.height) / 4), 16, 96);
    std::vector<glm::vec2> pts;
    const glm::vec2 c{r.x + r.width / 2, r.y + r.height / 2};
    for (int i = 0; i < segments; ++i) {
        // The angle stops one step short of the full circle, because the polygon functions join
        // the last point to the first themselves.
        const float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        pts.push_back(c + glm::vec2(std::cos(t) * r.width / 2, std::sin(t) * r.height / 2));
    }
    return pts;
}

void DrawContext::FillEllipse(const glm::mat3& m, const Rect& r, const glm::vec4& color) {
    if (color.a <= 0 || r.width <= 0 || r.height <= 0) return;
    FillPolygon(m, EllipsePoints(r), color);
}

// The stroke is centred on the outline, so half of it lies outside r, whereas StrokeRect stays
// inside.
void DrawContext::StrokeEllipse(const glm::mat3& m, const Rect& r, float s, const glm::vec4& color) {
    StrokePolygon(m, EllipsePoints(r), s, color);
}

void DrawContext::FillPolygon(const glm::mat3& m, const std::vector<glm::vec2>& pts, const glm::vec4& color) {
    if (color.a <= 0 || pts.size() < 3) return;
    std::vector<render::Vertex> tri;
    for (int i : Triangulate(pts)) tri.push_back(V(m, pts[i], color, {0, 0}));
    Batch(nullptr, tri.data(), static_cast<int>(tri.size()));
}

void DrawContext::StrokePolygon(const glm::mat3& m, const std::vector<glm::vec2>& pts, float s,
                                const glm::vec4& color) {
    if (s <= 0 || color.a <= 0 || pts.size() < 2) return;
    std::vector<render::Vertex> tri;
    for (size_t i = 0; i < pts.size(); ++i) {
        // The index wraps, so the outline is closed.
        const glm::vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        glm::vec2 d = b - a;
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        // Repeated points have no direction, and dividing by their zero length must be avoided.
        if (len <= 0) continue;
        // A normal of half the stroke's length. For an edge from (0,0) to (10,0) with s = 2 it is
        // (0,1), so the quad spans y from -1 to 1. It is taken before the transform, so the stroke
        // scales with the matrix.
        const glm::vec2 n = glm::vec2(-d.y, d.x) / len * (s / 2);
        const render::Vertex q[6] = {V(m, a - n, color, {}), V(m, b - n, color, {}), V(m, b + n, color, {}),
                                     V(m, a - n, color, {}), V(m, b + n, color, {}), V(m, a + n, color, {})};
        tri.insert(tri.end(), q, q + 6);
    }
    Batch(nullptr, tri.data(), static_cast<int>(tri.size()));
}

// Returns the cached texture for the image's pixels, uploading when they are new or their version
// has changed. The cache keeps ownership; null means there is nothing to draw.
const render::Texture* DrawContext::TextureOf(const UiImage& image) {
    if (!image.pixels || image.pixels->width <= 0 || image.pixels->height <= 0) return nullptr;
    auto it = textures_.find(image.pixels.get());
    // The key is a bare address, which a new buffer can reuse after the old one is freed.
    // Comparing the locked weak pointer proves that the entry belongs to this very buffer.
    if (it != textures_.end() && it->second.pixels.lock() == image.pixels) {
        if (it->second.version != image.version) {
            // Quads already queued must be drawn with the old pixels before these are overwritten
            // or the texture is replaced.
            Flush();
            if (it->second.texture->width() == image.pixels->width &&
                it->second.texture->height() == image.pixels->height)
                renderer_->UpdateTexture(it->second.texture, *image.pixels);
            else
                it->second.texture = renderer_->CreateTexture(*image.pixels);
            it->second.version = image.version;
        }
        return it->second.texture.get();
    }
    // Storing the new entry may release a stale texture under the same key that queued vertices
    // still name.
    Flush();
    Cached c{image.pixels, image.version, renderer_->CreateTexture(*image.pixels)};
    auto* tex = c.texture.get();
    textures_[image.pixels.get()] = std::move(c);
    return tex;
}

void DrawContext::DrawTexture(const glm::mat3& m, const UiImage& image, const Rect& dst, const Rect& uv,
                              const glm::vec4& color) {
    // Tested before TextureOf, so an invisible image causes no upload.
    if (color.a <= 0) return;
    const render::Texture* tex = TextureOf(image);
    if (!tex) return;
    Quad(m, tex, dst, uv, color);
}

void DrawContext::DrawTarget(const glm::mat3& m, const render::TexturePtr& texture, const Rect& dst,
                             const glm::vec4& color) {
    if (!texture || color.a <= 0) return;
    // The batch holds only the raw pointer, so the caller has to keep the texture alive until the
    // batch is flushed.
    Quad(m, texture.get(), dst, {0, 0, 1, 1}, color);
}

void DrawContext::DrawImage(const glm::mat3& m, const ImageSource& src, const Rect& dst, const glm::vec4& color) {
    if (!src.image || !src.image->pixels || color.a <= 0) return;
    const float iw = static_cast<float>(src.image->pixels->width), ih = static_cast<float>(src.image->pixels->height);
    const render::Texture* tex = TextureOf(*src.image);
    if (!tex) return;
    const Rect& r = src.region;
    auto uv = [&](float x, float y, float w, float h) { return Rect{x / iw, y / ih, w / iw, h / ih}; };
    if (!src.grid) {
        Quad(m, tex, dst, uv(r.x, r.y, r.width, r.height), color);
        return;
    }
    // Nine slices: corners keep their size (shrunk evenly when the target is smaller), edges stretch one
    // way, the centre both.
    Margin g = *src.grid;
    if (g.left < 0 || g.top < 0 || g.right < 0 || g.bottom < 0 || g.left + g.right > r.width ||
        g.top + g.bottom > r.height) {
        // Insets the picture cannot hold (packages are checked as they are added; this is what gets
        // past): the picture is stretched whole.
        static std::atomic<bool> said{false};
        if (!said.exchange(true)) EngineLog::Error("UI: nine-slice insets larger than their picture; drawn stretched");
        Quad(m, tex, dst, uv(r.x, r.y, r.width, r.height), color);
        return;
    }
    float kx = 1, ky = 1;
    if (g.left + g.right > dst.width && g.left + g.right > 0) kx = dst.width / (g.left + g.right);
    if (g.top + g.bottom > dst.height && g.top + g.bottom > 0) ky = dst.height / (g.top + g.bottom);
    const float sx[4] = {r.x, r.x + g.left, r.xMax() - g.right, r.xMax()};
    const float sy[4] = {r.y, r.y + g.top, r.yMax() - g.bottom, r.yMax()};
    const float dx[4] = {dst.x, dst.x + g.left * kx, dst.xMax() - g.right * kx, dst.xMax()};
    const float dy[4] = {dst.y, dst.y + g.top * ky, dst.yMax() - g.bottom * ky, dst.yMax()};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            Quad(m, tex, {dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]},
                 uv(sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]), color);
}

// Each entry is stored already intersected with the one below, so the top alone describes the
// effective clip. With 0 to 100 outside and 80 to 130 inside, the result starts at 80 and is 20
// wide; rectangles that do not meet give size 0.
void DrawContext::PushClip(const Rect& r) {
    Rect c = r;
    if (!clips_.empty()) {
        const Rect& o = clips_.back();
        const float x0 = std::max(c.x, o.x), y0 = std::max(c.y, o.y);
        const float x1 = std::min(c.xMax(), o.xMax()), y1 = std::min(c.yMax(), o.yMax());
        c = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    // Queued geometry belongs to the previous clip and has to be drawn under it.
    Flush();
    clips_.push_back(c);
    ApplyClip();
}

void DrawContext::PopClip() {
    if (clips_.empty()) return;
    Flush();
    clips_.pop_back();
    ApplyClip();
}

bool DrawContext::ClippedAway(const Rect& r) const {
    if (clips_.empty()) return false;
    const Rect& c = clips_.back();
    // Rectangles that only touch the clip's edge count as away. r has to be in the same
    // coordinates as the pushed clips.
    return r.xMax() <= c.x || r.yMax() <= c.y || r.x >= c.xMax() || r.y >= c.yMax();
}

void DrawContext::ApplyClip() {
    if (clips_.empty()) {
        renderer_->SetClip(std::nullopt);
        return;
    }
    const Rect& c = clips_.back();
    // Rounds outwards so that partly covered pixels stay visible: 10.3 to 20.2 becomes 10 to 21, a
    // width of 11.
    const int x0 = static_cast<int>(std::floor(c.x)), y0 = static_cast<int>(std::floor(c.y));
    const int x1 = static_cast<int>(std::ceil(c.xMax())), y1 = static_cast<int>(std::ceil(c.yMax()));
    renderer_->SetClip(render::IntRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
}

// Drops textures whose pixel buffers are gone. The cache holds the pixels weakly, so it does not
// keep them alive itself and an entry can expire.
void DrawContext::SweepTextures() {
    if (atlas_) atlas_->Sweep();
    for (auto it = textures_.begin(); it != textures_.end();)
        it = it->second.pixels.expired() ? textures_.erase(it) : std::next(it);
}

}  // namespace platform::ui
