// Loaders (pictures and components by address, PNG files by path, fitted by fill mode) and model holders.
#include "platform/ui/UILoader.h"

#include <algorithm>
#include <cmath>
#include <glm/vec3.hpp>

#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneRendering.h"
#include "platform/fs/Files.h"
#include "platform/render/ImageFile.h"
#include "platform/ui/UIGraph.h"
#include "platform/ui/UIPackage.h"

namespace platform::ui {

// Shows outside content in a box: a loader resolves an address to a picture or a component, and a
// model holder renders a model into a texture. SetURL calls Clear before loading, so a loader has
// at most one of the two kinds of content. UpdateLayout then fits it to the box, and Draw and
// HitTest use the resulting rectangle or component transform. The holder keeps its own camera and
// target, prepares them on each Draw and then draws the target like a picture.
void UILoader::Clear() {
    hasImage_ = false;
    image_ = {};
    if (component_) component_->Dispose();
    component_.reset();
}

void UILoader::SetURL(const std::string& url) {
    // Setting the same address again does nothing, so a failed load is not retried until the
    // address changes.
    if (url == url_) return;
    url_ = url;
    Clear();
    if (url.empty()) return;
    if (url.rfind("ui://", 0) == 0) {
        PackageItem* item = UIPackage::GetItemByURL(url);
        if (!item) {
            EngineLog::Warning("loader " + name + ": no package item " + url);
            return;
        }
        if (item->type == PackageItemType::Component) {
            // The cast gives null if no component comes back, and the loader then stays empty.
            component_ = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObjectFromURL(url));
        } else {
            image_ = item->image;
            hasImage_ = true;
        }
    } else {
        // A picture file outside the packages.
        try {
            auto img = std::make_shared<UiImage>();
            // Reading and decoding may throw. The image members are set only afterwards, so a
            // failure is logged and leaves the loader empty.
            img->pixels = std::make_shared<render::Image>(render::DecodePng(fs::ReadAll(url), url));
            image_ = {img,
                      {0, 0, static_cast<float>(img->pixels->width), static_cast<float>(img->pixels->height)},
                      std::nullopt};
            hasImage_ = true;
        } catch (const std::exception& e) {
            EngineLog::Warning(std::string("loader ") + name + ": " + e.what());
        }
    }
    // Must come before UpdateLayout, which measures the content against the box.
    if (autoSize) {
        if (hasImage_)
            SetSize(image_.region.width, image_.region.height);
        else if (component_)
            SetSize(component_->width(), component_->height());
    }
    UpdateLayout();
}

void UILoader::UpdateLayout() {
    glm::vec2 src{0.0f};
    if (hasImage_)
        src = image_.size();
    else if (component_)
        src = component_->size();
    // Empty content has nothing to fit, and its size is a divisor in the scale modes below.
    if (src.x <= 0 || src.y <= 0) {
        content_ = {0, 0, 0, 0};
        return;
    }
    glm::vec2 k{1.0f};
    const glm::vec2 box = size_;
    switch (fill) {
        case FillType::None: break;
        // The smaller ratio keeps all of the content inside the box, while ScaleNoBorder takes the
        // larger one to cover it. For a 100 x 100 source in a 200 x 100 box, the first gives a
        // scale of 1 and the second 2.
        case FillType::Scale: k = glm::vec2(std::min(box.x / src.x, box.y / src.y)); break;
        case FillType::ScaleMatchHeight: k = glm::vec2(box.y / src.y); break;
        case FillType::ScaleMatchWidth: k = glm::vec2(box.x / src.x); break;
        case FillType::ScaleFree: k = box / src; break;
        case FillType::ScaleNoBorder: k = glm::vec2(std::max(box.x / src.x, box.y / src.y)); break;
    }
    const glm::vec2 sz = src * k;
    float x = 0, y = 0;
    // Content larger than the box gets a negative offset: 200 in a box of 100 starts at -50 when
    // centred. Centring rounds down to whole units.
    if (align == AlignType::Center) x = std::floor((box.x - sz.x) / 2);
    if (align == AlignType::Right) x = box.x - sz.x;
    if (valign == VertAlignType::Middle) y = std::floor((box.y - sz.y) / 2);
    if (valign == VertAlignType::Bottom) y = box.y - sz.y;
    content_ = {x, y, sz.x, sz.y};
    // A picture is drawn straight into content_, but a component draws through its own matrix, so
    // the fit is written to its position and scale.
    if (component_) {
        component_->SetPosition(x, y);
        component_->SetScale(k.x, k.y);
    }
}

Rect UILoader::contentRect() const { return content_; }

UIObject* UILoader::HitTest(glm::vec2 local) {
    if (component_) {
        // The point is taken back through the component's position and scale. If nothing in the
        // component is hit, the loader's own test decides.
        const glm::vec2 p(glm::inverse(component_->LocalMatrix()) * glm::vec3(local, 1));
        if (UIObject* hit = component_->HitTest(p)) return hit;
    }
    return UIObject::HitTest(local);
}

void UILoader::Draw(DrawContext& dc, const glm::mat3& m, float alpha) {
    if (hasImage_) {
        glm::vec4 c = ToVec4(tint);
        c.a *= alpha;
        if (grayed_) c = GrayedColor(c);
        dc.DrawImage(m, image_, content_, c);
    } else if (component_ && component_->visible()) {
        component_->Draw(dc, m * component_->LocalMatrix(), alpha * component_->alpha());
    }
}

void UILoader::Tick(float dt) {
    if (component_) component_->Tick(dt);
}

void UILoader::Dispose() {
    Clear();
    UIObject::Dispose();
}

// --- model holder

UIModelHolder::~UIModelHolder() = default;

void UIModelHolder::SetModel(const GameObjectPtr& model, float w, float h) {
    // Draw has to lock this reference, so the holder does not keep the model alive.
    model_ = model;
    if (w > 0 && h > 0) SetSize(w, h);
}

void UIModelHolder::PrepareCamera(const GameObject& model, glm::ivec2 px) {
    // The camera is built on first use, and again when the model belongs to another engine.
    if (!cameraObject_ || cameraObject_->engine() != model.engine()) {
        // Not a scene root: Find and the scene's cameras do not see it. Disabled, so the engine's
        // render step leaves it alone; the holder renders it itself.
        cameraObject_ = std::make_shared<GameObject>("ModelHolderCamera", model.engine());
        camera_ = cameraObject_->AddComponent<Camera>();
        camera_->enabled = false;
        camera_->clearFlags = CameraClearFlags::SolidColor;
        camera_->nearClipPlane = 0.3f;
        camera_->farClipPlane = 1000.0f;
        camera_->orthographicSize = static_cast<float>(px.y) * 0.5f;
    }
    // The texture is replaced only when the pixel size changes. The orthographic size follows as
    // half the height: 300 pixels give 150.
    if (!texture_ || texture_->width() != px.x || texture_->height() != px.y) {
        if (texture_) texture_->Release();
        texture_ = std::make_shared<RenderTexture>(px.x, px.y);
        camera_->targetTexture = texture_;
        camera_->orthographicSize = static_cast<float>(px.y) * 0.5f;
    }
    camera_->orthographic = true;
    camera_->backgroundColor = ToVec4(background);
    // Limits the camera to the model's layer: layer 5 gives mask 32. The & 31 keeps the shift
    // within an int.
    camera_->cullingMask = 1 << (model.layer & 31);
    const glm::vec3 at = model.transform().position();
    // Follows the model on every draw, set back along z by distance and with no rotation.
    cameraObject_->transform().localPosition = at - glm::vec3(0.0f, 0.0f, distance);
    cameraObject_->transform().localRotation = glm::quat(1, 0, 0, 0);
}

void UIModelHolder::Draw(DrawContext& dc, const glm::mat3& m, float alpha) {
    auto model = model_.lock();
    if (!model || model->destroyed()) return;
    // Rounds to whole pixels, with at least 1, so the texture is never created with a zero side.
    const glm::ivec2 px{std::max(1, static_cast<int>(std::lround(size_.x))),
                        std::max(1, static_cast<int>(std::lround(size_.y)))};
    render::Renderer& r = dc.renderer();
    PrepareCamera(*model, px);
    // Drawing into the target interrupts the batch and the clip of the screen.
    dc.Flush();
    const auto clip = dc.currentClip();
    RenderCamera(*camera_, r, model.get());
    // The screen target must be back before DrawTarget, which draws the finished texture onto it.
    r.SetTarget(dc.target);
    if (clip) {
        // The same clip is popped and pushed again, so it is applied anew and the depth of the
        // clip stack does not change.
        dc.PopClip();
        dc.PushClip(*clip);
    }
    glm::vec4 c{1, 1, 1, alpha};
    dc.DrawTarget(m, texture_->TargetIn(r), {0, 0, size_.x, size_.y}, c);
}

void UIModelHolder::Dispose() {
    if (texture_) texture_->Release();
    camera_.reset();
    cameraObject_.reset();
    texture_.reset();
    UIObject::Dispose();
}

}  // namespace platform::ui
