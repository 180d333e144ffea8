// Touches, the mouse and the keyboard for scripts.
#include "platform/lua/SceneTypes.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/render/Keys.h"

namespace platform::lua {

namespace {

// Key names as scripts write them ("space", "left ctrl", "S") in SDL's spelling.
std::string KeyName(const std::string& name) {
    const int k = render::KeyFromName(name);
    return k == 0 ? name : render::KeyName(k);
}

}  // namespace

void BindTouch(State& state) {
    BindEnum<TouchPhase>(state, "TouchPhase",
                         {{"Began", TouchPhase::Began},
                          {"Moved", TouchPhase::Moved},
                          {"Stationary", TouchPhase::Stationary},
                          {"Ended", TouchPhase::Ended},
                          {"Canceled", TouchPhase::Canceled}});
    Bind<Touch>(state, "Touch")
        .Property("fingerId", &Touch::fingerId)
        .Property("position", &Touch::position)
        .Property("deltaPosition", &Touch::deltaPosition)
        .Property("phase", &Touch::phase);
}

void BindInput(State& state) {
    using glm::vec3;

    struct InputTag {};
    Bind<InputTag>(state, "Input")
        .StaticGetter("touchCount", [] { return CurrentEngine().input().touchCount(); })
        .Static("GetTouch",
                [](int i) {
                    const auto& t = CurrentEngine().input().touches;
                    if (i < 0 || static_cast<size_t>(i) >= t.size())
                        throw BindingError("Input.GetTouch: index out of bounds");
                    return std::make_shared<Touch>(t[static_cast<size_t>(i)]);
                })
        .StaticGetter("mousePosition", [] { return vec3(CurrentEngine().input().mousePosition, 0.0f); })
        .StaticGetter("mouseScrollDelta", [] { return CurrentEngine().input().wheelDelta; })
        .StaticGetter("inputString", [] { return CurrentEngine().input().text; })
        .StaticGetter("anyKey",
                      [] {
                          auto& in = CurrentEngine().input();
                          return !in.keysHeld.empty() || in.buttonHeld[0] || in.buttonHeld[1] || in.buttonHeld[2];
                      })
        .StaticGetter("anyKeyDown",
                      [] {
                          auto& in = CurrentEngine().input();
                          return !in.keysDown.empty() || in.buttonDown[0] || in.buttonDown[1] || in.buttonDown[2];
                      })
        .Static("GetMouseButton", [](int b) { return CurrentEngine().input().GetMouseButton(b); })
        .Static("GetMouseButtonDown", [](int b) { return CurrentEngine().input().GetMouseButtonDown(b); })
        .Static("GetMouseButtonUp", [](int b) { return CurrentEngine().input().GetMouseButtonUp(b); })
        .Static("GetKey", [](std::string k) { return CurrentEngine().input().GetKey(KeyName(k)); })
        .Static("GetKeyDown", [](std::string k) { return CurrentEngine().input().GetKeyDown(KeyName(k)); })
        .Static("GetKeyUp", [](std::string k) { return CurrentEngine().input().GetKeyUp(KeyName(k)); })
        .Static("GetAxis",
                [](std::string axis) { return axis == "Mouse ScrollWheel" ? CurrentEngine().input().wheel : 0.0f; });
}

}  // namespace platform::lua
