// Cameras: what part of the scene is drawn where. Screen space is pixels with the origin at the
// bottom left; viewport space is 0..1 across the camera's rectangle; z of both is the distance in
// front of the camera along its view axis (its forward, +z of its rotation).
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"

namespace platform {

class RenderTexture;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
enum class DepthTextureMode { None = 0, Depth = 1 };

class Camera : public Component {
public:
    bool orthographic = true;
    float orthographicSize = 5.0f;  // half the visible height in world units
    float fieldOfView = 60.0f;      // vertical, degrees (perspective only)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;  // lower depths draw first
    // SolidColor and Skybox clear to the background colour; Depth and Nothing keep what is there.
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    int cullingMask = -1;   // bit per layer
    Rect rect{0, 0, 1, 1};  // normalised viewport rectangle
    std::shared_ptr<RenderTexture> targetTexture;
    DepthTextureMode depthTextureMode = DepthTextureMode::None;

    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();
    // Every enabled camera in an active object, in scene order.
    static std::vector<Camera*> allCameras();

    // Size of what the camera draws into: its target, else the screen.
    int targetWidth() const;
    int targetHeight() const;
    // The viewport rectangle in pixels (clamped to the target).
    Rect pixelRect() const;
    int pixelWidth() const { return static_cast<int>(pixelRect().width); }
    int pixelHeight() const { return static_cast<int>(pixelRect().height); }
    float aspect() const;

    glm::mat4 worldToCameraMatrix() const;  // camera looks down -z of this space
    glm::mat4 projectionMatrix() const;

    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    // From the near plane through the point, along the view (orthographic) or from the eye.
    Ray ScreenPointToRay(const glm::vec3& screen) const;
    Ray ViewportPointToRay(const glm::vec3& viewport) const;

    // Draws the camera once now into its target (or the screen) with the engine's renderer.
    void Render();

    ~Camera() override;
    void Awake() override;
    void OnDestroy() override;
    std::shared_ptr<Component> Clone() const override;
};

}  // namespace platform
