// The game camera's manager: sizes the orthographic camera to whole board cells, turns touches and
// mouse drags into a horizontal pan amount for the scripts, taps into clicks on tap zones, and offers
// ray casts, a UI test, a screen capture and layer switches.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <memory>
#include <string>

#include "camera/ClickComp.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineAssets.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Task.h"

class CameraManager : public platform::Component {
public:
    class CameraEvent {
    public:
        glm::vec2 point{0.0f};
    };
    enum class RaycastTarget { ZONE = 0, GROUND = 1 };
    // The reused pointer record for UI hit tests.
    struct UiPointer {
        glm::vec2 position{0.0f};
    };

    static inline CameraManager* instance = nullptr;

    std::shared_ptr<platform::Camera> MainCamera;
    std::shared_ptr<platform::Camera> UICamera;
    platform::GameObjectRef leftObj, rightObj;
    platform::EngineObject EventSystem;
    bool isStopUpdate = false;
    bool isStopClick = false;
    bool isStopMove = false;
    float deltaX = 0;
    float FullWidth2SceneWidth = 7.2f;
    float GridSize = 0.8f;
    std::shared_ptr<platform::Texture2D> mTexture;

    // Sizing, the instance and the layer masks (before the first frame's updates).
    void Start() override;
    // Sizes the camera again when the screen changed since (before anything else, isStopUpdate or
    // not), then the input.
    void Update() override;
    // Fits the camera's width to the screen in whole board cells (FullWidth2SceneWidth and the
    // orthographic size) for the engine's current screen.
    void SizeToScreen();
    void OnDestroy() override;

    bool IsPointerOverUIObject();
    bool IsUsingUI();
    bool IsInScreen(const glm::vec3& pos) const;
    void UpdateZoneTap();
    void UpdateCameraPan();
    void OnCameraPan(const CameraEvent& evt);
    void OnStopCameraPan(const CameraEvent& evt);
    void CheckBoard(glm::vec3 delta);
    void AddClickComp(const platform::GameObjectPtr& obj, std::string _param, std::function<void()> _action);
    static bool HitTest(const platform::Ray& ray, platform::RaycastHit& hit, int length, int mask);
    void SetDepthEnabled(bool b);
    void HideLayer(const std::string& layerName);
    void ShowLayer(const std::string& layerName);

    // Capture: a texture of the rectangle's size, filled at the end of this frame from the main
    // camera drawn at screen size; the rectangle (origin bottom left) picks what part is read.
    void ScreenCapture(const std::shared_ptr<platform::Camera>& mCamera, const platform::Rect& mRect);
    std::shared_ptr<platform::Texture2D> GetScreenCapture() const { return mTexture; }
    // Writes "{gameDataDirectory}/{name}.png"; throws when nothing was captured.
    void SaveScreenCapture(const std::string& name);

    // "(x, y, z)" to a vector, numbers with a decimal point in any locale; throws on bad text.
    glm::vec3 Parse(const std::string& str);

    // Read by tests and the scripts' debugging.
    bool isPanningCameraStarted() const { return _isPanningCameraStarted; }
    bool isPanningCamera() const { return _isPanningCamera; }
    int layerMaskBaseItemCollider() const { return _layerMaskBaseItemCollider; }
    int layerMaskGroundCollider() const { return _layerMaskGroundCollider; }

    platform::GameObject* _TryGetRaycastHitZone(glm::vec2 touch);
    glm::vec3 _TryGetRaycastHitBaseGround(glm::vec2 touch);

    const glm::vec3 positiveInfinityVector{std::numeric_limits<float>::infinity()};

private:
    bool _TryGetRaycastHit(glm::vec2 touch, platform::RaycastHit& hit, RaycastTarget target);
    void _RefreshTouchValues();
    platform::Task CaptureByCamera(std::shared_ptr<platform::Camera> camera, platform::Rect rect,
                                   platform::Rect readRect);
    platform::Engine* engine() const;

    int _layerMaskBaseItemCollider = 0;
    int _layerMaskGroundCollider = 0;
    glm::vec2 _tapGroundStartPosition{0.0f};
    UiPointer eventDataCurrentPosition;
    glm::vec3 parsePos{0.0f};
    bool _isPanningCameraStarted = false;
    bool _isPanningCamera = false;
    CameraEvent panEvt;
    glm::vec2 _previousPanPoint{0.0f};
    glm::vec2 _panVelocity{0.0f};
    int _previousTouchCount = 0;
    glm::vec2 sizedFor_{0.0f};  // the screen size the camera was last sized for
    bool _touchCountChanged = false;
    glm::vec2 _touchPosition{0.0f};
    bool _canPan = false;
    platform::RaycastHit hit_;  // reused by the per-frame tap check
};
