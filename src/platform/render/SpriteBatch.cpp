// The sprite batcher: merges consecutive quads of one texture and blend mode into one geometry call.
#include "platform/render/SpriteBatch.h"

namespace platform::render {

namespace {
struct Storage {
    std::vector<Vertex> vertices;
    std::vector<int> indices;
};
// Storage of the batches that ended on this thread (a batch may run inside another's lifetime).
thread_local std::vector<Storage> spare;
}  // namespace

SpriteBatch::SpriteBatch(Renderer& renderer) : renderer_(renderer) {
    if (spare.empty()) return;
    // Moving takes over the old buffers with their capacity; they were emptied before being
    // stored.
    vertices_ = std::move(spare.back().vertices);
    indices_ = std::move(spare.back().indices);
    spare.pop_back();
}

SpriteBatch::~SpriteBatch() {
    // Sends the last pending geometry, so the renderer must outlive the batch.
    Flush();
    vertices_.clear();
    indices_.clear();
    spare.push_back({std::move(vertices_), std::move(indices_)});
}

void SpriteBatch::Switch(const Texture* texture, BlendMode blend) {
    // Has to come before the assignments, since Flush draws with the stored texture and blend
    // mode. Only the raw pointer is kept, so a texture must live until its geometry is flushed.
    if (!vertices_.empty() && (texture != texture_ || blend != blend_)) Flush();
    texture_ = texture;
    blend_ = blend;
}

void SpriteBatch::Quad(const Texture* texture, BlendMode blend, const Vertex corners[4]) {
    Switch(texture, blend);
    const int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), corners, corners + 4);
    // Splits the quad along the diagonal from corner 0 to corner 2. For a second quad base is 4,
    // giving 4, 5, 6 and 4, 6, 7.
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void SpriteBatch::Triangles(const Texture* texture, BlendMode blend, const Vertex* vertices, int vertexCount,
                            const int* indices, int indexCount) {
    if (vertexCount <= 0) return;
    Switch(texture, blend);
    const int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    if (indexCount > 0) {
        // The caller's indices start at 0 for its own vertices, so they are shifted past those
        // already pending.
        for (int i = 0; i < indexCount; ++i) indices_.push_back(base + indices[i]);
    } else {
        // Drops an incomplete last triple: 7 vertices give 6 indices.
        for (int i = 0; i < vertexCount - vertexCount % 3; ++i) indices_.push_back(base + i);
    }
}

void SpriteBatch::Flush() {
    if (vertices_.empty()) return;
    // A batch the renderer refuses is dropped all the same, so that it is not offered again.
    struct Clear {
        SpriteBatch& b;
        ~Clear() {
            b.vertices_.clear();
            b.indices_.clear();
        }
    } clear{*this};
    renderer_.DrawGeometry(texture_, blend_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
    ++flushes_;
}

}  // namespace platform::render
