// Loaders show a picture or a component by address (or a PNG file by path) fitted into their size; model
// holders show scene objects through a camera rendered into a target of their size.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/UIComponent.h"

namespace platform::ui {

class UILoader : public UIObject {
public:
    UILoader() : UIObject(ObjectType::Loader) {}
    std::string url() const { return url_; }
    // A package address ("ui://..."; pictures and components), or a PNG file path.
    void SetURL(const std::string& url);
    std::string icon() const override { return url_; }
    void SetIcon(const std::string& u) override { SetURL(u); }
    FillType fill = FillType::None;
    AlignType align = AlignType::Left;
    VertAlignType valign = VertAlignType::Top;
    bool autoSize = false;  // takes the content's size
    Color tint{1, 1, 1, 1};
    Color color() const override { return tint; }
    void SetColor(const Color& c) override { tint = c; }
    // What it shows.
    const ImageSource* image() const { return hasImage_ ? &image_ : nullptr; }
    UIComponent* component() const { return component_.get(); }
    // Where the content is drawn inside the loader.
    Rect contentRect() const;

    UIObject* HitTest(glm::vec2 local) override;
    void Draw(DrawContext& dc, const glm::mat3& m, float alpha) override;
    void Tick(float dt) override;
    void Dispose() override;

protected:
    void OnSizeChanged(float, float) override { UpdateLayout(); }

private:
    void Clear();
    void UpdateLayout();
    std::string url_;
    ImageSource image_;
    bool hasImage_ = false;
    UIComponentPtr component_;
    Rect content_;
};

// Shows scene objects through a camera into a render target the size of the holder. The scene side
// (which camera renders what) is handed in as a drawing function, so the toolkit needs no camera of
// its own: the function draws the model into the bound target.
class UIModelHolder : public UIObject {
public:
    UIModelHolder() : UIObject(ObjectType::ModelHolder) {}
    // The model shown (its owner keeps it alive; the holder only refers to it).
    void SetModel(const GameObjectPtr& model, float width, float height);
    GameObjectPtr model() const { return model_.lock(); }
    // Draws the scene objects into the current target (origin top left, `size` pixels).
    using ModelRenderer = std::function<void(render::Renderer&, GameObject& model, glm::ivec2 size)>;
    static inline ModelRenderer renderModel;
    render::TexturePtr target() const { return target_; }
    Color background{0, 0, 0, 0};

    void Draw(DrawContext& dc, const glm::mat3& m, float alpha) override;

private:
    GameObjectRef model_;
    render::TexturePtr target_;
};

}  // namespace platform::ui
