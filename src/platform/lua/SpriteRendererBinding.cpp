// Sprites, their renderers and material property blocks for scripts.
#include "platform/lua/SceneTypes.h"

#include "platform/engine/Renderers.h"

namespace platform::lua {

void BindMaterialPropertyBlock(State& state) {
    using glm::vec4;

    Bind<MaterialPropertyBlock>(state, "MaterialPropertyBlock")
        .Constructor<>()
        .Method("SetColor", [](MaterialPropertyBlock* b, std::string n, vec4 c) { b->SetColor(n, c); })
        .Method("GetColor", [](MaterialPropertyBlock* b, std::string n) { return b->GetColor(n).value_or(vec4(0.0f)); })
        .Method("SetFloat", [](MaterialPropertyBlock* b, std::string n, float v) { b->SetFloat(n, v); })
        .Method("GetFloat", [](MaterialPropertyBlock* b, std::string n) { return b->GetFloat(n).value_or(0.0f); })
        .Method("Clear", [](MaterialPropertyBlock* b) { b->Clear(); })
        .Getter("isEmpty", [](MaterialPropertyBlock* b) { return b->isEmpty(); });
}

void BindSprite(State& state) {
    using glm::vec2;

    Bind<Sprite>(state, "Sprite")
        // Create(texture, rect in texture pixels from its top-left, pivot normalised from the bottom left)
        .Static("Create",
                [](std::shared_ptr<Texture2D> texture, Rect rect, vec2 pivot) {
                    if (!texture) throw BindingError("Sprite.Create: no texture");
                    auto s = std::make_shared<Sprite>();
                    s->texture = std::move(texture);
                    s->rect = {rect.x, rect.y, rect.width, rect.height};
                    s->pivot = pivot;
                    return s;
                })
        .Property("name", &Sprite::name)
        .Getter("texture", [](Sprite* s) { return s->texture; })
        .Getter("rect",
                [](Sprite* s) {
                    return Rect{s->rect.x, s->rect.y, s->rect.z, s->rect.w};
                })
        .Getter("pivot", [](Sprite* s) { return s->pivot; });
}

void BindSpriteRenderer(State& state) {
    auto b = Bind<SpriteRenderer>(state, "SpriteRenderer");
    b.Accessor(
         "sprite", [](SpriteRenderer* r) { return std::const_pointer_cast<Sprite>(r->sprite); },
         [](SpriteRenderer* r, std::shared_ptr<Sprite> s) { r->sprite = std::move(s); })
        .Property("texture", &SpriteRenderer::texture)
        .Property("color", &SpriteRenderer::color)
        .Property("size", &SpriteRenderer::size)
        .Property("flipX", &SpriteRenderer::flipX)
        .Property("flipY", &SpriteRenderer::flipY)
        .Accessor(
            "sortingOrder", [](SpriteRenderer* r) { return r->sortingOrder; },
            [](SpriteRenderer* r, int o) { r->sortingOrder = o; })
        .Accessor(
            "sortingLayerID", [](SpriteRenderer* r) { return r->sortingLayerID; },
            [](SpriteRenderer* r, int id) { r->sortingLayerID = id; })
        .Accessor(
            "sortingLayerName", [](SpriteRenderer* r) { return r->sortingLayerName(); },
            [](SpriteRenderer* r, std::string n) { r->set_sortingLayerName(n); })
        .Property("sharedMaterial", &SpriteRenderer::sharedMaterial)
        .Property("material", &SpriteRenderer::sharedMaterial)
        .Getter("bounds", [](SpriteRenderer* r) { return r->bounds(); })
        .Method("SetPropertyBlock",
                [](SpriteRenderer* r, std::shared_ptr<MaterialPropertyBlock> b) { r->SetPropertyBlock(b.get()); })
        .Method("GetPropertyBlock",
                [](SpriteRenderer* r) { return std::make_shared<MaterialPropertyBlock>(r->GetPropertyBlock()); })
        .Method("HasPropertyBlock", [](SpriteRenderer* r) { return r->HasPropertyBlock(); });
    ComponentMembers<SpriteRenderer>(b);
}

}  // namespace platform::lua
