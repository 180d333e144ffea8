// Leaving out quads that opaque quads drawn after them cover: the cover grid and the pass over a
// camera's quads.
#include "platform/engine/QuadCulling.h"

#include <algorithm>

namespace platform {

void CoverGrid::Reset(const render::IntRect& area) {
    area_ = area;
    words_ = (std::max(0, area.w) + 63) / 64;
    bits_.assign(static_cast<size_t>(words_) * static_cast<size_t>(std::max(0, area.h)), 0);
}

void CoverGrid::Uncover() { std::fill(bits_.begin(), bits_.end(), uint64_t{0}); }

namespace {

// Bits [from, to] of a word (0 <= from <= to < 64).
uint64_t Bits(int from, int to) { return (~uint64_t{0} >> (63 - to)) & (~uint64_t{0} << from); }

// Columns [c0, c1] of a row as words: the first and last with their masks, whole ones between.
struct Columns {
    int first, last;
    uint64_t firstMask, lastMask;
    Columns(int c0, int c1)
        : first(c0 / 64),
          last(c1 / 64),
          firstMask(Bits(c0 % 64, first == last ? c1 % 64 : 63)),
          lastMask(Bits(0, c1 % 64)) {}
};

}  // namespace

bool CoverGrid::Covered(int x0, int y0, int x1, int y1) const {
    const int c0 = std::max(0, x0 - area_.x), c1 = std::min(area_.w, x1 - area_.x) - 1;
    const int r0 = std::max(0, y0 - area_.y), r1 = std::min(area_.h, y1 - area_.y) - 1;
    if (c0 > c1 || r0 > r1) return true;
    const Columns cols(c0, c1);
    for (int r = r0; r <= r1; ++r) {
        const uint64_t* row = &bits_[static_cast<size_t>(r) * static_cast<size_t>(words_)];
        if ((row[cols.first] & cols.firstMask) != cols.firstMask) return false;
        if (cols.last == cols.first) continue;
        for (int w = cols.first + 1; w < cols.last; ++w)
            if (row[w] != ~uint64_t{0}) return false;
        if ((row[cols.last] & cols.lastMask) != cols.lastMask) return false;
    }
    return true;
}

void CoverGrid::Cover(int x0, int y0, int x1, int y1) {
    const int c0 = std::max(0, x0 - area_.x), c1 = std::min(area_.w, x1 - area_.x) - 1;
    const int r0 = std::max(0, y0 - area_.y), r1 = std::min(area_.h, y1 - area_.y) - 1;
    if (c0 > c1) return;
    const Columns cols(c0, c1);
    for (int r = r0; r <= r1; ++r) {
        uint64_t* row = &bits_[static_cast<size_t>(r) * static_cast<size_t>(words_)];
        row[cols.first] |= cols.firstMask;
        if (cols.last == cols.first) continue;
        for (int w = cols.first + 1; w < cols.last; ++w) row[w] = ~uint64_t{0};
        row[cols.last] |= cols.lastMask;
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

// How far a GPU may move a corner when it snaps it to its sub-pixel grid (llvmpipe: 1/256 of a pixel).
constexpr float kSnap = 1.0f / 64;

// Rounding of pixel coordinates (clamped far beyond any target, so that the conversion is defined).
int Floor(float v) {
    v = std::clamp(v, -1e8f, 1e8f);
    const int i = static_cast<int>(v);
    return i - (static_cast<float>(i) > v);
}
int Ceil(float v) { return -Floor(-v); }

// The pixels along one axis that an edge pair from a to b paints: [any.first, any.end) under some
// rasteriser, [every.first, every.end) under all. A GPU paints pixel p when a <= p + 0.5 < b with a
// and b snapped; the software renderer paints [round(a), round(b)).
struct Spans {
    int anyFirst, anyEnd, everyFirst, everyEnd;
};
Spans Painted(float a, float b) {
    const int swFirst = Floor(a + 0.5f), swEnd = Floor(b + 0.5f);
    return {std::min(Ceil(a - 0.5f - kSnap), swFirst), std::max(Ceil(b - 0.5f + kSnap), swEnd),
            std::max(Ceil(a - 0.5f + kSnap), swFirst), std::min(Ceil(b - 0.5f - kSnap), swEnd)};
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
        const Spans x = Painted(b.x0, b.x1), y = Painted(b.y0, b.y1);
        if (grid.Covered(x.anyFirst, y.anyFirst, x.anyEnd, y.anyEnd)) {
            states[i] = QuadState::Hidden;
            continue;
        }
        if (q.blend == render::BlendMode::None && FillsBox(q, b))
            grid.Cover(x.everyFirst, y.everyFirst, x.everyEnd, y.everyEnd);
    }
}

}  // namespace platform
