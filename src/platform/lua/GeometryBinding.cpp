// The scene's value types for scripts: Vector2, Color, Quaternion, Rect, Ray and Bounds.
#include "platform/lua/SceneTypes.h"

#include <glm/gtc/quaternion.hpp>

namespace platform::lua {

void BindVector2(State& state) {
    using glm::vec2;

    Bind<vec2>(state, "Vector2")
        .Value()
        .NumberFactory([](float x, float y) { return vec2(x, y); })
        .Factory([] { return vec2(0.0f); })
        .Property("x", &vec2::x)
        .Property("y", &vec2::y)
        .StaticGetter("zero", [] { return vec2(0.0f); })
        .StaticGetter("one", [] { return vec2(1.0f); })
        .Getter("magnitude", [](vec2* v) { return glm::length(*v); })
        .Static("Distance", [](vec2 a, vec2 b) { return glm::distance(a, b); });
}

void BindColor(State& state) {
    using glm::vec4;

    Bind<vec4>(state, "Color")
        .Value()
        .NumberFactory([](float r, float g, float b, float a) { return vec4(r, g, b, a); })
        .Factory([](float r, float g, float b) { return vec4(r, g, b, 1.0f); })
        .Factory([] { return vec4(0.0f); })
        .Property("r", &vec4::r)
        .Property("g", &vec4::g)
        .Property("b", &vec4::b)
        .Property("a", &vec4::a)
        .StaticGetter("white", [] { return vec4(1, 1, 1, 1); })
        .StaticGetter("black", [] { return vec4(0, 0, 0, 1); })
        .StaticGetter("red", [] { return vec4(1, 0, 0, 1); })
        .StaticGetter("green", [] { return vec4(0, 1, 0, 1); })
        .StaticGetter("blue", [] { return vec4(0, 0, 1, 1); })
        .StaticGetter("clear", [] { return vec4(0, 0, 0, 0); });
}

void BindQuaternion(State& state) {
    using glm::vec3;

    Bind<glm::quat>(state, "Quaternion")
        .Value()
        .NumberFactory([](float x, float y, float z, float w) { return glm::quat(w, x, y, z); })
        .Property("x", &glm::quat::x)
        .Property("y", &glm::quat::y)
        .Property("z", &glm::quat::z)
        .Property("w", &glm::quat::w)
        .StaticGetter("identity", [] { return glm::quat(1, 0, 0, 0); })
        .Static("Euler", [](float x, float y, float z) { return glm::quat(glm::radians(vec3(x, y, z))); })
        .Static("AngleAxis",
                [](float degrees, vec3 axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); })
        .Getter("eulerAngles", [](glm::quat* q) { return glm::degrees(glm::eulerAngles(*q)); })
        .Method("MultiplyVector", [](glm::quat* q, vec3 v) { return *q * v; })
        .Method("Multiply", [](glm::quat* q, glm::quat r) { return *q * r; });
}

void BindRect(State& state) {
    using glm::vec2;

    Bind<Rect>(state, "Rect")
        .Value()
        .NumberFactory([](float x, float y, float w, float h) {
            return Rect{x, y, w, h};
        })
        .Factory([] { return Rect(); })
        .Property("x", &Rect::x)
        .Property("y", &Rect::y)
        .Property("width", &Rect::width)
        .Property("height", &Rect::height)
        .Getter("xMin", [](Rect* r) { return r->xMin(); })
        .Getter("yMin", [](Rect* r) { return r->yMin(); })
        .Getter("xMax", [](Rect* r) { return r->xMax(); })
        .Getter("yMax", [](Rect* r) { return r->yMax(); })
        .Method("Contains", [](Rect* r, vec2 p) { return r->Contains(p); });
}

void BindRay(State& state) {
    using glm::vec3;

    Bind<Ray>(state, "Ray")
        .Value()
        .Factory([](vec3 origin, vec3 direction) { return Ray(origin, direction); })
        .Property("origin", &Ray::origin)
        .Accessor(
            "direction", [](Ray* r) { return r->direction; }, [](Ray* r, vec3 d) { *r = Ray(r->origin, d); })
        .Method("GetPoint", [](Ray* r, float d) { return r->GetPoint(d); });
}

void BindBounds(State& state) {
    using glm::vec3;

    Bind<Bounds>(state, "Bounds")
        .Value()
        .Factory([](vec3 center, vec3 size) { return Bounds(center, size); })
        .Property("center", &Bounds::center)
        .Property("extents", &Bounds::extents)
        .Accessor(
            "size", [](Bounds* b) { return b->size(); }, [](Bounds* b, vec3 s) { b->extents = s * 0.5f; })
        .Getter("min", [](Bounds* b) { return b->min(); })
        .Getter("max", [](Bounds* b) { return b->max(); })
        .Method("Contains", [](Bounds* b, vec3 p) { return b->Contains(p); })
        .Method("Intersects", [](Bounds* b, Bounds o) { return b->Intersects(o); })
        .Method("IntersectRay", [](Bounds* b, Ray r) { return b->IntersectRay(r).has_value(); })
        .Method("Encapsulate", [](Bounds* b, vec3 p) { b->Encapsulate(p); });
}

}  // namespace platform::lua
