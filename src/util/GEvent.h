// Typed multicast events with tombstone removal, so a listener may unsubscribe while being raised.
//
// A listener is a callable with an identity: two listeners are equal when they call the same function
// on the same receiver. Build one from a free function, from (receiver, member function), or from any
// callable with an explicit key (Keyed) or a fresh key (Unique, equal only to its own copies).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace detail {

// The identity of a listener: receiver address, the type of the function and its bytes.
struct ListenerKey {
    const void* receiver = nullptr;
    const std::type_info* kind = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> bytes{};

    template <class F>
    static ListenerKey Of(const void* receiver, const F& fn) {
        static_assert(std::is_trivially_copyable_v<F> && sizeof(F) <= sizeof(bytes));
        ListenerKey k;
        k.receiver = receiver;
        k.kind = &typeid(F);
        std::memcpy(k.bytes.data(), &fn, sizeof(F));
        return k;
    }
    bool operator==(const ListenerKey& o) const {
        return receiver == o.receiver && *kind == *o.kind && bytes == o.bytes;
    }
};

class ListenerBase {
public:
    virtual ~ListenerBase() = default;
    virtual const std::type_info& shape() const = 0;
    bool Equals(const ListenerBase& o) const { return shape() == o.shape() && key == o.key; }
    ListenerKey key;
};

template <class... Args>
class ListenerOf final : public ListenerBase {
public:
    const std::type_info& shape() const override { return typeid(void(Args...)); }
    std::function<void(Args...)> call;
};

inline std::uintptr_t NextListenerToken() {
    static std::atomic<std::uintptr_t> next{1};
    return next++;
}
// Receiver of the listeners made by Listener::Unique, so their keys never meet a Keyed one.
inline const char kUniqueReceiver = 0;

}  // namespace detail

template <class... Args>
class Listener {
public:
    // A free function (or a captureless lambda converted to one).
    Listener(void (*fn)(Args...)) : impl_(std::make_shared<detail::ListenerOf<Args...>>()) {  // NOLINT
        if (!fn) throw std::invalid_argument("listener: null function");
        impl_->key = detail::ListenerKey::Of(nullptr, fn);
        impl_->call = fn;
    }

    // A member function called on `receiver`; the receiver must outlive its subscription.
    template <class C, class M>
    requires std::is_member_function_pointer_v<M> && std::is_invocable_v<M, C*, Args...> Listener(C* receiver, M method)
        : impl_(std::make_shared<detail::ListenerOf<Args...>>()) {
        if (!receiver || !method) throw std::invalid_argument("listener: null receiver or method");
        impl_->key = detail::ListenerKey::Of(receiver, method);
        impl_->call = [receiver, method](Args... args) { (receiver->*method)(args...); };
    }

    // Any callable, equal to every listener built with the same receiver and key.
    template <class F>
    static Listener Keyed(const void* receiver, const void* key, F&& fn) {
        return Listener(receiver, key, std::function<void(Args...)>(std::forward<F>(fn)));
    }
    // Any callable with a key of its own: equal only to copies of this listener.
    template <class F>
    static Listener Unique(F&& fn) {
        auto token = detail::NextListenerToken();
        return Listener(&detail::kUniqueReceiver, reinterpret_cast<const void*>(token),
                        std::function<void(Args...)>(std::forward<F>(fn)));
    }

    bool operator==(const Listener& o) const { return impl_->Equals(*o.impl_); }

    void operator()(Args... args) const { impl_->call(args...); }

private:
    friend class GEventBase;
    template <class...>
    friend class GEvent;
    Listener(const void* receiver, const void* key, std::function<void(Args...)> fn)
        : impl_(std::make_shared<detail::ListenerOf<Args...>>()) {
        impl_->key = detail::ListenerKey::Of(receiver, key);
        impl_->call = std::move(fn);
    }
    std::shared_ptr<detail::ListenerOf<Args...>> impl_;
};

class GEventBase {
public:
    GEventBase() = default;
    GEventBase(const GEventBase&) = delete;
    GEventBase& operator=(const GEventBase&) = delete;
    virtual ~GEventBase() = default;

    // Empties the list.
    void RemoveAllListeners() {
        if (invoking_ > 0) {
            // A running Invoke walks the slots by position; drop them when it has finished.
            for (auto& s : m_methods) {
                s.listener.reset();
                s.drop = true;
            }
            return;
        }
        m_methods.clear();
    }

    // Drops the empty slots; the remaining listeners keep their order.
    void ClearEvent() {
        if (invoking_ > 0) {
            for (auto& s : m_methods)
                if (!s.listener) s.drop = true;
            return;
        }
        for (size_t i = m_methods.size(); i-- > 0;)
            if (!m_methods[i].listener) m_methods.erase(m_methods.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // Calls every listener that takes no arguments.
    void Invoke() { InvokeShape<>(); }

    // Number of slots, empty ones included.
    size_t SlotCount() const {
        size_t n = 0;
        for (auto& s : m_methods) n += s.drop ? 0 : 1;
        return n;
    }
    // Number of slots that hold a listener.
    size_t ListenerCount() const {
        size_t n = 0;
        for (auto& s : m_methods) n += s.listener ? 1 : 0;
        return n;
    }

protected:
    struct Slot {
        std::shared_ptr<const detail::ListenerBase> listener;  // empty: removed
        bool drop = false;                                     // compaction asked for while an Invoke was running
    };

    template <class... Args>
    void AddListener(const Listener<Args...>& l) {
        for (auto& s : m_methods)
            if (s.listener && s.listener->Equals(*l.impl_)) return;
        m_methods.push_back({l.impl_, false});
    }

    template <class... Args>
    void RemoveListener(const Listener<Args...>& l) {
        for (auto& s : m_methods)
            if (s.listener && s.listener->Equals(*l.impl_)) s.listener.reset();
    }

    template <class... Args>
    void InvokeShape(Args... args) {
        struct Depth {
            GEventBase& e;
            explicit Depth(GEventBase& ev) : e(ev) { ++e.invoking_; }
            ~Depth() {
                if (--e.invoking_ == 0) e.DropMarked();
            }
        } depth(*this);
        const size_t n = m_methods.size();
        for (size_t i = 0; i < n && i < m_methods.size(); ++i) {
            // Hold the listener: it may remove itself (and so its slot) while it runs.
            auto l = m_methods[i].listener;
            if (!l || l->shape() != typeid(void(Args...))) continue;
            static_cast<const detail::ListenerOf<Args...>&>(*l).call(args...);
        }
    }

    std::vector<Slot> m_methods;

private:
    void DropMarked() {
        std::erase_if(m_methods, [](const Slot& s) { return s.drop; });
    }
    int invoking_ = 0;
};

template <class... Args>
class GEvent : public GEventBase {
    static_assert(sizeof...(Args) <= 4, "GEvent takes at most four arguments");

public:
    using ListenerType = Listener<Args...>;

    void AddListener(const ListenerType& l) { GEventBase::AddListener(l); }
    void RemoveListener(const ListenerType& l) { GEventBase::RemoveListener(l); }

    static GEvent& op_Addition(GEvent& e, const ListenerType& l) {
        e.AddListener(l);
        return e;
    }
    static GEvent& op_Subtraction(GEvent& e, const ListenerType& l) {
        e.RemoveListener(l);
        return e;
    }
    GEvent& operator+=(const ListenerType& l) { return op_Addition(*this, l); }
    GEvent& operator-=(const ListenerType& l) { return op_Subtraction(*this, l); }

    void Invoke(Args... args) { GEventBase::InvokeShape<Args...>(args...); }
};
