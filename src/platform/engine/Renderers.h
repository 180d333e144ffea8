// Sprite renderers (and, through Physics.h, box colliders): the components scene-object templates carry.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/EngineAssets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Physics.h"
#include "platform/engine/SceneRendering.h"

namespace platform {

// Per-renderer overrides of material values ("_Color" tints a sprite instead of its material's colour).
class MaterialPropertyBlock {
public:
    void SetColor(const std::string& name, const glm::vec4& c) { colors_[name] = c; }
    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    std::optional<glm::vec4> GetColor(const std::string& name) const {
        auto it = colors_.find(name);
        return it == colors_.end() ? std::nullopt : std::optional<glm::vec4>(it->second);
    }
    std::optional<float> GetFloat(const std::string& name) const {
        auto it = floats_.find(name);
        return it == floats_.end() ? std::nullopt : std::optional<float>(it->second);
    }
    bool isEmpty() const { return colors_.empty() && floats_.empty(); }
    void Clear() { colors_.clear(), floats_.clear(); }

private:
    std::map<std::string, glm::vec4> colors_;
    std::map<std::string, float> floats_;
};

// Draws a quad of `size` world units around the object's position (the pivot at the position),
// showing the sprite's rectangle of its texture, else the whole `texture`, else the material's
// main texture, else a flat colour; tinted by `color` times the material colour, where a property
// block's "_Color" replaces the material colour.
class SpriteRenderer : public RendererComponent {
public:
    std::shared_ptr<Texture2D> texture;
    std::shared_ptr<const Sprite> sprite;
    std::shared_ptr<Material> sharedMaterial;
    glm::vec4 color{1.0f};
    glm::vec2 size{1.0f};
    bool flipX = false, flipY = false;
    std::string spriteName;  // name inside an atlas, when the sprite came from one

    SpriteRenderer() {
        SkipFrameCalls();
        drawsOneQuad_ = true;
    }

    // Copies the block's values (an empty block or null removes the overrides).
    void SetPropertyBlock(const MaterialPropertyBlock* block) {
        if (block && !block->isEmpty())
            propertyBlock_ = *block;
        else
            propertyBlock_.reset();
    }
    MaterialPropertyBlock GetPropertyBlock() const {
        return propertyBlock_ ? *propertyBlock_ : MaterialPropertyBlock();
    }
    bool HasPropertyBlock() const { return propertyBlock_.has_value(); }

    // The colour the quad is drawn with: `color` times the material colour or its override.
    glm::vec4 DrawColor() const;
    // The texture drawn (the sprite's, else `texture`, else the material's main texture), or null.
    Texture2D* DrawTexture() const;

    void Draw(DrawContext& ctx) override;
    bool MakeQuad(DrawContext& ctx, DrawQuad& out) override;
    Bounds bounds() const override;

    std::shared_ptr<Component> Clone() const override {
        auto c = std::make_shared<SpriteRenderer>();
        CopyRendererFields(*c);
        c->texture = texture;
        c->sprite = sprite;
        c->sharedMaterial = sharedMaterial;
        c->color = color;
        c->size = size;
        c->flipX = flipX;
        c->flipY = flipY;
        c->spriteName = spriteName;
        c->propertyBlock_ = propertyBlock_;
        return c;
    }

private:
    std::optional<MaterialPropertyBlock> propertyBlock_;
};

}  // namespace platform
