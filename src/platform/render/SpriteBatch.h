// Collects textured quads and hands them to the renderer in as few geometry calls as possible:
// consecutive quads that share a texture and a blend mode go out as one call.
#pragma once

#include <vector>

#include "platform/render/Renderer.h"

namespace platform::render {

class SpriteBatch {
public:
    // The vertex and index storage of a batch that ended is kept for the next one on the thread: a
    // frame's batch would otherwise grow its buffers from nothing (and fault in fresh pages) every frame.
    explicit SpriteBatch(Renderer& renderer);
    ~SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    Renderer& renderer() const { return renderer_; }

    // One quad, corners in drawing order around the edge (for example top left, top right, bottom
    // right, bottom left). Null texture: flat vertex colours.
    void Quad(const Texture* texture, BlendMode blend, const Vertex corners[4]);
    // Any triangles; `indices` as in Renderer::DrawGeometry (empty: consecutive triples).
    void Triangles(const Texture* texture, BlendMode blend, const Vertex* vertices, int vertexCount, const int* indices,
                   int indexCount);

    // Sends what is pending. Call before changing the renderer's target, viewport or clip.
    void Flush();

    // Geometry calls this batch has made since it was created.
    long flushes() const { return flushes_; }

private:
    void Switch(const Texture* texture, BlendMode blend);

    Renderer& renderer_;
    const Texture* texture_ = nullptr;
    BlendMode blend_ = BlendMode::Alpha;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    long flushes_ = 0;
};

}  // namespace platform::render
