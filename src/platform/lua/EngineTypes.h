// Script-side forms of the engine types: vectors travel by value, transforms share their object's
// lifetime, so a script holding either never outlives what it points to.
#pragma once

#include <glm/vec3.hpp>

#include "platform/engine/GameObject.h"
#include "platform/lua/Binding.h"

namespace platform {
class Engine;
}

namespace platform::lua {

template <>
struct Convert<glm::vec3> : ValueConvert<glm::vec3> {};

// A transform as scripts hold it: it keeps no object alive and reports destruction like its object.
inline std::shared_ptr<Transform> TransformHandle(Transform* t) {
    if (!t) return nullptr;
    auto owner = t->gameObject().shared_from_this();
    return std::shared_ptr<Transform>(owner, t);
}

// The component accessors every component binding shares.
template <class T, class B>
void ComponentMembers(B& b) {
    b.Getter("gameObject", [](T* c) { return c->gameObject() ? c->gameObject()->shared_from_this() : GameObjectPtr(); })
        .Getter("transform", [](T* c) { return TransformHandle(c->transform()); })
        .Accessor(
            "enabled", [](T* c) { return c->enabled; }, [](T* c, bool e) { c->enabled = e; });
}

// The engine the scripts run in; a script error when there is none.
Engine& CurrentEngine();

// Publishes GameObject, Transform, Vector3, Time and Application under Host, then the scene types
// (SceneTypes.h).
void BindEngineTypes(State& state);

}  // namespace platform::lua
