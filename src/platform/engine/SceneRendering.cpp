// Sorting layers, camera drawing, sprite quads and the engine's render step.
#include "platform/engine/SceneRendering.h"

#include <algorithm>
#include <atomic>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/QuadCulling.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Renderers.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteBatch.h"

namespace platform {

// --- Sorting layers.

namespace {
// Built on first call, so it is ready even for callers that run during static initialisation. A
// name's index is both its id and its drawing position, so names are appended and never moved or
// removed.
std::vector<std::string>& SortingLayerNames() {
    static std::vector<std::string> names{"Default"};
    return names;
}
}  // namespace

// Looks the name up first, so adding one twice makes no second layer: with only "Default" present,
// Add("UI") gives 1, and so does a repeat.
int SortingLayer::Add(const std::string& name) {
    auto& names = SortingLayerNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    names.push_back(name);
    return static_cast<int>(names.size() - 1);
}
// An unknown name and "Default" both give 0, so a caller cannot tell them apart by the result.
int SortingLayer::NameToID(const std::string& name) {
    auto& names = SortingLayerNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return 0;
}
std::string SortingLayer::IDToName(int id) {
    auto& names = SortingLayerNames();
    return id >= 0 && static_cast<size_t>(id) < names.size() ? names[static_cast<size_t>(id)] : std::string();
}
// Ids are already positions in drawing order, so a known id is its own value. Any other id sorts
// together with "Default".
int SortingLayer::GetLayerValueFromID(int id) {
    return id >= 0 && static_cast<size_t>(id) < SortingLayerNames().size() ? id : 0;
}
std::vector<std::string> SortingLayer::layers() { return SortingLayerNames(); }

// --- Camera registry.

namespace {
// Never destroyed: cameras may be let go during static destruction.
std::vector<Camera*>& Cameras() {
    static auto* cameras = new std::vector<Camera*>;
    return *cameras;
}
}  // namespace
const std::vector<Camera*>& CameraRegistry() { return Cameras(); }
// The registry holds plain pointers and does not own the cameras. CamerasOf dereferences each
// entry, so a camera must be unregistered before its memory goes.
void RegisterCamera(Camera* c) { Cameras().push_back(c); }
void UnregisterCamera(Camera* c) { std::erase(Cameras(), c); }

// --- Drawing context.

DrawContext::DrawContext(render::Renderer& r, render::SpriteBatch& b, const Camera& cam)
    : renderer(r), batch(b), camera(cam), targetWidth(cam.targetWidth()), targetHeight(cam.targetHeight()) {
    // Computed once per context: a camera moved while its items draw keeps the old view until the
    // next context is made.
    worldToClip_ = cam.projectionMatrix() * cam.worldToCameraMatrix();
    Rect pr = cam.pixelRect();
    vx_ = pr.x;
    // The camera's rect counts y from the bottom, the target from the top. In a target 600 high, a
    // rect at y 100 with height 200 has its top edge at 600 - 100 - 200 = 300.
    vy_ = static_cast<float>(targetHeight) - pr.y - pr.height;
    vw_ = pr.width;
    vh_ = pr.height;
}

glm::vec3 DrawContext::ToTarget(const glm::vec3& world) const {
    return ToTargetFromClip(worldToClip_ * glm::vec4(world, 1.0f));
}

// Divides by w to get -1..1 coordinates, then maps them into the viewport with y turned over. In
// an 800x600 viewport at the origin, clip (0.5, 0.5, 0, 1) lands at x 600, y 150.
glm::vec3 DrawContext::ToTargetFromClip(const glm::vec4& clip) const {
    // Only the division uses the substitute; the returned z keeps the real w.
    const float w = clip.w != 0.0f ? clip.w : 1e-20f;
    const float nx = clip.x / w, ny = clip.y / w;
    return {vx_ + (nx * 0.5f + 0.5f) * vw_, vy_ + (0.5f - ny * 0.5f) * vh_, clip.w};
}

render::Texture* DrawContext::TextureOf(Texture2D& t) { return TextureIn(renderer, t); }

bool RendererComponent::MakeQuad(DrawContext&, DrawQuad&) { return false; }

Bounds RendererComponent::bounds() const {
    return Bounds(transform() ? transform()->position() : glm::vec3(0.0f), glm::vec3(0.0f));
}

// --- Sprites.

glm::vec4 SpriteRenderer::DrawColor() const {
    // A "_Color" in the property block replaces the material's colour, and the sprite's own colour
    // multiplies whichever was chosen.
    glm::vec4 material = sharedMaterial ? sharedMaterial->color : glm::vec4(1.0f);
    if (propertyBlock_)
        if (auto c = propertyBlock_->GetColor("_Color")) material = *c;
    return color * material;
}

// The first texture found wins: sprite, then the component's own, then the material's. The pointer
// is borrowed from that holder. Null makes Draw fill a plain coloured quad.
Texture2D* SpriteRenderer::DrawTexture() const {
    if (sprite && sprite->texture) return sprite->texture.get();
    if (texture) return texture.get();
    if (sharedMaterial && sharedMaterial->mainTexture) return sharedMaterial->mainTexture.get();
    return nullptr;
}

namespace {
glm::vec2 Pivot(const SpriteRenderer& s) { return s.sprite ? s.sprite->pivot : glm::vec2(0.5f); }
}  // namespace

// Encloses all four transformed corners, so a rotated sprite gets the larger axis-aligned box
// around it. The box starts as a point at the first corner, which keeps the world origin out of
// it.
Bounds SpriteRenderer::bounds() const {
    if (!transform()) return {};
    const glm::mat4 m = transform()->localToWorldMatrix();
    const glm::vec2 p = Pivot(*this);
    Bounds b(glm::vec3(m * glm::vec4(-p.x * size.x, -p.y * size.y, 0, 1)), glm::vec3(0.0f));
    b.Encapsulate(glm::vec3(m * glm::vec4((1 - p.x) * size.x, -p.y * size.y, 0, 1)));
    b.Encapsulate(glm::vec3(m * glm::vec4((1 - p.x) * size.x, (1 - p.y) * size.y, 0, 1)));
    b.Encapsulate(glm::vec3(m * glm::vec4(-p.x * size.x, (1 - p.y) * size.y, 0, 1)));
    return b;
}

void SpriteRenderer::Draw(DrawContext& ctx) {
    DrawQuad q;
    if (MakeQuad(ctx, q)) ctx.batch.Quad(q.texture, q.blend, q.corners);
}

bool SpriteRenderer::MakeQuad(DrawContext& ctx, DrawQuad& out) {
    const glm::vec4 tint = DrawColor();
    if (tint.a <= 0.0f) return false;
    render::Texture* tex = nullptr;
    glm::vec2 uv0{0.0f, 0.0f}, uv1{1.0f, 1.0f};  // top-left and bottom-right texture coordinates
    // An opaque quad (opaque tint, opaque texture) blended over the target gives exactly its own
    // pixels: drawn unblended, the rasteriser skips reading what is under it.
    bool opaque = tint.a >= 1.0f;
    if (Texture2D* t = DrawTexture()) {
        tex = ctx.TextureOf(*t);
        if (!tex) return false;  // a texture without pixels draws nothing
        opaque = opaque && t->gpuOpaque;
        if (sprite && sprite->rect.z > 0 && sprite->rect.w > 0) {
            const float W = static_cast<float>(t->width), H = static_cast<float>(t->height);
            uv0 = {sprite->rect.x / W, sprite->rect.y / H};
            uv1 = {(sprite->rect.x + sprite->rect.z) / W, (sprite->rect.y + sprite->rect.w) / H};
        }
    }
    if (flipX) std::swap(uv0.x, uv1.x);
    if (flipY) std::swap(uv0.y, uv1.y);
    const glm::vec2 p = Pivot(*this);
    const float x0 = -p.x * size.x, x1 = (1 - p.x) * size.x;
    const float y0 = -p.y * size.y, y1 = (1 - p.y) * size.y;
    const glm::mat4 m = ctx.worldToClip() * transform()->localToWorldMatrix();
    // Corners: top left, top right, bottom right, bottom left (the sprite's own up is +y).
    const glm::vec2 local[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    const glm::vec2 uvs[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}};
    render::Vertex* v = out.corners;
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    int nearer = 0, farther = 0;
    for (int i = 0; i < 4; ++i) {
        glm::vec4 clip = m * glm::vec4(local[i], 0.0f, 1.0f);
        if (clip.w <= 0.0f) return false;  // behind a perspective camera
        nearer += clip.z < -clip.w;
        farther += clip.z > clip.w;
        glm::vec3 t = ctx.ToTargetFromClip(clip);
        v[i].position = {t.x, t.y};
        v[i].color = tint;
        v[i].uv = uvs[i];
        minX = std::min(minX, t.x), maxX = std::max(maxX, t.x);
        minY = std::min(minY, t.y), maxY = std::max(maxY, t.y);
    }
    // Wholly before the near or beyond the far plane, or nothing of it inside the target.
    if (nearer == 4 || farther == 4) return false;
    if (maxX < 0 || maxY < 0 || minX > static_cast<float>(ctx.targetWidth) ||
        minY > static_cast<float>(ctx.targetHeight))
        return false;
    out.texture = tex;
    out.blend = opaque ? render::BlendMode::None : render::BlendMode::Alpha;
    return true;
}

// --- Camera drawing.

namespace {

// The sort keys are taken once at collection, so a Draw that changes its layer or order affects
// the next pass, not this one. The renderer pointer is borrowed.
struct DrawItem {
    RendererComponent* renderer;
    int layerValue;
    int order;
    float distance;
};

// Renderer components of active objects in scene order whose layer the mask shows: of the whole scene,
// or of `only` and its children.
void Collect(const Engine* engine, const GameObject* only, const Camera& camera, std::vector<DrawItem>& out) {
    const glm::vec3 eye = camera.transform() ? camera.transform()->position() : glm::vec3(0.0f);
    const glm::vec3 forward =
        (camera.transform() ? camera.transform()->rotation() : glm::quat(1, 0, 0, 0)) * glm::vec3(0, 0, 1);
    static thread_local std::vector<const GameObject*> stack;
    stack.clear();
    if (only) {
        stack.push_back(only);
    } else {
        const auto& roots = engine->roots();
        // Pushed in reverse so the first root is popped first. With children pushed the same way,
        // roots A (child A1) and B are visited as A, A1, B.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(it->get());
    }
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        // Skipping here also skips the children, so activeSelf is enough below the starting
        // object. The parents of `only` are not checked.
        if (!o->activeSelf() || o->destroyed()) continue;
        // The mask hides just this object's renderers; its children are still visited and tested
        // by their own layer. Masking with 31 keeps the shift within the int's bits.
        if (camera.cullingMask & (1 << (o->layer & 31))) {
            for (auto& c : o->components()) {
                if (!c->enabled || c->destroyed()) continue;
                if (auto* r = dynamic_cast<RendererComponent*>(c.get())) {
                    // Depth along the view direction, not straight-line distance, so sprites on a
                    // plane facing the camera tie and keep scene order.
                    const float d = glm::dot(o->transform().position() - eye, forward);
                    out.push_back({r, SortingLayer::GetLayerValueFromID(r->sortingLayerID), r->sortingOrder, d});
                }
            }
        }
        auto& kids = o->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
    }
}

}  // namespace

void RenderCamera(Camera& camera, render::Renderer& renderer, const GameObject* only) {
    Engine* engine = camera.gameObject() ? camera.gameObject()->engine() : Engine::Current();
    if (!engine && !only) return;
    renderer.SetTarget(camera.targetTexture ? camera.targetTexture->TargetIn(renderer) : nullptr);
    const Rect pr = camera.pixelRect();
    if (pr.width <= 0 || pr.height <= 0) return;
    const int th = camera.targetHeight();
    const render::IntRect viewport{static_cast<int>(pr.x), th - static_cast<int>(pr.y) - static_cast<int>(pr.height),
                                   static_cast<int>(pr.width), static_cast<int>(pr.height)};
    renderer.SetViewport(viewport);
    if (camera.clearFlags == CameraClearFlags::SolidColor || camera.clearFlags == CameraClearFlags::Skybox)
        renderer.Clear(camera.backgroundColor);

    static thread_local std::vector<DrawItem> items;
    items.clear();
    Collect(engine, only, camera, items);
    const auto drawnBefore = [](const DrawItem& a, const DrawItem& b) {
        if (a.layerValue != b.layerValue) return a.layerValue < b.layerValue;
        if (a.order != b.order) return a.order < b.order;
        return a.distance > b.distance;
    };
    // Scenes are mostly in drawing order already (one layer, one order, a flat 2D scene at one
    // distance); the check is one pass where the stable sort would take a buffer and a merge.
    if (!std::is_sorted(items.begin(), items.end(), drawnBefore))
        std::stable_sort(items.begin(), items.end(), drawnBefore);
    render::SpriteBatch batch(renderer);
    DrawContext ctx(renderer, batch, camera);
    // One draw the renderer refuses must not end the run: what it held is dropped, and said once.
    auto skipped = [](const std::exception& e) {
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            EngineLog::Error(std::string("a draw was refused and skipped (later ones are skipped without a line): ") +
                             e.what());
    };
    // The quads of the components that draw one, made first so that those hidden by opaque quads drawn
    // after them can be left out.
    static thread_local std::vector<DrawQuad> quads;
    static thread_local std::vector<QuadState> states;
    quads.resize(items.size());
    states.assign(items.size(), QuadState::NotAQuad);
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].renderer->drawsOneQuad()) continue;
        try {
            states[i] = items[i].renderer->MakeQuad(ctx, quads[i]) ? QuadState::Drawn : QuadState::Hidden;
        } catch (const std::exception& e) {
            states[i] = QuadState::Hidden;
            skipped(e);
        }
    }
    HideCoveredQuads(quads, states, viewport);
    for (size_t i = 0; i < items.size(); ++i) try {
            if (states[i] == QuadState::NotAQuad)
                items[i].renderer->Draw(ctx);
            else if (states[i] == QuadState::Drawn)
                batch.Quad(quads[i].texture, quads[i].blend, quads[i].corners);
        } catch (const std::exception& e) {
            skipped(e);
        }
    try {
        batch.Flush();
    } catch (const std::exception& e) {
        skipped(e);
    }
    renderer.SetViewport(std::nullopt);
}

// --- The render step.

namespace {
// Enabled cameras of `engine` that draw into a target (or the screen), lower depths first.
void CamerasOf(const Engine& engine, bool targets, std::vector<Camera*>& out) {
    out.clear();
    for (Camera* c : CameraRegistry()) {
        GameObject* g = c->gameObject();
        if (g && !c->destroyed() && c->enabled && g->engine() == &engine && g->activeInHierarchy() &&
            (c->targetTexture != nullptr) == targets)
            out.push_back(c);
    }
    // Stable, so cameras of equal depth keep the order in which they were registered.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}
}  // namespace

// Returns whether any camera with a target texture was found, even if its rect was empty and
// nothing was drawn.
bool Engine::RenderTargetCameras(render::Renderer& renderer) {
    static thread_local std::vector<Camera*> cameras;
    CamerasOf(*this, true, cameras);
    for (Camera* c : cameras) RenderCamera(*c, renderer);
    renderer.SetTarget(nullptr);
    return !cameras.empty();
}

void Engine::RenderScreen(render::Renderer& renderer) {
    static thread_local std::vector<Camera*> cameras;
    CamerasOf(*this, false, cameras);
    // What no camera covers shows black, not the last frame.
    renderer.SetTarget(nullptr);
    renderer.Clear({0, 0, 0, 1});
    for (Camera* c : cameras) RenderCamera(*c, renderer);
    renderer.SetTarget(nullptr);
    // Overlays may add or remove overlays while they draw: walk the ids as they were.
    static thread_local std::vector<int> ids;
    ids.clear();
    for (auto& o : overlays_) ids.push_back(o.id);
    for (int id : ids) {
        auto it = std::find_if(overlays_.begin(), overlays_.end(), [&](const Overlay& o) { return o.id == id; });
        // An overlay removed by an earlier one is skipped; one added meanwhile waits for the next
        // call.
        if (it == overlays_.end()) continue;
        // Copied because the drawer may remove its own overlay, which would destroy the stored
        // function while it runs.
        OverlayDrawer draw = it->draw;
        renderer.SetTarget(nullptr);
        draw(renderer);
    }
    renderer.SetTarget(nullptr);
}

}  // namespace platform
