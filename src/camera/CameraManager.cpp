// Camera sizing, pan amount, tap zones, ray casts, UI tests, capture and layer switches.
#include "camera/CameraManager.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <stdexcept>

#include "config/CommonConfigs.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RenderTexture.h"
#include "platform/fs/Files.h"
#include "platform/ui/UiHitTest.h"

using platform::Engine;

// Turns the frame's pointer input into taps and a horizontal pan amount, and wraps camera services
// such as ray casts, layer switches and captures. Start must run first, since it sizes the camera
// and fills the layer masks that the ray casts use. Each Update gives way to the UI, then checks
// for a tap, then advances the pan, whose state lives in the touch count, the start point and the
// previous point. Panning moves no camera here: it adds to deltaX. The engine comes from the
// owning object when it has one, otherwise from the current engine.
platform::Engine* CameraManager::engine() const {
    return gameObject() && gameObject()->engine() ? gameObject()->engine() : Engine::Current();
}

void CameraManager::Start() {
    SizeToScreen();
    instance = this;
    _layerMaskBaseItemCollider = platform::LayerMask::GetMask({"BaseItemCollider"});
    _layerMaskGroundCollider = platform::LayerMask::GetMask({"GroundCollider"});
    eventDataCurrentPosition = UiPointer{};
}

void CameraManager::SizeToScreen() {
    Engine* e = engine();
    const float width = e ? static_cast<float>(e->screenWidth) : 1080.0f;
    const float height = e ? static_cast<float>(e->screenHeight) : 1920.0f;
    sizedFor_ = {width, height};
    const float aspect = width / height;
    // From 3/7 to 13/21 the visible height is 21 cells and the width follows the screen; narrower
    // screens show 9 cells across, wider ones 13, and the limits meet these values.
    float cells;
    if (aspect < 0.42857143f)
        cells = 9;
    else if (aspect <= 0.61904764f)
        cells = aspect * 21;
    else
        cells = 13;
    FullWidth2SceneWidth = GridSize * cells;
    if (MainCamera) MainCamera->orthographicSize = FullWidth2SceneWidth * height / width * 0.5f;
}

void CameraManager::OnDestroy() {
    // A manager that has already been replaced as the instance must not clear its successor.
    if (instance == this) instance = nullptr;
}

void CameraManager::Update() {
    // A resized window: the board keeps filling the screen's width in the same frame.
    if (Engine* e = engine();
        e && glm::vec2(static_cast<float>(e->screenWidth), static_cast<float>(e->screenHeight)) != sizedFor_)
        SizeToScreen();
    if (isStopUpdate) return;
    if (IsUsingUI()) {
        if (_isPanningCamera) {
            _isPanningCamera = false;
            _isPanningCameraStarted = false;
        }
        return;
    }
    if (!isStopClick) UpdateZoneTap();
    if (!isStopMove) UpdateCameraPan();
}

bool CameraManager::IsPointerOverUIObject() {
    Engine* e = engine();
    eventDataCurrentPosition.position = e ? e->input().mousePosition : glm::vec2(0.0f);
    return platform::ui::HitsUi(eventDataCurrentPosition.position);
}

bool CameraManager::IsUsingUI() { return platform::ui::TouchOnUi(); }

bool CameraManager::IsInScreen(const glm::vec3& pos) const {
    if (!MainCamera) return false;
    // Only the horizontal position is tested, and a point exactly on the left or right edge counts
    // as outside.
    const float x = MainCamera->WorldToViewportPoint(pos).x;
    return x > 0 && x < 1;
}

void CameraManager::_RefreshTouchValues() {
    Engine* e = engine();
    if (!e) return;
    const platform::Input& in = e->input();
    int count = 0;
    if (!in.touches.empty()) {
        count = static_cast<int>(in.touches.size());
        // Two or more fingers pan by the midpoint of the first two: (100, 200) and (300, 400) give
        // (200, 300).
        _touchPosition = count == 1 ? in.touches[0].position : (in.touches[0].position + in.touches[1].position) * 0.5f;
    } else if (in.mouseDown || in.mouseHeld) {
        count = 1;
        _touchPosition = in.mousePosition;
    }
    // Lifting the last finger is not reported as a change, but it stores a count of 0, so the next
    // press is one and sets a new start point.
    _touchCountChanged = count != 0 && count != _previousTouchCount;
    _canPan = count > 0;
    _previousTouchCount = count;
}

void CameraManager::UpdateCameraPan() {
    _RefreshTouchValues();
    if (_touchCountChanged) _tapGroundStartPosition = _touchPosition;
    if (!_canPan) {
        _isPanningCamera = false;
        _isPanningCameraStarted = false;
        return;
    }
    // A change of finger count restarts the delta from the new point, so its jump is not counted.
    if (_touchCountChanged) _previousPanPoint = _touchPosition;
    if (!_isPanningCameraStarted) {
        const glm::vec2 d = _touchPosition - _tapGroundStartPosition;
        // Movement shorter than 2 stays a possible tap: an offset of (1, 1) is about 1.41 and does
        // not start a pan. Once the limit is reached the previous point moves to the current one,
        // so the distance used up by the test adds nothing to the pan.
        if (std::sqrt(d.x * d.x + d.y * d.y) >= 2.0f) {
            _isPanningCameraStarted = true;
            _previousPanPoint = _touchPosition;
        } else {
            return;
        }
    }
    panEvt.point = _touchPosition;
    _isPanningCamera = true;
    OnCameraPan(panEvt);
    // Updated after OnCameraPan, which subtracts the previous point; set any earlier, the delta
    // would be zero.
    _previousPanPoint = _touchPosition;
}

void CameraManager::OnCameraPan(const CameraEvent& evt) {
    _panVelocity = evt.point - _previousPanPoint;
    CheckBoard(glm::vec3(_panVelocity, 0.0f));
}

void CameraManager::OnStopCameraPan(const CameraEvent&) {}

void CameraManager::CheckBoard(glm::vec3 delta) {
    Engine* e = engine();
    if (MainCamera) {
        auto left = leftObj.lock();
        // A leftward delta is dropped while the left marker is at or beyond the screen's left
        // edge, and the right marker mirrors this. A marker that is unset or destroyed sets no
        // limit.
        if (left && !left->destroyed() && MainCamera->WorldToScreenPoint(left->transform().position()).x <= 0 &&
            delta.x < 0)
            delta.x = 0;
        auto right = rightObj.lock();
        const float screenWidth = e ? static_cast<float>(e->screenWidth) : 0.0f;
        if (right && !right->destroyed() &&
            MainCamera->WorldToScreenPoint(right->transform().position()).x >= screenWidth && delta.x > 0)
            delta.x = 0;
    }
    // The amount accumulates: a drag of 60 to the right adds 2. The vertical part is ignored.
    deltaX += delta.x / 30;
}

void CameraManager::UpdateZoneTap() {
    Engine* e = engine();
    if (!e || !e->input().mouseUp || _isPanningCameraStarted) return;
    platform::GameObject* zone = _TryGetRaycastHitZone(e->input().mousePosition);
    if (!zone) return;
    // A zone without a ClickComp, or with an empty action, swallows the tap quietly; calling an
    // empty std::function would throw.
    if (auto click = zone->GetComponent<ClickComp>())
        if (click->action) click->action();
}

bool CameraManager::_TryGetRaycastHit(glm::vec2 touch, platform::RaycastHit& hit, RaycastTarget target) {
    if (!MainCamera) return false;
    const platform::Ray ray = MainCamera->ScreenPointToRay(glm::vec3(touch.x, touch.y, 0.0f));
    // Both masks are 0 until Start has filled them.
    const int mask = target == RaycastTarget::GROUND ? _layerMaskGroundCollider : _layerMaskBaseItemCollider;
    return platform::Physics::Raycast(ray, hit, 1000, mask);
}

platform::GameObject* CameraManager::_TryGetRaycastHitZone(glm::vec2 touch) {
    if (!_TryGetRaycastHit(touch, hit_, RaycastTarget::ZONE)) return nullptr;
    // hit_ is shared with the ground cast, so the next cast of either kind overwrites it. The
    // caller gets a plain pointer and no ownership.
    return hit_.gameObject();
}

glm::vec3 CameraManager::_TryGetRaycastHitBaseGround(glm::vec2 touch) {
    // A miss is reported as infinity in all three components, because any finite point, the origin
    // included, could be a real hit.
    if (!_TryGetRaycastHit(touch, hit_, RaycastTarget::GROUND)) return positiveInfinityVector;
    return hit_.point;
}

void CameraManager::AddClickComp(const platform::GameObjectPtr& obj, std::string _param,
                                 std::function<void()> _action) {
    if (!obj) throw std::invalid_argument("AddClickComp: no scene object");
    // An existing ClickComp is reused, so adding again replaces the param and the action instead
    // of stacking a second handler.
    auto click = obj->GetComponent<ClickComp>();
    if (!click) click = obj->AddComponent<ClickComp>();
    click->SetData(std::move(_param), std::move(_action));
}

bool CameraManager::HitTest(const platform::Ray& ray, platform::RaycastHit& hit, int length, int mask) {
    return platform::Physics::Raycast(ray, hit, static_cast<float>(length), mask);
}

void CameraManager::SetDepthEnabled(bool b) {
    if (MainCamera)
        MainCamera->depthTextureMode = b ? platform::DepthTextureMode::Depth : platform::DepthTextureMode::None;
}

// The bit is the index mod 32, as a shift count is taken: a name that is no layer (-1) is bit 31.
void CameraManager::HideLayer(const std::string& layerName) {
    if (!MainCamera) return;
    // The unsigned cast keeps the shift defined for bit 31 as well. Layer 5 gives the bit value
    // 32, which is cleared while the other layers stay as they were.
    const unsigned bit = static_cast<unsigned>(platform::LayerMask::NameToLayer(layerName)) & 31u;
    MainCamera->cullingMask = static_cast<int>(static_cast<unsigned>(MainCamera->cullingMask) & ~(1u << bit));
}

void CameraManager::ShowLayer(const std::string& layerName) {
    if (!MainCamera) return;
    const unsigned bit = static_cast<unsigned>(platform::LayerMask::NameToLayer(layerName)) & 31u;
    MainCamera->cullingMask = static_cast<int>(static_cast<unsigned>(MainCamera->cullingMask) | (1u << bit));
}

void CameraManager::ScreenCapture(const std::shared_ptr<platform::Camera>&, const platform::Rect& mRect) {
    const int w = static_cast<int>(mRect.width), h = static_cast<int>(mRect.height);
    // The texture exists at once but gets its pixels at the end of the frame, so reading or saving
    // the new capture has to wait until then.
    mTexture = platform::Texture2D::Create(w, h, platform::TextureFormat::RGB24);
    Engine* e = engine();
    const platform::Rect screen{0, 0, static_cast<float>(e ? e->screenWidth : w),
                                static_cast<float>(e ? e->screenHeight : h)};
    StartCoroutine(CaptureByCamera(MainCamera, screen, mRect));
}

// The parameters are taken by value because the coroutine goes on after its caller has returned.
platform::Task CameraManager::CaptureByCamera(std::shared_ptr<platform::Camera> camera, platform::Rect rect,
                                              platform::Rect readRect) {
    co_await platform::EndOfFrame{};
    auto texture = mTexture;
    if (!camera || !texture) co_return;
    auto target =
        std::make_shared<platform::RenderTexture>(static_cast<int>(rect.width), static_cast<int>(rect.height), 16);
    camera->targetTexture = target;
    camera->Render();
    // ReadPixels takes its pixels from the active render texture, so the target must be drawn and
    // made active before the read.
    platform::RenderTexture::active = target;
    platform::ReadPixels(
        *texture, {readRect.x, readRect.y, static_cast<float>(texture->width), static_cast<float>(texture->height)}, 0,
        0);
    texture->Apply();
    // The camera and the active slot let go of the target before it is destroyed; otherwise the
    // camera would go on drawing into it.
    camera->targetTexture = nullptr;
    platform::RenderTexture::active = nullptr;
    target->Destroy();
}

void CameraManager::SaveScreenCapture(const std::string& name) {
    if (!mTexture) throw std::runtime_error("SaveScreenCapture: no screen capture has been made");
    // The folder is empty until CommonConfigs::Initialize has run, so that must come before any
    // save.
    platform::fs::WriteAtomic(fmt::format("{0}/{1}.png", CommonConfigs::gameDataDirectory, name),
                              platform::EncodeToPNG(*mTexture));
}

glm::vec3 CameraManager::Parse(const std::string& str) {
    std::string text;
    for (char c : str)
        if (c != '(' && c != ')') text += c;
    float v[3];
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        // Without another comma, start is set one past the end, so "1,2" fails here on the third
        // number. "1,2," fails below instead, on an empty part. Text after a third comma is
        // ignored.
        if (start > text.size()) throw std::invalid_argument("Parse: fewer than three numbers in \"" + str + "\"");
        size_t comma = text.find(',', start);
        std::string_view part(text.data() + start, (comma == std::string::npos ? text.size() : comma) - start);
        while (!part.empty() && std::isspace(static_cast<unsigned char>(part.front()))) part.remove_prefix(1);
        while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back()))) part.remove_suffix(1);
        // std::from_chars accepts a minus sign but no leading plus.
        if (!part.empty() && part.front() == '+') part.remove_prefix(1);
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v[i]);
        // Comparing p with the end rejects a number with text behind it, such as "1.5x".
        if (part.empty() || ec != std::errc() || p != part.data() + part.size())
            throw std::invalid_argument("Parse: \"" + std::string(part) + "\" is not a number in \"" + str + "\"");
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
    }
    // Assigned after all three numbers have parsed, so a failed call leaves the earlier parsePos
    // in place.
    parsePos = glm::vec3(v[0], v[1], v[2]);
    return parsePos;
}
