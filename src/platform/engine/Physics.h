// Box colliders, named layers and ray casts.
//
// Colliders are oriented boxes: a box in the object's local space, placed by its transform. Ray casts
// go through a bounding-volume tree over the colliders' world boxes, brought up to date with the
// transforms at the first query of each frame (and by SyncTransforms), so a cast does not visit every
// collider.
#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"

namespace platform {

// The fixed table of named layers (index 0 to 31); unnamed indices have the name "".
//   0 Default, 1 TransparentFX, 2 Ignore Raycast, 4 Water, 5 UI, 8 MapTile, 9 BaseItemCollider,
//   10 GroundCollider
class LayerMask {
public:
    int value = 0;
    LayerMask() = default;
    LayerMask(int v) : value(v) {}
    operator int() const { return value; }

    // The layer's index, or -1 when no layer has that name.
    static int NameToLayer(const std::string& name);
    static std::string LayerToName(int layer);
    // The mask with the bits of every named layer (unknown names add nothing).
    static int GetMask(const std::vector<std::string>& names);
};

class BoxCollider : public Component {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    // The box in world space, axis-aligned around the oriented box.
    Bounds bounds() const;

    BoxCollider() { SkipFrameCalls(); }
    ~BoxCollider() override;
    void Awake() override;
    void OnDestroy() override;
    std::shared_ptr<Component> Clone() const override;

private:
    friend struct ColliderSlots;
    int worldSlot_ = -1;  // its entry in the ray-cast world, so that leaving it costs no search
};

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    std::weak_ptr<BoxCollider> collider;

    std::shared_ptr<BoxCollider> GetCollider() const { return collider.lock(); }
    // The hit collider's object, or null when none (or destroyed since).
    GameObject* gameObject() const;
    Transform* transform() const;
};

class Physics {
public:
    static constexpr int AllLayers = -1;
    // The nearest hit of the ray within maxDistance against enabled colliders of active objects
    // whose layer is in `layerMask`; false and `hit` untouched when nothing is hit.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f, int layerMask = AllLayers);
    // Brings the tree up to date with the colliders' transforms now (queries do it once a frame).
    static void SyncTransforms();
    // Colliders the last sync found in the scene.
    static size_t colliderCount();
};

}  // namespace platform
