// Numeric helpers of the engine: critically damped smoothing.
#pragma once

#include <glm/vec3.hpp>
#include <limits>

namespace platform {

class Mathf {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // Moves `current` toward `target` like a critically damped spring that settles in about
    // `smoothTime` seconds, over `deltaTime`; `velocity` is the caller's state, updated. The speed
    // is capped at `maxSpeed`. The step is the spring's exact solution, so it does not depend on
    // how the time is cut into frames.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                            float deltaTime);
    static glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                                float smoothTime, float maxSpeed, float deltaTime);
};

}  // namespace platform
