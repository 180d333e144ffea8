// Single instances: Singleton<T> creates T on first use; SingletonMono<T> is a scene component that
// publishes itself as the instance when it starts. Main thread only, so nothing is locked.
#pragma once

#include <memory>

#include "platform/engine/Component.h"

// T declares `friend class Singleton<T>;` and keeps its constructor protected.
template <class T>
class Singleton {
public:
    static T& Instance() {
        if (!_instance) _instance.reset(new T());
        return *_instance;
    }
    static bool HasInstance() { return _instance != nullptr; }
    // Drops the instance so the next access creates a fresh one (tests, orderly shut-down).
    static void DestroyInstance() { _instance.reset(); }

protected:
    Singleton() = default;
    ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline std::unique_ptr<T> _instance;
};

template <class T>
class SingletonMono : public platform::Component {
public:
    // The component that started last, or empty (also once it has been destroyed).
    static std::shared_ptr<T> Instance() { return _instance.lock(); }

    // Derived managers call this first from their own Start. No duplicate check: a later component
    // replaces the earlier one as the instance, and the earlier one stays alive.
    void Start() override { _instance = std::dynamic_pointer_cast<T>(shared_from_this()); }

private:
    // Weak, so the instance never outlives the scene that owns it.
    static inline std::weak_ptr<T> _instance;
};
