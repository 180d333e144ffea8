// Scene objects and transforms.
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace platform {

// Keeps a tree of scene objects consistent. A parent holds its children by strong pointers and
// each child points back raw, so re-parenting and destruction edit both sides, and an object
// without a parent sits in its engine's root list, if it has an engine. World placement is not
// cached: it is worked out by walking up the parents on each call. Destruction first marks the
// subtree and runs OnDestroy, then unlinks it and drops its components. Cloning builds its copies
// through the same Create, Attach and SetParent steps.
Transform* Transform::parent() const { return parent_ ? &parent_->transform() : nullptr; }

Transform* Transform::GetChild(size_t index) const {
    return index < children_.size() ? &children_[index]->transform() : nullptr;
}

Transform* Transform::Find(const std::string& name) const {
    for (auto& c : children_)
        if (c->name == name) return &c->transform();
    return nullptr;
}

glm::mat4 Transform::localToWorldMatrix() const {
    // translate * rotate * scale written out: the rotation's columns scaled, the position last; the
    // same numbers as the two matrix products, which every drawn sprite paid for every frame.
    const glm::mat3 r = glm::mat3_cast(localRotation);
    glm::mat4 local;
    local[0] = glm::vec4(r[0] * localScale.x, 0.0f);
    local[1] = glm::vec4(r[1] * localScale.y, 0.0f);
    local[2] = glm::vec4(r[2] * localScale.z, 0.0f);
    local[3] = glm::vec4(localPosition, 1.0f);
    return parent_ ? parent_->transform().localToWorldMatrix() * local : local;
}

glm::vec3 Transform::position() const {
    if (!parent_) return localPosition;
    // The w of 1 lets the parent's translation count: a parent at x = 10 with scale 2 puts a
    // localPosition x of 3 at 10 + 2 * 3 = 16. The object's own rotation and scale do not move its
    // origin.
    return glm::vec3(parent_->transform().localToWorldMatrix() * glm::vec4(localPosition, 1.0f));
}

void Transform::set_position(const glm::vec3& world) {
    if (!parent_) {
        localPosition = world;
        return;
    }
    glm::mat4 inv = glm::inverse(parent_->transform().localToWorldMatrix());
    localPosition = glm::vec3(inv * glm::vec4(world, 1.0f));
}

glm::quat Transform::rotation() const {
    return parent_ ? parent_->transform().rotation() * localRotation : localRotation;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* newParent = parent ? &parent->gameObject() : nullptr;
    if (newParent == parent_) return;
    // Climbs from the new parent to the root. A loop would make the recursive world matrix
    // endless, and checking before any change leaves the tree as it was when this throws.
    for (auto* p = newParent; p; p = p->transform_.parent_)
        if (p == &owner_) throw std::invalid_argument("SetParent: a transform cannot be its own ancestor");
    // Must be read while the old parent is still linked; after the switch it would describe the
    // new place.
    glm::vec3 worldPos = position();
    glm::quat worldRot = rotation();
    // Erasing the object from its old siblings may drop the last other owner, so this reference
    // carries it across to the new list.
    GameObjectPtr self = owner_.shared_from_this();
    if (parent_) {
        auto& siblings = parent_->transform_.children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    } else if (owner_.engine_) {
        owner_.engine_->RemoveRoot(&owner_);
    }
    parent_ = newParent;
    if (parent_) {
        parent_->transform_.children_.push_back(self);
    } else if (owner_.engine_) {
        owner_.engine_->AddRoot(self);
    }
    if (worldPositionStays) {
        set_position(worldPos);
        // About one axis, a parent turned 90 degrees and a world rotation of 120 leave a local
        // rotation of 30. localScale is not adjusted, so a scaled parent still changes the world
        // size.
        localRotation = parent_ ? glm::inverse(parent_->transform().rotation()) * worldRot : worldRot;
    }
}

GameObject::GameObject(std::string n, Engine* engine) : name(std::move(n)), transform_(*this), engine_(engine) {}

GameObject::~GameObject() {
    // Children held elsewhere outlive this object: they must not point back at it.
    for (auto& child : transform_.children_) child->transform_.parent_ = nullptr;
}

GameObjectPtr GameObject::Create(std::string name) {
    Engine* engine = Engine::Current();
    auto obj = std::make_shared<GameObject>(std::move(name), engine);
    if (engine) engine->AddRoot(obj);
    return obj;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->transform_.parent_)
        if (!o->active_) return false;
    return !destroyed_;
}

void GameObject::Attach(const std::shared_ptr<Component>& c) {
    // The owner and the list entry are set before Awake, so that Awake can already reach the
    // object and its components.
    c->owner_ = this;
    components_.push_back(c);
    c->Awake();
}

void GameObject::RemoveComponent(const std::shared_ptr<Component>& c) {
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it == components_.end()) return;
    // OnDestroy runs with the flag set but the owner still in place; the owner is cleared only
    // afterwards.
    c->destroyed_ = true;
    c->OnDestroy();
    c->owner_ = nullptr;
    // OnDestroy may have added or removed components: look it up again.
    components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
}

void GameObject::MarkDestroyed() {
    if (destroyed_) return;
    destroyed_ = true;
    // OnDestroy may destroy, add or remove objects and components: walk copies.
    for (const auto& child : std::vector<GameObjectPtr>(transform_.children_)) child->MarkDestroyed();
    for (const auto& c : std::vector<std::shared_ptr<Component>>(components_)) {
        if (c->destroyed_) continue;
        c->destroyed_ = true;
        try {
            c->OnDestroy();
        } catch (const std::exception& e) {
            EngineLog::Uncaught(e);
        }
    }
}

void GameObject::DestroyImmediate(const GameObjectPtr& obj) {
    if (!obj || obj->destroyed_) return;
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): `obj` may be the last other owner
    GameObjectPtr keep = obj;  // keeps the object alive while it leaves its parent
    // Callbacks run while the object is still linked to its parent and engine; the unlinking
    // follows.
    obj->MarkDestroyed();
    if (obj->transform_.parent_) {
        auto& siblings = obj->transform_.parent_->transform_.children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), obj), siblings.end());
        obj->transform_.parent_ = nullptr;
    } else if (obj->engine_) {
        obj->engine_->RemoveRoot(obj.get());
    }
    // Owners drop their components so that weak references held by tasks expire now.
    std::vector<GameObject*> stack{obj.get()};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Someone else may still hold the component, so it must not keep a pointer to this object.
        for (auto& c : o->components_) c->owner_ = nullptr;
        o->components_.clear();
        for (auto& child : o->transform_.children_) stack.push_back(child.get());
    }
}

void GameObject::Destroy(const GameObjectPtr& obj) {
    if (!obj || obj->destroyed_) return;
    // Queueing leaves destroyed_ false, so a repeated call queues the object again;
    // DestroyImmediate ignores one that is already destroyed.
    if (obj->engine_)
        obj->engine_->pendingDestroy_.push_back(obj);
    else
        DestroyImmediate(obj);
}

GameObjectPtr GameObject::Find(const std::string& name) {
    Engine* engine = Engine::Current();
    return engine ? engine->Find(name) : nullptr;
}

GameObjectPtr GameObject::Instantiate(const GameObject& source, Transform* parent, bool worldPositionStays) {
    auto copy = Create(source.name + "(Clone)");
    copy->tag = source.tag;
    copy->layer = source.layer;
    copy->active_ = source.active_;
    copy->transform_.localPosition = source.transform_.localPosition;
    copy->transform_.localRotation = source.transform_.localRotation;
    copy->transform_.localScale = source.transform_.localScale;
    for (auto& c : source.components_)
        if (auto cc = c->Clone()) copy->Attach(cc);
    for (auto& child : source.transform_.children_) {
        // The copied parent has the same local layout, so the local placement is kept. The
        // recursive call names the child "Arm(Clone)", and the next line restores "Arm".
        auto childCopy = Instantiate(*child, &copy->transform_, false);
        childCopy->name = child->name;
    }
    // Linked last, so that cloning an object under itself does not add to the child list being
    // walked above.
    if (parent) copy->transform_.SetParent(parent, worldPositionStays);
    return copy;
}

}  // namespace platform
