// The critically damped spring.
#include "platform/engine/Mathf.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace platform {

// For x'' = -w^2 x - 2w x' with w = 2 / smoothTime (critical damping), starting at offset x0 with
// velocity v0: x(t) = (x0 + (v0 + w x0) t) e^(-wt), v(t) = (v0 - w (v0 + w x0) t) e^(-wt).
glm::vec3 Mathf::SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float w = 2.0f / smoothTime;
    glm::vec3 x0 = current - target;
    // The speed limit bounds how far the spring may pull in one smoothing time: a target farther
    // off is approached as if it were that far.
    if (std::isfinite(maxSpeed)) {
        const float maxOffset = maxSpeed * smoothTime;
        const float len = glm::length(x0);
        if (len > maxOffset && len > 0) x0 *= maxOffset / len;
    }
    const glm::vec3 goal = current - x0;
    const glm::vec3 k = velocity + w * x0;
    const float decay = std::exp(-w * deltaTime);
    const glm::vec3 x = (x0 + k * deltaTime) * decay;
    velocity = (velocity - w * k * deltaTime) * decay;
    if (std::isfinite(maxSpeed)) {
        const float speed = glm::length(velocity);
        if (speed > maxSpeed) velocity *= maxSpeed / speed;
    }
    return goal + x;
}

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    glm::vec3 v(velocity, 0, 0);
    const glm::vec3 r =
        SmoothDamp(glm::vec3(current, 0, 0), glm::vec3(target, 0, 0), v, smoothTime, maxSpeed, deltaTime);
    velocity = v.x;
    return r.x;
}

}  // namespace platform
