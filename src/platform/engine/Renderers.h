// Sprite renderers and box colliders: the components that scene-object templates carry.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Component.h"

namespace platform {

class Texture2D;
class Material;

// Draws a texture, or a flat colour when it has none, at `size` world units, tinted by `color`.
class SpriteRenderer : public Component {
public:
    std::shared_ptr<Texture2D> texture;
    std::shared_ptr<Material> sharedMaterial;
    glm::vec4 color{1.0f};
    glm::vec2 size{1.0f};
    int sortingOrder = 0;
    std::string spriteName;  // name inside an atlas, when the sprite came from one
    // A per-renderer "_Color" that replaces the material colour while set.
    std::optional<glm::vec4> colorOverride;

    std::shared_ptr<Component> Clone() const override {
        auto c = std::make_shared<SpriteRenderer>();
        c->texture = texture;
        c->sharedMaterial = sharedMaterial;
        c->color = color;
        c->size = size;
        c->sortingOrder = sortingOrder;
        c->spriteName = spriteName;
        c->colorOverride = colorOverride;
        c->enabled = enabled;
        return c;
    }
};

// An axis-aligned box in the object's local space, for ray casts.
class BoxCollider : public Component {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    std::shared_ptr<Component> Clone() const override {
        auto c = std::make_shared<BoxCollider>();
        c->center = center;
        c->size = size;
        c->enabled = enabled;
        return c;
    }
};

}  // namespace platform
