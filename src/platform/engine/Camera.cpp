// Camera placement, projections and conversions between world, viewport and screen.
#include "platform/engine/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/SceneRendering.h"

namespace platform {

namespace {
// The owner is tested first because the later checks dereference it. An object with no engine, or
// one belonging to an engine other than the current one, does not count as in the scene.
bool InScene(const Camera* c) {
    GameObject* g = c->gameObject();
    return g && !c->destroyed() && c->enabled && g->engine() && g->engine() == Engine::Current() &&
           g->activeInHierarchy();
}
}  // namespace

// With several matching cameras, registry order decides which one is returned.
Camera* Camera::main() {
    for (Camera* c : CameraRegistry())
        if (InScene(c) && c->gameObject()->tag == "MainCamera") return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : CameraRegistry())
        if (InScene(c)) out.push_back(c);
    return out;
}

// Registration waits for Awake, so a camera that was never awakened is not listed. OnDestroy and
// the destructor both unregister, so UnregisterCamera has to accept a camera that is not in the
// registry.
void Camera::Awake() { RegisterCamera(this); }
void Camera::OnDestroy() { UnregisterCamera(this); }
// Template objects outside the scene are let go without OnDestroy.
Camera::~Camera() { UnregisterCamera(this); }

// Fields are copied one by one, so a new setting must be added here or clones silently get its
// default. The target texture is shared with the original, and the clone is registered by its own
// Awake.
std::shared_ptr<Component> Camera::Clone() const {
    auto c = std::make_shared<Camera>();
    c->orthographic = orthographic;
    c->orthographicSize = orthographicSize;
    c->fieldOfView = fieldOfView;
    c->nearClipPlane = nearClipPlane;
    c->farClipPlane = farClipPlane;
    c->depth = depth;
    c->clearFlags = clearFlags;
    c->backgroundColor = backgroundColor;
    c->cullingMask = cullingMask;
    c->rect = rect;
    c->targetTexture = targetTexture;
    c->depthTextureMode = depthTextureMode;
    c->enabled = enabled;
    return c;
}

int Camera::targetWidth() const {
    if (targetTexture) return targetTexture->width();
    Engine* e = gameObject() && gameObject()->engine() ? gameObject()->engine() : Engine::Current();
    // Without any engine the size is 1, not 0, so divisions by it stay defined.
    return e ? e->screenWidth : 1;
}

int Camera::targetHeight() const {
    if (targetTexture) return targetTexture->height();
    Engine* e = gameObject() && gameObject()->engine() ? gameObject()->engine() : Engine::Current();
    return e ? e->screenHeight : 1;
}

Rect Camera::pixelRect() const {
    const float tw = static_cast<float>(targetWidth()), th = static_cast<float>(targetHeight());
    // The edges are clamped, not the size, so a rectangle hanging over the border is cut rather
    // than shifted: x -0.25 with width 0.5 on an 800 pixel target gives x 0 and width 200.
    float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
    return {x0 * tw, y0 * th, std::max(0.0f, x1 - x0) * tw, std::max(0.0f, y1 - y0) * th};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

glm::mat4 Camera::worldToCameraMatrix() const {
    glm::vec3 pos = transform() ? transform()->position() : glm::vec3(0.0f);
    glm::quat rot = transform() ? transform()->rotation() : glm::quat(1, 0, 0, 0);
    // Only position and rotation go in, so the owner's scale does not distort the view. The
    // quaternion (1, 0, 0, 0) used without a transform is the identity, w first.
    glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), pos) * glm::mat4_cast(rot);
    // The camera looks along its +z; the camera space of the projection looks down -z.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
}

glm::mat4 Camera::projectionMatrix() const {
    const float a = aspect();
    if (orthographic) {
        // With size 5 and aspect 2, h is 5 and w is 10, so 20 by 10 world units are visible.
        const float h = orthographicSize, w = orthographicSize * a;
        return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspective(glm::radians(fieldOfView), a, nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = projectionMatrix() * view;
    // In perspective, w is the distance in front of the eye and is 0 for a point level with it;
    // the tiny value avoids dividing by zero.
    float w = clip.w != 0.0f ? clip.w : 1e-20f;
    // Clip coordinates from -1 to 1 become 0 to 1. The z returned is the view distance, not a
    // depth value: negative behind the camera, and what ViewportToWorldPoint needs to reverse the
    // conversion.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -view.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& v) const {
    const float ndcX = v.x * 2.0f - 1.0f, ndcY = v.y * 2.0f - 1.0f;
    glm::vec4 view;
    if (orthographic) {
        view = {ndcX * orthographicSize * aspect(), ndcY * orthographicSize, -v.z, 1.0f};
    } else {
        const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
        // The visible half height grows with distance: at 90 degrees t is 1, so with aspect 2 the
        // viewport point (1, 0.5, 10) becomes (20, 0, -10) in camera space. At distance 0 every
        // point falls on the eye.
        view = {ndcX * t * aspect() * v.z, ndcY * t * v.z, -v.z, 1.0f};
    }
    return glm::vec3(glm::inverse(worldToCameraMatrix()) * view);
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const {
    Rect r = pixelRect();
    // An empty rectangle yields 0 instead of dividing by zero; the distance in z passes through
    // unchanged.
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec3& v) const {
    glm::vec3 origin = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
    if (orthographic) {
        glm::quat rot = transform() ? transform()->rotation() : glm::quat(1, 0, 0, 0);
        // Orthographic rays are parallel, so the direction is the camera's forward whatever the
        // point.
        return Ray(origin, rot * glm::vec3(0, 0, 1));
    }
    glm::vec3 eye = transform() ? transform()->position() : glm::vec3(0.0f);
    // Perspective rays fan out from the eye through the point on the near plane. The near distance
    // must not be 0, or the two points coincide and leave no direction.
    return Ray(origin, origin - eye);
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

void Camera::Render() {
    // Uses the current engine, not the owner's, and does nothing when there is no engine or it has
    // no renderer.
    Engine* e = Engine::Current();
    render::Renderer* r = e ? e->renderer() : nullptr;
    if (r) RenderCamera(*this, *r);
}

}  // namespace platform
