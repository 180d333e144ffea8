// Script-side forms of the scene's value types (vectors, colours, rotations, rectangles, rays,
// bounds) and the registry of component kinds that GameObject:AddComponent knows.
#pragma once

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "platform/engine/Geometry.h"
#include "platform/lua/EngineTypes.h"

namespace platform::lua {

// A value type travels as a fresh copy in its own userdata.
template <class V>
struct ValueConvert {
    static bool Is(lua_State* L, int i) { return !lua_isnil(L, i) && Convert<std::shared_ptr<V>>::Is(L, i); }
    static V Get(lua_State* L, int i) {
        auto p = Convert<std::shared_ptr<V>>::Get(L, i);
        if (!p) {
            const ClassInfo* info = Registry::Info<V>();
            throw BindingError("bad argument #" + std::to_string(i) + ": " + (info ? info->qualifiedName : "value") +
                               " expected");
        }
        return *p;
    }
    static void Push(lua_State* L, const V& v) { Convert<std::shared_ptr<V>>::Push(L, std::make_shared<V>(v)); }
};

template <>
struct Convert<glm::vec2> : ValueConvert<glm::vec2> {};
template <>
struct Convert<glm::vec4> : ValueConvert<glm::vec4> {};  // Color
template <>
struct Convert<glm::quat> : ValueConvert<glm::quat> {};
template <>
struct Convert<Rect> : ValueConvert<Rect> {};
template <>
struct Convert<Ray> : ValueConvert<Ray> {};
template <>
struct Convert<Bounds> : ValueConvert<Bounds> {};

// Component kinds scripts may add by name: GameObject:AddComponent("SpriteRenderer").
struct ComponentKind {
    std::function<void(lua_State*, GameObject&)> add;  // adds one and pushes it
};
void RegisterComponentKind(const std::string& name, ComponentKind kind);
const ComponentKind* FindComponentKind(const std::string& name);

template <class T>
void RegisterComponentKind(const std::string& name) {
    RegisterComponentKind(name, ComponentKind{[](lua_State* L, GameObject& g) {
                              Convert<std::shared_ptr<T>>::Push(L, g.AddComponent<T>());
                          }});
}

// Publishes Vector2, Color, Quaternion, Rect, Ray, RaycastHit, Bounds, Camera, RenderTexture,
// Screen, Input, Touch, BoxCollider, SpriteRenderer, Sprite, MaterialPropertyBlock, LayerMask,
// SortingLayer and Physics under Host.
void BindSceneTypes(State& state);

}  // namespace platform::lua
