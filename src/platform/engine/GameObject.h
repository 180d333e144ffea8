// Scene objects: a GameObject has a name, tag, layer, active flag, a Transform and components.
// The scene owns objects through strong references; everything else holds GameObjectRef (weak), so an
// object destroyed meanwhile is detectable.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace platform {

class Component;
class GameObject;
class Engine;
using GameObjectPtr = std::shared_ptr<GameObject>;
using GameObjectRef = std::weak_ptr<GameObject>;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const;
    // Re-parents the object. With worldPositionStays the world placement is kept, otherwise the
    // local placement is.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<GameObjectPtr>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Transform* GetChild(size_t index) const;
    Transform* Find(const std::string& name) const;  // direct child by name

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    glm::vec3 position() const;
    void set_position(const glm::vec3& world);
    glm::quat rotation() const;
    glm::mat4 localToWorldMatrix() const;

private:
    friend class GameObject;
    GameObject& owner_;
    GameObject* parent_ = nullptr;
    std::vector<GameObjectPtr> children_;
};

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    // Creates an object at the scene root of the current engine.
    static GameObjectPtr Create(std::string name = "GameObject");
    // Destroys the object and its children now; components get OnDestroy first.
    static void DestroyImmediate(const GameObjectPtr& obj);
    // Destroys the object at the end of the current frame.
    static void Destroy(const GameObjectPtr& obj);
    // Finds an active object by name anywhere in the scene.
    static GameObjectPtr Find(const std::string& name);
    // Copies the object, its components that know how to clone themselves, and its children.
    // The copy is named like the source followed by "(Clone)".
    static GameObjectPtr Instantiate(const GameObject& source, Transform* parent = nullptr,
                                     bool worldPositionStays = false);

    GameObject(std::string name, Engine* engine);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active) { active_ = active; }
    bool destroyed() const { return destroyed_; }
    Engine* engine() const { return engine_; }

    template <class T, class... Args>
    std::shared_ptr<T> AddComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        Attach(c);
        return c;
    }
    template <class T>
    std::shared_ptr<T> GetComponent() const {
        for (auto& c : components_)
            if (auto t = std::dynamic_pointer_cast<T>(c)) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    // Destroys one component now: its OnDestroy runs, then it leaves the object (an audio instance
    // takes its source down this way).
    void RemoveComponent(const std::shared_ptr<Component>& c);

private:
    friend class Transform;
    friend class Engine;
    void Attach(const std::shared_ptr<Component>& c);
    void MarkDestroyed();

    Transform transform_;
    std::vector<std::shared_ptr<Component>> components_;
    Engine* engine_;
    bool active_ = true;
    bool destroyed_ = false;
};

// True when the object is absent or already destroyed.
inline bool IsNull(const GameObjectRef& ref) {
    auto p = ref.lock();
    return !p || p->destroyed();
}

}  // namespace platform
