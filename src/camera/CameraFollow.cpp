// Camera following: a smoothed look point and a smoothed distance behind it.
#include "camera/CameraFollow.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Mathf.h"

using platform::Mathf;

namespace {
// Keeps the camera behind a moving target by smoothing two values separately: the point looked at
// and the distance behind it. LateUpdate eases lookPos towards the target raised by followHeight,
// steps curdistance towards followDistance, then places the camera at lookPos + Behind(). The
// camera's rotation is read and never written here, so whoever turns the camera also swings its
// position around the look point. SetTarget sets up lookPos for a new target.
constexpr float kSmoothTime = 0.15f;
}

void CameraFollow::Start() {
    if (!camTransform)
        if (platform::Camera* main = platform::Camera::main()) camTransform = main->transform();
}

float CameraFollow::WheelAxis() const {
    platform::Engine* e = platform::Engine::Current();
    return e ? e->input().wheel : 0.0f;
}

glm::vec3 CameraFollow::Behind() const { return camTransform->rotation() * glm::vec3(0, 0, -curdistance); }

void CameraFollow::StepDistance(float wheel) {
    if (std::abs(curdistance - followDistance) <= 0.001f) return;
    platform::Engine* e = platform::Engine::Current();
    const float dt = e ? static_cast<float>(e->deltaTime()) : 0.0f;
    // The frame's wheel input starts this step's velocity and is forgotten afterwards.
    float velocity = wheel;
    // The velocity is a local, so no distance speed carries over between frames, unlike moveSpeed
    // for the look point.
    curdistance = Mathf::SmoothDamp(curdistance, followDistance, velocity, kSmoothTime, Mathf::Infinity, dt);
}

void CameraFollow::LateUpdate() {
    const float wheel = WheelAxis();
    if (!target || !camTransform) return;
    platform::Engine* e = platform::Engine::Current();
    const float dt = e ? static_cast<float>(e->deltaTime()) : 0.0f;
    const glm::vec3 desired = target->position() + glm::vec3(0, followHeight, 0);
    const glm::vec3 d = lookPos - desired;
    // The squared length is compared, so smoothing rests once the gap is under 0.00001 units.
    if (glm::dot(d, d) >= 1e-10f)
        lookPos = Mathf::SmoothDamp(lookPos, desired, moveSpeed, kSmoothTime, Mathf::Infinity, dt);
    StepDistance(wheel);
    camTransform->set_position(lookPos + Behind());
}

void CameraFollow::SetTarget(platform::Transform* newTarget, bool isInstant) {
    target = newTarget;
    if (!camTransform)
        if (platform::Camera* main = platform::Camera::main()) camTransform = main->transform();
    if (!isInstant) {
        // Solves camera = lookPos + Behind() for lookPos, so the glide to the new target starts
        // from where the camera stands now.
        if (camTransform) lookPos = camTransform->position() - Behind();
        return;
    }
    const float wheel = WheelAxis();
    if (!target || !camTransform) return;
    StepDistance(wheel);
    // The look point keeps the previous view's point; the next frame's smoothing starts there.
    lookPos = camTransform->position() - Behind();
    camTransform->set_position(target->position() + glm::vec3(0, followHeight, 0) + Behind());
}
