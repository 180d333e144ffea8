// Leaving out quads that opaque quads drawn after them cover: the cover grid and the pass over a
// camera's quads.
#include "platform/engine/QuadCulling.h"

#include <algorithm>
#include <cmath>

namespace platform {

void CoverGrid::Reset(const render::IntRect& area) {
    area_ = area;
    words_ = (std::max(0, area.w) + 63) / 64;
    bits_.assign(static_cast<size_t>(words_) * static_cast<size_t>(std::max(0, area.h)), 0);
}

void CoverGrid::Uncover() { std::fill(bits_.begin(), bits_.end(), uint64_t{0}); }

namespace {

// How far a GPU may move a corner when it snaps it to its sub-pixel grid (llvmpipe: 1/256 of a pixel).
constexpr float kSnap = 1.0f / 64;

// The pixels [first, end) along one axis that an edge pair from a to b paints. A GPU paints pixel p
// when a <= p + 0.5 < b with a and b snapped; the software renderer paints [round(a), round(b)).
struct Span {
    int first, end;
};
Span Painted(float a, float b, bool everywhere) {
    const int gpuFirstLate = static_cast<int>(std::ceil(a - 0.5f + kSnap));
    const int gpuFirstEarly = static_cast<int>(std::ceil(a - 0.5f - kSnap));
    const int gpuEndEarly = static_cast<int>(std::ceil(b - 0.5f - kSnap));
    const int gpuEndLate = static_cast<int>(std::ceil(b - 0.5f + kSnap));
    const int swFirst = static_cast<int>(std::floor(a + 0.5f)), swEnd = static_cast<int>(std::floor(b + 0.5f));
    // Painted by every rasteriser, or by any.
    return everywhere ? Span{std::max(gpuFirstLate, swFirst), std::min(gpuEndEarly, swEnd)}
                      : Span{std::min(gpuFirstEarly, swFirst), std::max(gpuEndLate, swEnd)};
}

// Bits [from, to] of a word (0 <= from <= to < 64).
uint64_t Bits(int from, int to) { return (~uint64_t{0} >> (63 - to)) & (~uint64_t{0} << from); }

}  // namespace

bool CoverGrid::Covered(float x0, float y0, float x1, float y1) const {
    const Span xs = Painted(x0 - static_cast<float>(area_.x), x1 - static_cast<float>(area_.x), false);
    const Span ys = Painted(y0 - static_cast<float>(area_.y), y1 - static_cast<float>(area_.y), false);
    const int c0 = std::max(0, xs.first), c1 = std::min(area_.w, xs.end) - 1;
    const int r0 = std::max(0, ys.first), r1 = std::min(area_.h, ys.end) - 1;
    if (c0 > c1 || r0 > r1) return true;
    for (int r = r0; r <= r1; ++r) {
        const uint64_t* row = &bits_[static_cast<size_t>(r) * static_cast<size_t>(words_)];
        for (int w = c0 / 64; w <= c1 / 64; ++w) {
            const uint64_t want = Bits(w == c0 / 64 ? c0 % 64 : 0, w == c1 / 64 ? c1 % 64 : 63);
            if ((row[w] & want) != want) return false;
        }
    }
    return true;
}

void CoverGrid::Cover(float x0, float y0, float x1, float y1) {
    const Span xs = Painted(x0 - static_cast<float>(area_.x), x1 - static_cast<float>(area_.x), true);
    const Span ys = Painted(y0 - static_cast<float>(area_.y), y1 - static_cast<float>(area_.y), true);
    const int c0 = std::max(0, xs.first), c1 = std::min(area_.w, xs.end) - 1;
    const int r0 = std::max(0, ys.first), r1 = std::min(area_.h, ys.end) - 1;
    if (c0 > c1) return;
    for (int r = r0; r <= r1; ++r) {
        uint64_t* row = &bits_[static_cast<size_t>(r) * static_cast<size_t>(words_)];
        for (int w = c0 / 64; w <= c1 / 64; ++w)
            row[w] |= Bits(w == c0 / 64 ? c0 % 64 : 0, w == c1 / 64 ? c1 % 64 : 63);
    }
}

namespace {

struct Box {
    float x0, y0, x1, y1;
};

Box BoxOf(const DrawQuad& q) {
    Box b{q.corners[0].position.x, q.corners[0].position.y, q.corners[0].position.x, q.corners[0].position.y};
    for (const auto& v : q.corners) {
        b.x0 = std::min(b.x0, v.position.x), b.x1 = std::max(b.x1, v.position.x);
        b.y0 = std::min(b.y0, v.position.y), b.y1 = std::max(b.y1, v.position.y);
    }
    return b;
}

// Whether the quad is its box: every corner on a corner of the box (its edges then run along the axes).
bool FillsBox(const DrawQuad& q, const Box& b) {
    for (const auto& v : q.corners)
        if ((v.position.x != b.x0 && v.position.x != b.x1) || (v.position.y != b.y0 && v.position.y != b.y1))
            return false;
    return true;
}

}  // namespace

void HideCoveredQuads(const std::vector<DrawQuad>& quads, std::vector<QuadState>& states,
                      const render::IntRect& viewport) {
    // Without an opaque quad nothing hides anything.
    bool anyOpaque = false;
    for (size_t i = 0; i < states.size() && !anyOpaque; ++i)
        anyOpaque = states[i] == QuadState::Drawn && quads[i].blend == render::BlendMode::None;
    if (!anyOpaque || viewport.w <= 0 || viewport.h <= 0) return;
    static thread_local CoverGrid grid;
    grid.Reset(viewport);
    for (size_t i = states.size(); i-- > 0;) {
        if (states[i] == QuadState::NotAQuad) {
            grid.Uncover();
            continue;
        }
        if (states[i] != QuadState::Drawn) continue;
        const DrawQuad& q = quads[i];
        const Box b = BoxOf(q);
        if (grid.Covered(b.x0, b.y0, b.x1, b.y1)) {
            states[i] = QuadState::Hidden;
            continue;
        }
        if (q.blend == render::BlendMode::None && FillsBox(q, b)) grid.Cover(b.x0, b.y0, b.x1, b.y1);
    }
}

}  // namespace platform
