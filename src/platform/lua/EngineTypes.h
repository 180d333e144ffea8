// Script-side forms of the engine types: vectors travel by value, transforms share their object's
// lifetime, so a script holding either never outlives what it points to.
#pragma once

#include <glm/vec3.hpp>

#include "platform/engine/GameObject.h"
#include "platform/lua/Binding.h"

namespace platform::lua {

template <>
struct Convert<glm::vec3> {
    static bool Is(lua_State* L, int i) { return Convert<std::shared_ptr<glm::vec3>>::Is(L, i) && !lua_isnil(L, i); }
    static glm::vec3 Get(lua_State* L, int i) {
        auto p = Convert<std::shared_ptr<glm::vec3>>::Get(L, i);
        if (!p) throw BindingError("bad argument #" + std::to_string(i) + ": Vector3 expected");
        return *p;
    }
    static void Push(lua_State* L, const glm::vec3& v) {
        Convert<std::shared_ptr<glm::vec3>>::Push(L, std::make_shared<glm::vec3>(v));
    }
};

// A transform as scripts hold it: it keeps no object alive and reports destruction like its object.
inline std::shared_ptr<Transform> TransformHandle(Transform* t) {
    if (!t) return nullptr;
    auto owner = t->gameObject().shared_from_this();
    return std::shared_ptr<Transform>(owner, t);
}

// Publishes GameObject, Transform, Vector3, Time and Application under Host, then the scene types
// (SceneTypes.h).
void BindEngineTypes(State& state);

}  // namespace platform::lua
