// Components: behaviour attached to a GameObject, called by the engine's frame loop.
#pragma once

#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/engine/Task.h"

namespace platform {

class Component : public std::enable_shared_from_this<Component> {
public:
    virtual ~Component() = default;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    // Called when the app is paused or resumed, and when it quits.
    virtual void OnApplicationPause(bool /*pauseStatus*/) {}
    virtual void OnApplicationQuit() {}
    // A component that supports cloning returns a fresh copy of itself (without its owner).
    virtual std::shared_ptr<Component> Clone() const { return nullptr; }

    GameObject* gameObject() const { return owner_; }
    Transform* transform() const { return owner_ ? &owner_->transform() : nullptr; }
    bool enabled = true;
    bool started() const { return started_; }
    bool destroyed() const { return destroyed_; }

    // Starts a task owned by this component: it runs at once up to its first wait and ends when the
    // component or its object is destroyed.
    void StartCoroutine(Task task);

protected:
    // For kinds whose Start, Update and LateUpdate do nothing (renderers, colliders), said once in
    // their constructor: the frame loop then passes them by instead of visiting each one three
    // times a frame. They still hear OnApplicationPause and OnApplicationQuit.
    void SkipFrameCalls() { frameCalls_ = false; }

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
    bool started_ = false;
    bool destroyed_ = false;
    bool frameCalls_ = true;
};

}  // namespace platform
