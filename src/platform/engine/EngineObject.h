// A reference to any engine object (scene object, texture, material, bundle...) with its type, for
// places that hold objects of mixed kinds, such as an asset cache.
#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>

namespace platform {

class EngineObject {
public:
    EngineObject() = default;
    template <class T>
    EngineObject(std::shared_ptr<T> p)
        : ptr_(p), type_(p ? std::type_index(typeid(T)) : std::type_index(typeid(void))) {}

    // An object whose static type is only known at run time (as the script binding sees it).
    EngineObject(std::shared_ptr<void> p, std::type_index type)
        : ptr_(std::move(p)), type_(ptr_ ? type : typeid(void)) {}
    const std::shared_ptr<void>& ptr() const { return ptr_; }

    // The object as a T, or null when it is absent or of another type.
    template <class T>
    std::shared_ptr<T> As() const {
        return type_ == std::type_index(typeid(T)) ? std::static_pointer_cast<T>(ptr_) : nullptr;
    }
    std::type_index type() const { return type_; }
    // A weak hold on the same object, for owners that must not keep it alive.
    class Weak {
    public:
        Weak() = default;
        explicit Weak(const EngineObject& o) : ptr_(o.ptr_), type_(o.type_) {}
        EngineObject lock() const {
            EngineObject o;
            o.ptr_ = ptr_.lock();
            if (o.ptr_) o.type_ = type_;
            return o;
        }

    private:
        std::weak_ptr<void> ptr_;
        std::type_index type_ = typeid(void);
    };
    const void* get() const { return ptr_.get(); }
    explicit operator bool() const { return ptr_ != nullptr; }
    friend bool operator==(const EngineObject& a, const EngineObject& b) { return a.ptr_ == b.ptr_; }

private:
    std::shared_ptr<void> ptr_;
    std::type_index type_ = typeid(void);
};

}  // namespace platform
