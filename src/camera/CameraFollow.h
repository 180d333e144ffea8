// Keeps a camera at a height above and a distance behind a target, gliding there smoothly.
#pragma once

#include <glm/vec3.hpp>

#include "platform/engine/Component.h"

class CameraFollow : public platform::Component {
public:
    platform::Transform* target = nullptr;
    platform::Transform* camTransform = nullptr;  // the main camera's node at start when unset
    glm::vec3 lookPos{0.0f};
    glm::vec3 moveSpeed{0.0f};  // velocity state of the look point's smoothing
    float followHeight = 1.6f;
    float curdistance = 10.0f;
    float followDistance = 50.0f;

    void Start() override;
    void LateUpdate() override;
    void SetTarget(platform::Transform* newTarget, bool isInstant = false);

private:
    // One distance step with `wheel` as its starting velocity; false when there is nothing to move.
    void StepDistance(float wheel);
    float WheelAxis() const;
    glm::vec3 Behind() const;  // camera rotation applied to (0, 0, -curdistance)
};
