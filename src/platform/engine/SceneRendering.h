// The scene's drawing: renderer components, sorting layers and how a camera draws what it sees.
//
// Per camera, the components drawn are those enabled, in active objects, whose layer is in the
// camera's culling mask; they are drawn in order of sorting layer, then sorting order, then
// distance along the view axis (farthest first), scene order breaking ties. A component that draws as
// one quad (a sprite) is left out when opaque quads drawn after it cover all of it (QuadCulling.h):
// it would change no pixel.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "platform/render/Renderer.h"

namespace platform {

namespace render {
class SpriteBatch;
}  // namespace render
class Camera;
class GameObject;
class Texture2D;

// Named sorting layers, drawn in the order they were added; "Default" (id 0) is always there.
class SortingLayer {
public:
    // Adds a layer after the others (or returns the existing one's id).
    static int Add(const std::string& name);
    static int NameToID(const std::string& name);  // 0 when unknown
    static std::string IDToName(int id);           // "" when unknown
    static int GetLayerValueFromID(int id);        // drawing position; 0 when unknown
    static std::vector<std::string> layers();
};

// What a renderer component gets to draw itself with for one camera.
class DrawContext {
public:
    DrawContext(render::Renderer& renderer, render::SpriteBatch& batch, const Camera& camera);
    render::Renderer& renderer;
    render::SpriteBatch& batch;
    const Camera& camera;
    // World point to target pixels (origin top left, y down); z is the clip w (1 for orthographic cameras).
    glm::vec3 ToTarget(const glm::vec3& world) const;
    // The same from clip coordinates (worldToClip() times a world point).
    glm::vec3 ToTargetFromClip(const glm::vec4& clip) const;
    const glm::mat4& worldToClip() const { return worldToClip_; }
    // The texture of `t` in this renderer (uploaded when needed); null when it holds no pixels.
    render::Texture* TextureOf(Texture2D& t);
    // Target size in pixels.
    int targetWidth, targetHeight;

private:
    glm::mat4 worldToClip_;
    float vx_, vy_, vw_, vh_;  // viewport in target pixels, top-left origin
};

// One textured quad in target pixels, corners in drawing order around its edge (as
// render::SpriteBatch::Quad takes them). Null texture: flat vertex colours.
struct DrawQuad {
    const render::Texture* texture = nullptr;
    render::BlendMode blend = render::BlendMode::Alpha;
    render::Vertex corners[4];
};

// Base of everything a camera draws. Subclasses (sprites, UI shown in the scene) draw themselves
// at their object's place; the camera sorts them by these values.
class RendererComponent : public Component {
public:
    int sortingLayerID = 0;
    int sortingOrder = 0;
    std::string sortingLayerName() const { return SortingLayer::IDToName(sortingLayerID); }
    void set_sortingLayerName(const std::string& name) { sortingLayerID = SortingLayer::NameToID(name); }

    // Draws through ctx.batch (or the renderer itself after flushing the batch).
    virtual void Draw(DrawContext& ctx) = 0;
    // A component that draws as one quad says so (drawsOneQuad) and gives the quad here, false when
    // it draws nothing this time; the camera then draws the quad itself, unless it is hidden.
    virtual bool MakeQuad(DrawContext& ctx, DrawQuad& out);
    bool drawsOneQuad() const { return drawsOneQuad_; }
    // The world bounds of what is drawn (by default a point at the object's position).
    virtual Bounds bounds() const;

protected:
    bool drawsOneQuad_ = false;
    void CopyRendererFields(RendererComponent& to) const {
        to.sortingLayerID = sortingLayerID;
        to.sortingOrder = sortingOrder;
        to.enabled = enabled;
    }
};

// Draws one camera into its target (or the screen) now. With `only`, just that object and its children
// are drawn (a model holder films its own model among others on the same layer and spot).
void RenderCamera(Camera& camera, render::Renderer& renderer, const GameObject* only = nullptr);

// The cameras known to the engine (registered when attached), for Camera::main and allCameras.
const std::vector<Camera*>& CameraRegistry();
void RegisterCamera(Camera* camera);
void UnregisterCamera(Camera* camera);

}  // namespace platform
