// Layers, the collider registry, the bounding-volume tree and ray casts against oriented boxes.
#include "platform/engine/Physics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/mat4x4.hpp>
#include <limits>

#include "platform/engine/Engine.h"

namespace platform {

// --- Layers.

namespace {
// Keeps one shared list of box colliders and answers ray casts against them through a binary tree
// of world-space boxes. Awake and OnDestroy add and remove entries; a sync copies placement, layer
// and scene state out of the components, then rebuilds the tree or just refits its boxes. Raycast
// syncs first when the frame, the engine or the membership has changed, then walks the tree and
// tests the oriented boxes in the leaves. The tree refers to entries by index, so it must be
// rebuilt after entries come or go and before it is walked again.
const std::array<const char*, 32>& LayerNames() {
    static const std::array<const char*, 32> names = {"Default",
                                                      "TransparentFX",
                                                      "Ignore Raycast",
                                                      "",
                                                      "Water",
                                                      "UI",
                                                      "",
                                                      "",
                                                      "MapTile",
                                                      "BaseItemCollider",
                                                      "GroundCollider",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      ""};
    return names;
}
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
    if (name.empty()) return -1;
    const auto& names = LayerNames();
    for (int i = 0; i < 32; ++i)
        if (name == names[static_cast<size_t>(i)]) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    // An index outside the table gives an empty string instead of reading past the array.
    return layer >= 0 && layer < 32 ? LayerNames()[static_cast<size_t>(layer)] : "";
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
    // Unsigned, so that bit 31 can be shifted in. Example: "UI" (5) and "MapTile" (8) give 32 +
    // 256 = 288.
    unsigned mask = 0;
    for (auto& n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
    return static_cast<int>(mask);
}

// --- The world: registered colliders, their cached placement and the tree.

namespace {

// A copy of what a cast needs, so that the walk reads no component. The pointer does not own the
// collider; the collider's destructor takes the entry out.
struct Entry {
    BoxCollider* collider;
    glm::mat4 world{1.0f};           // local to world at the last sync
    glm::mat4 inverse{1.0f};         // world to local
    glm::vec3 lo{0.0f}, hi{0.0f};    // local box
    glm::vec3 wlo{0.0f}, whi{0.0f};  // world box around it
    int layer = 0;
    bool live = false;  // in the scene, active and enabled at the last sync
};

// Children are indices into `nodes`. A negative `left` marks a leaf, and only then do `first` and
// `count` mean anything.
struct Node {
    glm::vec3 lo, hi;
    int left = -1, right = -1;  // children; -1 for a leaf
    int first = 0, count = 0;   // leaf: range in `order`
};

struct World {
    std::vector<Entry> entries;
    std::vector<int> order;  // live entries, grouped by leaf
    std::vector<Node> nodes;
    long syncedFrame = -1;
    const Engine* syncedEngine = nullptr;
    bool membershipChanged = true;
    int refits = 0;
    size_t vacated = 0;  // entries of colliders gone since the last sync (collider null)
};

// Never destroyed: colliders may be let go during static destruction.
World& TheWorld() {
    static World* w = new World;
    return *w;
}

constexpr int kLeafSize = 4;

// Builds the subtree over `count` items of `order` from `first` and returns its node index. The
// node is pushed before its children, an order Refit relies on, and is reached by index because
// the recursive pushes may move the vector's storage.
int Build(World& w, int first, int count) {
    const int index = static_cast<int>(w.nodes.size());
    w.nodes.push_back({});
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    glm::vec3 clo = lo, chi = hi;
    for (int i = first; i < first + count; ++i) {
        const Entry& e = w.entries[static_cast<size_t>(w.order[static_cast<size_t>(i)])];
        lo = glm::min(lo, e.wlo), hi = glm::max(hi, e.whi);
        // The split axis comes from the spread of the centres, not of the boxes, so one very large
        // box does not decide it.
        const glm::vec3 c = (e.wlo + e.whi) * 0.5f;
        clo = glm::min(clo, c), chi = glm::max(chi, c);
    }
    w.nodes[static_cast<size_t>(index)].lo = lo;
    w.nodes[static_cast<size_t>(index)].hi = hi;
    if (count <= kLeafSize) {
        w.nodes[static_cast<size_t>(index)].first = first;
        w.nodes[static_cast<size_t>(index)].count = count;
        return index;
    }
    const glm::vec3 extent = chi - clo;
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
    const int half = count / 2;
    auto begin = w.order.begin() + first;
    // Only the two halves matter, not the order inside them, so a partial sort is enough. Nine
    // items split into 4 and 5; the 4 become a leaf and the 5 split again into 2 and 3.
    std::nth_element(begin, begin + half, begin + count, [&](int a, int b) {
        const Entry& ea = w.entries[static_cast<size_t>(a)];
        const Entry& eb = w.entries[static_cast<size_t>(b)];
        // The sum of the two ends is twice the centre, which orders the same way.
        return ea.wlo[axis] + ea.whi[axis] < eb.wlo[axis] + eb.whi[axis];
    });
    const int left = Build(w, first, half);
    const int right = Build(w, first + half, count - half);
    w.nodes[static_cast<size_t>(index)].left = left;
    w.nodes[static_cast<size_t>(index)].right = right;
    return index;
}

void Rebuild(World& w) {
    w.order.clear();
    for (size_t i = 0; i < w.entries.size(); ++i)
        if (w.entries[i].live) w.order.push_back(static_cast<int>(i));
    w.nodes.clear();
    // An estimate, not a bound: ten entries reserve 6 nodes but their tree has 7.
    w.nodes.reserve(w.order.size() / kLeafSize * 2 + 2);
    // With no live entry `nodes` stays empty, which Raycast checks before it reads the root.
    if (!w.order.empty()) Build(w, 0, static_cast<int>(w.order.size()));
    w.membershipChanged = false;
    w.refits = 0;
}

// Children follow their parent in `nodes`, so a backward walk sees children first.
void Refit(World& w) {
    // Leaves keep their members and only the boxes change, so this needs the same live entries as
    // the last rebuild.
    for (size_t n = w.nodes.size(); n-- > 0;) {
        Node& node = w.nodes[n];
        if (node.left < 0) {
            glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
            for (int i = node.first; i < node.first + node.count; ++i) {
                const Entry& e = w.entries[static_cast<size_t>(w.order[static_cast<size_t>(i)])];
                lo = glm::min(lo, e.wlo), hi = glm::max(hi, e.whi);
            }
            node.lo = lo, node.hi = hi;
        } else {
            const Node& l = w.nodes[static_cast<size_t>(node.left)];
            const Node& r = w.nodes[static_cast<size_t>(node.right)];
            node.lo = glm::min(l.lo, r.lo), node.hi = glm::max(l.hi, r.hi);
        }
    }
    ++w.refits;
}

void WorldBox(Entry& e) {
    const glm::vec3 c = (e.lo + e.hi) * 0.5f, h = (e.hi - e.lo) * 0.5f;
    const glm::vec3 wc = glm::vec3(e.world * glm::vec4(c, 1.0f));
    // Half extents of the transformed box: |M| times the local half extents.
    glm::vec3 wh(0.0f);
    // The matrix is indexed column first, so `r` picks a world axis. A box with half extents 1, 1,
    // 1 turned 45 degrees about z gets about 1.41 on x and y, and 1 on z.
    for (int r = 0; r < 3; ++r)
        wh[r] = std::abs(e.world[0][r]) * h.x + std::abs(e.world[1][r]) * h.y + std::abs(e.world[2][r]) * h.z;
    e.wlo = wc - wh, e.whi = wc + wh;
}

// Without a current engine nothing is in the scene, and an object of another engine does not
// count.
bool InScene(const BoxCollider* c, const Engine* engine) {
    const GameObject* g = c->gameObject();
    return engine && g && !c->destroyed() && c->enabled && g->engine() == engine && g->activeInHierarchy();
}

}  // namespace

// A collider's slot in the world's entries: taken at Awake, given up at OnDestroy without a search
// (a level of thousands of cells is torn down at once), the gaps closed at the next sync.
struct ColliderSlots {
    static void Take(BoxCollider& c, World& w) {
        c.worldSlot_ = static_cast<int>(w.entries.size());
        w.entries.push_back({&c});
        w.membershipChanged = true;
    }
    static void GiveUp(BoxCollider& c, World& w) {
        const auto slot = static_cast<size_t>(c.worldSlot_);
        if (c.worldSlot_ < 0 || slot >= w.entries.size() || w.entries[slot].collider != &c) return;
        w.entries[slot].collider = nullptr;
        w.entries[slot].live = false;
        c.worldSlot_ = -1;
        ++w.vacated;
        w.membershipChanged = true;
    }
    static void Compact(World& w) {
        if (w.vacated == 0) return;
        std::erase_if(w.entries, [](const Entry& e) { return e.collider == nullptr; });
        for (size_t i = 0; i < w.entries.size(); ++i) w.entries[i].collider->worldSlot_ = static_cast<int>(i);
        w.vacated = 0;
    }
};

namespace {

void Sync(World& w) {
    const Engine* engine = Engine::Current();
    bool moved = false;
    ColliderSlots::Compact(w);
    for (Entry& e : w.entries) {
        const bool live = InScene(e.collider, engine);
        if (live != e.live) w.membershipChanged = true;
        e.live = live;
        if (!live) continue;
        e.layer = e.collider->gameObject()->layer;
        const glm::vec3 lo = e.collider->center - glm::abs(e.collider->size) * 0.5f;
        const glm::vec3 hi = e.collider->center + glm::abs(e.collider->size) * 0.5f;
        const glm::mat4 m = e.collider->transform()->localToWorldMatrix();
        if (m != e.world || lo != e.lo || hi != e.hi) {
            e.world = m;
            e.inverse = glm::inverse(m);
            e.lo = lo, e.hi = hi;
            WorldBox(e);
            moved = true;
        }
    }
    // A tree refitted for long drifts away from the boxes' layout; start afresh now and then.
    if (w.membershipChanged || (moved && w.refits >= 120))
        Rebuild(w);
    else if (moved)
        Refit(w);
    w.syncedFrame = engine ? engine->frameCount() : -1;
    w.syncedEngine = engine;
}

// A transform moved after the frame's first query is not seen until the next frame or a
// SyncTransforms; a collider added or removed is seen at once.
void SyncIfStale(World& w) {
    const Engine* engine = Engine::Current();
    const long frame = engine ? engine->frameCount() : -1;
    if (w.membershipChanged || w.syncedEngine != engine || w.syncedFrame != frame) Sync(w);
}

// A zero component gives positive infinity whatever the sign of the zero; HitBox takes that as a
// ray parallel to the axis.
glm::vec3 Inverse(glm::vec3 d) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    return {d.x != 0 ? 1.0f / d.x : inf, d.y != 0 ? 1.0f / d.y : inf, d.z != 0 ? 1.0f / d.z : inf};
}

// The oriented box test: the ray in the box's local space, where the parameter stays world distance.
bool HitBox(const Entry& e, const Ray& ray, float maxDistance, float& t, glm::vec3& normal) {
    const glm::vec3 o = glm::vec3(e.inverse * glm::vec4(ray.origin, 1.0f));
    // Left unnormalised on purpose: in a box scaled by 2 the local direction is half as long, so
    // the same parameter still measures along the world ray.
    const glm::vec3 d = glm::vec3(e.inverse * glm::vec4(ray.direction, 0.0f));
    const glm::vec3 inv = Inverse(d);
    float tmin = 0.0f, tmax = maxDistance;
    int axis = -1;
    float sign = 0;
    for (int a = 0; a < 3; ++a) {
        if (std::isinf(inv[a])) {
            // A parallel ray never crosses this pair of faces, so it must already lie between
            // them; on a face counts as between.
            if (o[a] < e.lo[a] || o[a] > e.hi[a]) return false;
            continue;
        }
        // Where the ray enters and leaves this pair of faces. With faces at -1 and 1, origin -5
        // and direction 1 it enters at 4 and leaves at 6, and the sign -1 makes the normal face
        // the ray; a ray from the other side swaps both.
        float t0 = (e.lo[a] - o[a]) * inv[a], t1 = (e.hi[a] - o[a]) * inv[a];
        float s = -1;
        if (t0 > t1) std::swap(t0, t1), s = 1;
        if (t0 > tmin) tmin = t0, axis = a, sign = s;
        tmax = std::min(tmax, t1);
        // The spans on the axes do not overlap: the ray passes by, the box lies behind it, or it
        // starts beyond maxDistance.
        if (tmin > tmax) return false;
    }
    t = tmin;
    glm::vec3 n(0.0f);
    if (axis >= 0)
        n[axis] = sign;
    else
        n = -d;  // the ray starts inside: face it back along itself
    // The inverse transpose keeps the normal at right angles to its face under uneven scale.
    normal = glm::normalize(glm::vec3(glm::inverseTranspose(glm::mat3(e.world)) * n));
    return true;
}

}  // namespace

void BoxCollider::Awake() {
    if (worldSlot_ < 0) ColliderSlots::Take(*this, TheWorld());
}

void BoxCollider::OnDestroy() { ColliderSlots::GiveUp(*this, TheWorld()); }

// Template objects outside the scene are let go without OnDestroy.
BoxCollider::~BoxCollider() { BoxCollider::OnDestroy(); }

// The copy is not registered here; its own Awake does that.
std::shared_ptr<Component> BoxCollider::Clone() const {
    auto c = std::make_shared<BoxCollider>();
    c->center = center;
    c->size = size;
    c->enabled = enabled;
    return c;
}

// Worked out from the transform as it is now, without the registry, so it can be ahead of what
// casts see.
Bounds BoxCollider::bounds() const {
    Entry e{const_cast<BoxCollider*>(this)};
    e.world = transform() ? transform()->localToWorldMatrix() : glm::mat4(1.0f);
    e.lo = center - glm::abs(size) * 0.5f;
    e.hi = center + glm::abs(size) * 0.5f;
    WorldBox(e);
    Bounds b;
    b.SetMinMax(e.wlo, e.whi);
    return b;
}

GameObject* RaycastHit::gameObject() const {
    auto c = collider.lock();
    return c ? c->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
    GameObject* g = gameObject();
    return g ? &g->transform() : nullptr;
}

void Physics::SyncTransforms() { Sync(TheWorld()); }

// Counts the tree's entries, so a change shows after the next sync.
size_t Physics::colliderCount() { return TheWorld().order.size(); }

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    World& w = TheWorld();
    SyncIfStale(w);
    // Written as a negation so that a NaN distance is refused too.
    if (w.nodes.empty() || !(maxDistance > 0)) return false;
    const glm::vec3 inv = Inverse(ray.direction);
    // Both the nearest hit so far and the reach of the tests that follow, so each hit prunes more
    // of the tree.
    float best = maxDistance;
    const Entry* bestEntry = nullptr;
    glm::vec3 bestNormal(0.0f);
    // An inner node is popped and at most two children pushed, so the stack grows by at most one a
    // level; halving an int count gives some 30 levels.
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = w.nodes[static_cast<size_t>(stack[--top])];
        // Tested again on leaving the stack, as `best` may have shrunk since the node was pushed.
        if (!RayBoxEntry(ray.origin, inv, node.lo, node.hi, best)) continue;
        if (node.left < 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                const Entry& e = w.entries[static_cast<size_t>(w.order[static_cast<size_t>(i)])];
                if (!(static_cast<unsigned>(layerMask) & (1u << (e.layer & 31)))) continue;
                float t;
                glm::vec3 n;
                // HitBox accepts a distance equal to `best`: a first hit exactly at maxDistance
                // counts, but a later tie does not replace the earlier hit.
                if (HitBox(e, ray, best, t, n) && (t < best || !bestEntry)) {
                    best = t;
                    bestEntry = &e;
                    bestNormal = n;
                }
            }
            continue;
        }
        // Nearer child last, so it is visited first.
        const Node& l = w.nodes[static_cast<size_t>(node.left)];
        const Node& r = w.nodes[static_cast<size_t>(node.right)];
        auto dl = RayBoxEntry(ray.origin, inv, l.lo, l.hi, best);
        auto dr = RayBoxEntry(ray.origin, inv, r.lo, r.hi, best);
        if (dl && dr) {
            if (*dl < *dr)
                stack[top++] = node.right, stack[top++] = node.left;
            else
                stack[top++] = node.left, stack[top++] = node.right;
        } else if (dl) {
            stack[top++] = node.left;
        } else if (dr) {
            stack[top++] = node.right;
        }
    }
    if (!bestEntry) return false;
    hit.distance = best;
    hit.point = ray.GetPoint(best);
    hit.normal = bestNormal;
    // The entry holds a raw pointer, so the collider must be owned by a shared_ptr for this to
    // work.
    hit.collider = std::static_pointer_cast<BoxCollider>(bestEntry->collider->shared_from_this());
    return true;
}

}  // namespace platform
