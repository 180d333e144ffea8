// Script-side forms of the engine types: vectors travel by value, transforms share their object's
// lifetime, so a script holding either never outlives what it points to.
#pragma once

#include <glm/vec3.hpp>

#include "platform/engine/GameObject.h"
#include "platform/lua/Binding.h"

namespace platform::lua {

template <>
struct Convert<glm::vec3> : ValueConvert<glm::vec3> {};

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
