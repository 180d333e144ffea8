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

// The classes BindSceneTypes publishes, in its order, each from the binding file of its engine header
// (GeometryBinding.cpp, PhysicsBinding.cpp, CameraBinding.cpp, ...).
void BindVector2(State& state);
void BindColor(State& state);
void BindQuaternion(State& state);
void BindRect(State& state);
void BindRay(State& state);
void BindBounds(State& state);
void BindBoxCollider(State& state);
void BindRaycastHit(State& state);
void BindPhysics(State& state);
void BindLayerMask(State& state);
void BindSortingLayer(State& state);
void BindRenderTexture(State& state);
void BindCamera(State& state);  // with CameraClearFlags and DepthTextureMode
void BindScreen(State& state);
void BindTouch(State& state);  // with TouchPhase
void BindInput(State& state);
void BindMaterialPropertyBlock(State& state);
void BindSprite(State& state);
void BindSpriteRenderer(State& state);

}  // namespace platform::lua
