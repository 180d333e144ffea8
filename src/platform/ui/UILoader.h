// Loaders show a picture or a component by address (or a PNG file by path) fitted into their size; model
// holders show scene objects through a camera rendered into a target of their size.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RenderTexture.h"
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

// Shows scene objects through a camera into a render target the size of the holder. The holder keeps
// its own camera (outside the scene, never drawn by the engine's render step): orthographic, one world
// unit per holder pixel, looking along +z at the model from `distance` in front of it, showing only
// the model's layer. It films the model and its children only, so many holders can show models that
// share a layer and a spot (the editor's list cells put every thumbnail at (0, 0, 100) on layer 31).
class UIModelHolder : public UIObject {
public:
    UIModelHolder() : UIObject(ObjectType::ModelHolder) {}
    ~UIModelHolder() override;
    // The model shown (its owner keeps it alive; the holder only refers to it). A size above zero
    // resizes the holder.
    void SetModel(const GameObjectPtr& model, float width, float height);
    GameObjectPtr model() const { return model_.lock(); }
    // The holder's camera, made on first drawing; null before. Its placement is redone each frame,
    // its other settings (size, mask, colours) may be changed.
    Camera* camera() const { return camera_.get(); }
    // The render texture the camera draws into (the holder's size in pixels); null before the first draw.
    std::shared_ptr<RenderTexture> texture() const { return texture_; }
    float distance = 100.0f;  // of the camera in front of the model, world units
    Color background{0, 0, 0, 0};

    void Draw(DrawContext& dc, const glm::mat3& m, float alpha) override;
    void Dispose() override;

private:
    void PrepareCamera(const GameObject& model, glm::ivec2 size);
    GameObjectRef model_;
    GameObjectPtr cameraObject_;
    std::shared_ptr<Camera> camera_;
    std::shared_ptr<RenderTexture> texture_;
};

}  // namespace platform::ui
