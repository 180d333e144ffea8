// Cameras and the screen they draw to, for scripts.
#include "platform/lua/SceneTypes.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RenderTexture.h"

namespace platform::lua {

void BindCamera(State& state) {
    using glm::vec3;

    BindEnum<CameraClearFlags>(state, "CameraClearFlags",
                               {{"Skybox", CameraClearFlags::Skybox},
                                {"SolidColor", CameraClearFlags::SolidColor},
                                {"Depth", CameraClearFlags::Depth},
                                {"Nothing", CameraClearFlags::Nothing}});
    BindEnum<DepthTextureMode>(state, "DepthTextureMode",
                               {{"None", DepthTextureMode::None}, {"Depth", DepthTextureMode::Depth}});
    auto b = Bind<Camera>(state, "Camera");
    b.Property("orthographic", &Camera::orthographic)
        .Property("orthographicSize", &Camera::orthographicSize)
        .Property("fieldOfView", &Camera::fieldOfView)
        .Property("nearClipPlane", &Camera::nearClipPlane)
        .Property("farClipPlane", &Camera::farClipPlane)
        .Property("depth", &Camera::depth)
        .Property("clearFlags", &Camera::clearFlags)
        .Property("backgroundColor", &Camera::backgroundColor)
        .Property("cullingMask", &Camera::cullingMask)
        .Property("rect", &Camera::rect)
        .Property("targetTexture", &Camera::targetTexture)
        .Property("depthTextureMode", &Camera::depthTextureMode)
        .Getter("pixelWidth", [](Camera* c) { return c->pixelWidth(); })
        .Getter("pixelHeight", [](Camera* c) { return c->pixelHeight(); })
        .Getter("pixelRect", [](Camera* c) { return c->pixelRect(); })
        .Getter("aspect", [](Camera* c) { return c->aspect(); })
        .StaticGetter("main", [] { return Camera::main(); })
        .StaticGetter("allCamerasCount", [] { return static_cast<int>(Camera::allCameras().size()); })
        .Method("WorldToScreenPoint", [](Camera* c, vec3 p) { return c->WorldToScreenPoint(p); })
        .Method("ScreenToWorldPoint", [](Camera* c, vec3 p) { return c->ScreenToWorldPoint(p); })
        .Method("WorldToViewportPoint", [](Camera* c, vec3 p) { return c->WorldToViewportPoint(p); })
        .Method("ViewportToWorldPoint", [](Camera* c, vec3 p) { return c->ViewportToWorldPoint(p); })
        .Method("ScreenToViewportPoint", [](Camera* c, vec3 p) { return c->ScreenToViewportPoint(p); })
        .Method("ViewportToScreenPoint", [](Camera* c, vec3 p) { return c->ViewportToScreenPoint(p); })
        .Method("ScreenPointToRay", [](Camera* c, vec3 p) { return c->ScreenPointToRay(p); })
        .Method("ViewportPointToRay", [](Camera* c, vec3 p) { return c->ViewportPointToRay(p); })
        .Method("Render", [](Camera* c) { c->Render(); });
    ComponentMembers<Camera>(b);
}

void BindScreen(State& state) {
    struct ScreenTag {};
    Bind<ScreenTag>(state, "Screen")
        .StaticGetter("width", [] { return CurrentEngine().screenWidth; })
        .StaticGetter("height", [] { return CurrentEngine().screenHeight; })
        .StaticAccessor(
            "sleepTimeout", [] { return CurrentEngine().sleepTimeout; },
            [](int t) { CurrentEngine().sleepTimeout = t; });
}

}  // namespace platform::lua
