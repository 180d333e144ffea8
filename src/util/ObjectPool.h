// One pool of clones of a template and its slots. Clones are created by the pool's tick, at most one
// per tick and only on three ticks out of four, so warming a pool never stalls a frame.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "util/Log.h"

namespace Hearthwick {

namespace detail {
// Whether a factory's result is "nothing": an empty pointer for pointer-like items.
template <class T>
bool IsNothing(const T& value) {
    if constexpr (std::is_constructible_v<bool, const T&>)
        return !static_cast<bool>(value);
    else
        return false;
}
}  // namespace detail

// The display text of an item in the pool's warning; specialised for the pooled types.
template <class T>
struct PoolItemText {
    static std::string Of(const T&) { return "item"; }
};

template <class T>
class ObjectPoolContainer {
public:
    using Completion = std::function<T(T)>;

    bool Used = false;
    Completion func;

    const T& Item() const { return *item; }
    void SetItem(T value) { item = std::move(value); }
    bool HasItem() const { return item.has_value(); }

    void Consume() {
        Used = true;
        Check();
    }
    // Completes the pending hand-out once the clone exists.
    void Check() {
        if (item && func) func(*item);
    }
    void Release() {
        Used = false;
        func = nullptr;
    }

private:
    std::optional<T> item;
};

template <class T>
class ObjectPool {
public:
    using Container = ObjectPoolContainer<T>;
    using ContainerPtr = std::shared_ptr<Container>;
    using Factory = std::function<T()>;

    ObjectPool(Factory factory, int initialSize) : factoryFunc(std::move(factory)) { Warm(initialSize); }

    void Warm(int capacity) {
        for (int i = 0; i < capacity; ++i) RequestContainer();
    }

    // Hands out the first free slot after the one handed out last (wrapping), or a new slot; `f` is
    // called with the clone now if it exists, else in the tick that creates it.
    void GetItemAsync(typename Container::Completion f) {
        ContainerPtr container;
        for (int i = 0; i < Count(); ++i) {
            ++lastIndex;
            if (lastIndex > Count() - 1) lastIndex = 0;
            if (!list[size_t(lastIndex)]->Used) {
                container = list[size_t(lastIndex)];
                break;
            }
        }
        if (!container) container = RequestContainer();
        container->func = std::move(f);
        container->Consume();
    }

    void Update() {
        if (frameCount >= 3) {
            frameCount = 0;
            return;
        }
        ++frameCount;
        if (queue.empty()) return;
        // Dropped before the completion runs, so a completion that fails cannot make the same slot's
        // clone twice on the next tick.
        auto [container, factory] = std::move(queue.front());
        queue.pop_front();
        T clone = factory();
        if (detail::IsNothing(clone)) return;
        container->SetItem(clone);
        lookup[clone] = container;
        container->Check();
    }

    void Release(const T& item) {
        auto it = lookup.find(item);
        if (it == lookup.end()) {
            GM::Log::w("This object pool does not contain the item provided: " + PoolItemText<T>::Of(item));
            return;
        }
        it->second->Release();
    }

    int Count() const { return static_cast<int>(list.size()); }
    int CountUsedItems() const {
        int n = 0;
        for (auto& c : list) n += c->Used ? 1 : 0;
        return n;
    }

    Factory factoryFunc;
    std::deque<std::pair<ContainerPtr, Factory>> queue;
    std::vector<ContainerPtr> list;
    std::map<T, ContainerPtr> lookup;
    int lastIndex = 0;
    int frameCount = 0;

private:
    ContainerPtr RequestContainer() {
        auto container = std::make_shared<Container>();
        queue.emplace_back(container, factoryFunc);
        list.push_back(container);
        return container;
    }
};

}  // namespace Hearthwick
