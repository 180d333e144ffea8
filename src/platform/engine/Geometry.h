// Small value types of the engine's space: rectangles, rays and axis-aligned bounds.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/geometric.hpp>
#include <optional>

namespace platform {

// x, y of the lower-left corner, width, height (screen rectangles: pixels, origin bottom left).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    Ray() = default;
    Ray(glm::vec3 o, glm::vec3 d) : origin(o), direction(glm::length(d) > 0 ? glm::normalize(d) : glm::vec3(0, 0, 1)) {}
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};  // half the size
    Bounds() = default;
    Bounds(glm::vec3 c, glm::vec3 size) : center(c), extents(size * 0.5f) {}
    glm::vec3 size() const { return extents * 2.0f; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    void SetMinMax(glm::vec3 lo, glm::vec3 hi) {
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
    }
    void Encapsulate(glm::vec3 p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }
    void Encapsulate(const Bounds& b) { SetMinMax(glm::min(min(), b.min()), glm::max(max(), b.max())); }
    bool Contains(glm::vec3 p) const {
        glm::vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    bool Intersects(const Bounds& b) const {
        glm::vec3 a0 = min(), a1 = max(), b0 = b.min(), b1 = b.max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
    // Distance along the ray to where it enters the box (0 when it starts inside), or none.
    std::optional<float> IntersectRay(const Ray& ray) const;
};

// The slab test shared by bounds and the physics broad phase: entry distance of a ray with inverse
// direction `inv` into the box [lo, hi], within [0, maxDistance].
std::optional<float> RayBoxEntry(glm::vec3 origin, glm::vec3 inv, glm::vec3 lo, glm::vec3 hi, float maxDistance);

}  // namespace platform
