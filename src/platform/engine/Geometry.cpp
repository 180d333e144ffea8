// Ray and box tests.
#include "platform/engine/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

// Clips the distance range [0, maxDistance] against the box one axis at a time; what survives all
// three axes lies inside the box, and its start is returned.
std::optional<float> RayBoxEntry(glm::vec3 origin, glm::vec3 inv, glm::vec3 lo, glm::vec3 hi, float maxDistance) {
    float tmin = 0.0f, tmax = maxDistance;
    for (int a = 0; a < 3; ++a) {
        if (std::isinf(inv[a])) {
            // Parallel to this slab: inside it or never.
            if (origin[a] < lo[a] || origin[a] > hi[a]) return std::nullopt;
            continue;
        }
        float t0 = (lo[a] - origin[a]) * inv[a];
        float t1 = (hi[a] - origin[a]) * inv[a];
        if (t0 > t1) std::swap(t0, t1);
        tmin = std::max(tmin, t0);
        tmax = std::min(tmax, t1);
        if (tmin > tmax) return std::nullopt;
    }
    return tmin;
}

std::optional<float> Bounds::IntersectRay(const Ray& ray) const {
    // A zero direction component becomes an infinity here, which RayBoxEntry tests for before a
    // product of 0 and infinity could give NaN.
    glm::vec3 inv = 1.0f / ray.direction;
    return RayBoxEntry(ray.origin, inv, min(), max(), std::numeric_limits<float>::infinity());
}

}  // namespace platform
