// The script binding: host classes published under the global table `Host` by qualified name.
//
//   Bind<NetManager>(state, "Net.NetManager")
//       .Constructor<>()
//       .Method("Dispose", &NetManager::Dispose)
//       .Method("Connect", overloadA).Method("Connect", overloadB)   // told apart by count and types
//       .Property("gate", &LoginAuthResp::gate)                        // read/write member
//       .Getter("Env", [] { ... })                                     // read-only static or member
//       .Static("md5file", &LaunchManager::md5file);
//   BindEnum<NetWorkState>(state, "Net.NetWorkState", {{"Closed", NetWorkState::Closed}, ...});
//
// Scripts call `obj:Method(...)`, `Class.Method(...)`, read and assign `obj.member`. Script functions
// become std::function callbacks holding a LuaRef; byte arrays travel as Lua strings. A host
// exception reaching a script is a Lua error with the exception's message; a script error reaching
// the host is a ScriptError.
#pragma once

#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/lua/LuaRef.h"
#include "platform/lua/LuaState.h"
#include "platform/lua/ScriptError.h"

namespace platform::lua {

// A host error raised on purpose towards the script (bad argument and the like).
class BindingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --- Class records and the userdata that carries a host object.

struct ClassInfo {
    std::string qualifiedName;
    std::type_index type = typeid(void);
    // Small and dense, in order of declaration: indexes the per-state tables of the binding.
    size_t id = 0;
    struct Base {
        const ClassInfo* info;
        void* (*upcast)(void*);
    };
    std::vector<Base> bases;
    // Instances are values (vectors, colours): each owned push is a userdata of its own, outside the
    // object cache that gives reference types one userdata per object.
    bool value = false;
    // Whether this class is `target` or derives from it; fills the adjusted pointer. The exact class
    // is the common case and costs a comparison.
    bool Reaches(const ClassInfo* target, void* p, void** out) const {
        if (this == target) {
            *out = p;
            return true;
        }
        return target && ReachesBase(target, p, out);
    }

private:
    bool ReachesBase(const ClassInfo* target, void* p, void** out) const;
};

// The head of every host object's userdata: which class, and where the object is. Values of value
// classes sit right after it in the same block (InlineValue); references to objects held elsewhere
// are a ReferenceHandle, which says what keeps the object alive.
struct ObjectHandle {
    const ClassInfo* cls = nullptr;
    void* raw = nullptr;
    bool weakHeld = false;     // a ReferenceHandle through `weak` (scene objects, components)
    bool inlineValue = false;  // an InlineValue: `raw` points into this block
    bool Expired() const;
};

// Objects of classes that the engine may destroy (scene objects, components) are held weakly so that
// scripts can tell when they are gone; records made by scripts are owned; single instances are
// borrowed (neither).
struct ReferenceHandle : ObjectHandle {
    std::shared_ptr<void> strong;
    std::weak_ptr<void> weak;
};

inline bool ObjectHandle::Expired() const {
    return weakHeld && static_cast<const ReferenceHandle*>(this)->weak.expired();
}

// What keeps the object of `h` alive: null for a value held inline, a borrowed object and a destroyed one.
inline std::shared_ptr<void> OwnerOf(const ObjectHandle* h) {
    if (h->inlineValue) return nullptr;
    auto* r = static_cast<const ReferenceHandle*>(h);
    return h->weakHeld ? r->weak.lock() : r->strong;
}

// The binding's record of the state it publishes into (the `Host` table, class metatables).
class Registry {
public:
    static std::shared_ptr<StateCore> CoreOf(lua_State* L);

    template <class T>
    static const ClassInfo* Info() {
        // Class records are never freed: once found, a type's record serves every later call
        // without the lock and the hash of its name (this runs for every host object a script touches).
        static std::atomic<const ClassInfo*> known{nullptr};
        const ClassInfo* info = known.load(std::memory_order_acquire);
        if (!info) {
            info = InfoByType(typeid(T));
            if (info) known.store(info, std::memory_order_release);
        }
        return info;
    }
    static const ClassInfo* InfoByType(std::type_index t);
    static ClassInfo* Declare(std::type_index t, const std::string& qualifiedName);
};

// Pushes the `Host...` table for a dotted path, creating the levels that are missing (the last one
// with room for `fields` fields).
void PushNamespaceTable(lua_State* L, const std::string& dottedPath, int fields = 0);

// The metatable key under which a class's userdata metatable is kept in the registry.
std::string MetatableName(const ClassInfo* info);

// The user value of every host object's userdata. Only C code (or the debug library) sets a
// userdata's user value, so scripts cannot dress another userdata up as a host object, and the test
// reads no table.
extern const char kHandleMarker;

// The host object at `index`, or null when the value is anything else.
inline ObjectHandle* ToHandle(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
    lua_getuservalue(L, index);
    const bool ours = lua_touserdata(L, -1) == &kHandleMarker;
    lua_pop(L, 1);
    return ours ? static_cast<ObjectHandle*>(lua_touserdata(L, index)) : nullptr;
}
void PushHandle(lua_State* L, const ClassInfo* info, ReferenceHandle handle);
// True while the scripts of this state still hold a handle on the host object at `raw` (one that the
// garbage collector has not taken yet).
bool HasLiveHandle(lua_State* L, const void* raw);

// A value of a value class held inside its userdata: one block for Lua to allocate and sweep, and no
// finalizer (both members are trivially destroyed: the head owns nothing).
template <class V>
struct InlineValue {
    ObjectHandle handle;
    V value;
};
// Pushes a userdata of `size` bytes whose handle (at its start) is marked inline and has the class's
// inline-value metatable. Null, with nothing pushed, when the class is not published in this state.
ObjectHandle* NewInlineHandle(lua_State* L, const ClassInfo* info, size_t size);

// Pushes a copy of `v` held inside its own userdata.
template <class V>
void PushValue(lua_State* L, const V& v) {
    static_assert(std::is_trivially_destructible_v<V> && alignof(InlineValue<V>) <= alignof(void*),
                  "inline values are never destroyed and Lua aligns userdata only to a pointer");
    const ClassInfo* info = Registry::Info<V>();
    ObjectHandle* h = info ? NewInlineHandle(L, info, sizeof(InlineValue<V>)) : nullptr;
    if (!h) throw BindingError(std::string("type not published to scripts: ") + typeid(V).name());
    auto* iv = reinterpret_cast<InlineValue<V>*>(h);
    new (&iv->value) V(v);
    h->raw = &iv->value;
}

// Where the value at `i` is not a live object of class `info` (null: `type` is not published): null
// for nil, otherwise a BindingError saying what is wrong. The slow half of the conversions below.
void* RefuseObject(lua_State* L, int i, const ClassInfo* info, std::type_index type);

// The value class instance at stack index `i` (held inline, or an owned or borrowed object), or null.
template <class V>
V* ToValue(lua_State* L, int i) {
    ObjectHandle* h = ToHandle(L, i);
    void* out = nullptr;
    if (!h || !h->cls->Reaches(Registry::Info<V>(), h->raw, &out)) return nullptr;
    if (h->Expired()) return nullptr;
    return static_cast<V*>(out);
}

// Whether objects of T are held weakly in scripts (scene objects and components say yes).
template <class T, class = void>
struct HeldWeakly : std::false_type {};
template <>
struct HeldWeakly<GameObject> : std::true_type {};
template <>
struct HeldWeakly<Transform> : std::true_type {};  // aliases its GameObject's lifetime
template <class T>
struct HeldWeakly<T, std::enable_if_t<std::is_base_of_v<Component, T>>> : std::true_type {};

template <class T>
struct IsSharedFromThis {
    template <class U>
    static auto test(U* u) -> decltype(u->weak_from_this(), std::true_type{});
    static std::false_type test(...);
    static constexpr bool value = decltype(test(static_cast<T*>(nullptr)))::value;
};

// --- Conversions between Lua values and C++ values.

template <class T, class Enable = void>
struct Convert;

template <>
struct Convert<bool> {
    static bool Is(lua_State* L, int i) { return lua_isboolean(L, i); }
    static bool Get(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
};

template <class T>
struct Convert<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Is(lua_State* L, int i) {
        if (lua_isinteger(L, i)) return true;
        if (lua_type(L, i) != LUA_TNUMBER) return false;
        lua_Number n = lua_tonumber(L, i);
        // In range before the cast (NaN fails both tests), and whole.
        if (!(n >= -9223372036854775808.0 && n < 9223372036854775808.0)) return false;
        return n == static_cast<lua_Number>(static_cast<lua_Integer>(n));
    }
    static T Get(lua_State* L, int i) {
        int isnum = 0;
        lua_Integer v = lua_tointegerx(L, i, &isnum);
        if (!isnum) throw BindingError("bad argument #" + std::to_string(i) + ": integer expected");
        if (!std::in_range<T>(v)) throw BindingError("bad argument #" + std::to_string(i) + ": integer out of range");
        return static_cast<T>(v);
    }
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
};

template <class T>
struct Convert<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    static T Get(lua_State* L, int i) {
        int isnum = 0;
        lua_Number v = lua_tonumberx(L, i, &isnum);
        if (!isnum) throw BindingError("bad argument #" + std::to_string(i) + ": number expected");
        return static_cast<T>(v);
    }
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

template <class T>
struct Convert<T, std::enable_if_t<std::is_enum_v<T>>> {
    static bool Is(lua_State* L, int i) { return Convert<lua_Integer>::Is(L, i); }
    static T Get(lua_State* L, int i) { return static_cast<T>(Convert<lua_Integer>::Get(L, i)); }
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
};

template <>
struct Convert<std::string> {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static std::string Get(lua_State* L, int i) {
        size_t len = 0;
        const char* s = lua_tolstring(L, i, &len);
        if (!s) throw BindingError("bad argument #" + std::to_string(i) + ": string expected");
        return std::string(s, len);
    }
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
};

// Byte arrays travel as Lua strings.
template <>
struct Convert<std::vector<uint8_t>> {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static std::vector<uint8_t> Get(lua_State* L, int i) {
        size_t len = 0;
        const char* s = lua_tolstring(L, i, &len);
        if (!s) throw BindingError("bad argument #" + std::to_string(i) + ": byte string expected");
        return std::vector<uint8_t>(s, s + len);
    }
    static void Push(lua_State* L, const std::vector<uint8_t>& v) {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
};

template <class T>
struct Convert<std::optional<T>> {
    static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || Convert<T>::Is(L, i); }
    static std::optional<T> Get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return std::nullopt;
        return Convert<T>::Get(L, i);
    }
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v)
            Convert<T>::Push(L, *v);
        else
            lua_pushnil(L);
    }
};

// A host list or map that a script reads as a member is a view of the host's own container (see
// ContainerView below), so that an edit in place reaches the host. Converting such a view to a value
// takes a copy of its contents: `PlainTable` pushes one (and the caller pops it) when the value at `i`
// is a view, and says where the table to read is.
bool IsContainerView(lua_State* L, int i);
struct PlainTable {
    PlainTable(lua_State* L, int i);
    ~PlainTable() {
        if (pushed) lua_pop(L, 1);
    }
    lua_State* L;
    int index;
    bool pushed = false;
};

// Arrays travel as sequence tables, maps by string or integer key as tables.
template <class T>
struct Convert<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
    static bool Is(lua_State* L, int i) { return lua_istable(L, i) || IsContainerView(L, i); }
    static std::vector<T> Get(lua_State* L, int i) {
        PlainTable table(L, i);
        if (!lua_istable(L, table.index)) throw BindingError("bad argument #" + std::to_string(i) + ": table expected");
        int abs = lua_absindex(L, table.index);
        std::vector<T> out;
        lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, abs));
        // The border of a table with holes can be huge; grow as the elements come.
        out.reserve(static_cast<size_t>(std::min<lua_Integer>(n, 4096)));
        for (lua_Integer k = 1; k <= n; ++k) {
            lua_rawgeti(L, abs, k);
            struct Pop {
                lua_State* L;
                ~Pop() { lua_pop(L, 1); }
            } pop{L};
            out.push_back(Convert<T>::Get(L, -1));
        }
        return out;
    }
    static void Push(lua_State* L, const std::vector<T>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        for (size_t k = 0; k < v.size(); ++k) {
            Convert<T>::Push(L, v[k]);
            lua_rawseti(L, -2, static_cast<lua_Integer>(k) + 1);
        }
    }
};

template <class K, class T>
struct Convert<std::map<K, T>, std::enable_if_t<std::is_same_v<K, std::string> || std::is_integral_v<K>>> {
    static bool Is(lua_State* L, int i) { return lua_istable(L, i) || IsContainerView(L, i); }
    static std::map<K, T> Get(lua_State* L, int i) {
        PlainTable table(L, i);
        if (!lua_istable(L, table.index)) throw BindingError("bad argument #" + std::to_string(i) + ": table expected");
        int abs = lua_absindex(L, table.index);
        std::map<K, T> out;
        lua_pushnil(L);
        while (lua_next(L, abs)) {
            struct Pop {
                lua_State* L;
                ~Pop() { lua_pop(L, 1); }
            } pop{L};
            // lua_next needs its key as it is: convert a copy, never the key itself.
            lua_pushvalue(L, -2);
            struct PopKey {
                lua_State* L;
                ~PopKey() { lua_pop(L, 1); }
            } popKey{L};
            if (!Convert<K>::Is(L, -1))
                throw BindingError(std::string("table keys must be ") +
                                   (std::is_integral_v<K> ? "integers" : "strings"));
            K key = Convert<K>::Get(L, -1);
            out.insert_or_assign(std::move(key), Convert<T>::Get(L, -2));
        }
        return out;
    }
    static void Push(lua_State* L, const std::map<K, T>& m) {
        lua_createtable(L, 0, static_cast<int>(m.size()));
        for (auto& [k, v] : m) {
            Convert<K>::Push(L, k);
            Convert<T>::Push(L, v);
            lua_rawset(L, -3);
        }
    }
};

// A Lua value held as it is (tables, functions, anything).
template <>
struct Convert<LuaRef> {
    static bool Is(lua_State*, int) { return true; }
    static LuaRef Get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return LuaRef();
        return LuaRef(Registry::CoreOf(L), L, i);
    }
    static void Push(lua_State* L, const LuaRef& v) { v.Push(L); }
};

// A script function or nothing; any other value is refused.
template <>
struct Convert<FunctionRef> {
    static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || IsCallable(L, i); }
    static FunctionRef Get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return FunctionRef();
        if (!IsCallable(L, i))
            throw BindingError(std::string("a function or nil expected, got ") + luaL_typename(L, i));
        return LuaRef(Registry::CoreOf(L), L, i);
    }
    static void Push(lua_State* L, const FunctionRef& v) { v.Push(L); }
};

// Host objects by shared pointer (owned, or weakly held for engine objects).
template <class T>
struct Convert<std::shared_ptr<T>, std::enable_if_t<std::is_class_v<T>>> {
    static const ClassInfo* Info() {
        const ClassInfo* info = Registry::Info<std::remove_const_t<T>>();
        if (!info) throw BindingError(std::string("type not published to scripts: ") + typeid(T).name());
        return info;
    }
    static bool Is(lua_State* L, int i) {
        if (lua_isnil(L, i)) return true;
        ObjectHandle* h = ToHandle(L, i);
        void* out = nullptr;
        return h && h->cls->Reaches(Registry::Info<std::remove_const_t<T>>(), h->raw, &out);
    }
    static std::shared_ptr<T> Get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return nullptr;
        ObjectHandle* h = ToHandle(L, i);
        void* out = nullptr;
        if (!h || !h->cls->Reaches(Info(), h->raw, &out))
            throw BindingError("bad argument #" + std::to_string(i) + ": " + Info()->qualifiedName + " expected");
        if (h->inlineValue) {
            // The userdata owns the value and may be collected once the call returns: hand out a copy.
            if constexpr (std::is_copy_constructible_v<T>)
                return std::make_shared<T>(*static_cast<T*>(out));
            else
                throw BindingError(Info()->qualifiedName + " cannot be copied out of a value");
        }
        std::shared_ptr<void> owner = OwnerOf(h);
        if (!owner && h->weakHeld) return nullptr;  // destroyed meanwhile
        return std::shared_ptr<T>(std::move(owner), static_cast<T*>(out));
    }
    static void Push(lua_State* L, const std::shared_ptr<T>& v) {
        if (!v) {
            lua_pushnil(L);
            return;
        }
        using U = std::remove_const_t<T>;
        ReferenceHandle h;
        h.cls = Info();
        h.raw = const_cast<U*>(v.get());
        if constexpr (HeldWeakly<U>::value) {
            h.weak = std::const_pointer_cast<U>(v);
            h.weakHeld = true;
        } else {
            h.strong = std::const_pointer_cast<U>(v);
        }
        const ClassInfo* cls = h.cls;  // read before the move: argument order is unspecified
        PushHandle(L, cls, std::move(h));
    }
};

// Host objects by plain pointer or reference: the object must outlive the call (arguments), or be
// one the scripts cannot outlive (single instances).
template <class T>
struct Convert<T*, std::enable_if_t<std::is_class_v<T>>> {
    static bool Is(lua_State* L, int i) { return Convert<std::shared_ptr<T>>::Is(L, i); }
    static T* Get(lua_State* L, int i) {
        const ClassInfo* info = Registry::Info<std::remove_const_t<T>>();
        ObjectHandle* h = ToHandle(L, i);
        void* out = nullptr;
        if (h && h->cls->Reaches(info, h->raw, &out) && !h->Expired()) return static_cast<T*>(out);
        return static_cast<T*>(RefuseObject(L, i, info, typeid(T)));
    }
    static void Push(lua_State* L, T* v) {
        if (!v) {
            lua_pushnil(L);
            return;
        }
        using U = std::remove_const_t<T>;
        if constexpr (IsSharedFromThis<U>::value) {
            if (auto sp = v->weak_from_this().lock()) {
                Convert<std::shared_ptr<U>>::Push(L, std::static_pointer_cast<U>(sp));
                return;
            }
        }
        ReferenceHandle h;
        h.cls = Convert<std::shared_ptr<U>>::Info();
        h.raw = const_cast<U*>(v);
        const ClassInfo* cls = h.cls;  // read before the move: argument order is unspecified
        PushHandle(L, cls, std::move(h));
    }
};

// Value classes (vectors, colours, rectangles) travel as copies held inside their userdata.
template <class V>
struct ValueConvert {
    static bool Is(lua_State* L, int i) { return ToValue<V>(L, i) != nullptr; }
    static V Get(lua_State* L, int i) {
        V* p = ToValue<V>(L, i);
        if (!p) {
            const ClassInfo* info = Registry::Info<V>();
            throw BindingError("bad argument #" + std::to_string(i) + ": " + (info ? info->qualifiedName : "value") +
                               " expected");
        }
        return *p;
    }
    static void Push(lua_State* L, const V& v) { PushValue(L, v); }
};

// Script functions handed to the host.
template <class R, class... A>
struct Convert<std::function<R(A...)>> {
    static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || lua_isfunction(L, i); }
    static std::function<R(A...)> Get(lua_State* L, int i);
    static void Push(lua_State* L, const std::function<R(A...)>& fn);
};

template <class T>
using Bare = std::remove_cv_t<std::remove_reference_t<T>>;

// Calls a script function held by `ref` with `args`; errors become ScriptError. Main thread only.
template <class R = void, class... A>
R CallFunction(const LuaRef& ref, A&&... args) {
    lua_State* L = ref.state();
    if (!L) throw BindingError("the script environment has been released");
    ref.Push(L);
    (Convert<Bare<A>>::Push(L, std::forward<A>(args)), ...);
    if constexpr (std::is_void_v<R>) {
        ProtectedCall(L, sizeof...(A), 0);
    } else {
        ProtectedCall(L, sizeof...(A), 1);
        struct Pop {
            lua_State* L;
            ~Pop() { lua_pop(L, 1); }
        } pop{L};
        return Convert<Bare<R>>::Get(L, -1);
    }
}

template <class R, class... A>
std::function<R(A...)> Convert<std::function<R(A...)>>::Get(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return nullptr;
    if (!lua_isfunction(L, i)) throw BindingError("bad argument #" + std::to_string(i) + ": function expected");
    LuaRef ref(Registry::CoreOf(L), L, i);
    return [ref](A... args) -> R { return CallFunction<R>(ref, std::forward<A>(args)...); };
}

void PushHostFunction(lua_State* L, std::function<int(lua_State*)> fn);

// --- Invoking C++ callables with arguments taken from the Lua stack.

template <class F>
struct FnTraits : FnTraits<decltype(&F::operator())> {};
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
    using Ret = R;
    using Args = std::tuple<A...>;
};
template <class R, class... A>
struct FnTraits<R(A...)> : FnTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...)> : FnTraits<R (*)(A...)> {};

// --- Names of the types scripts see, for the catalogue. Host classes are written "@<mangled>@" and
// resolved when the catalogue is printed, since a class may be published after a member names it.
template <class T, class = void>
struct TypeName {
    static std::string Get() { return std::string("@") + typeid(T).name() + "@"; }
};
template <>
struct TypeName<void> {
    static std::string Get() { return ""; }
};
template <>
struct TypeName<bool> {
    static std::string Get() { return "bool"; }
};
template <class T>
struct TypeName<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static std::string Get() { return "integer"; }
};
template <class T>
struct TypeName<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::string Get() { return "number"; }
};
template <class T>
struct TypeName<T, std::enable_if_t<std::is_enum_v<T>>> {
    static std::string Get() { return "integer"; }
};
template <>
struct TypeName<std::string> {
    static std::string Get() { return "string"; }
};
template <>
struct TypeName<std::vector<uint8_t>> {
    static std::string Get() { return "bytes"; }
};
template <>
struct TypeName<LuaRef> {
    static std::string Get() { return "any"; }
};
template <>
struct TypeName<FunctionRef> {
    static std::string Get() { return "function"; }
};
template <class T>
struct TypeName<std::optional<T>> {
    static std::string Get() { return TypeName<T>::Get() + "?"; }
};
template <class T>
struct TypeName<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
    static std::string Get() { return "{" + TypeName<T>::Get() + "}"; }
};
template <class K, class T>
struct TypeName<std::map<K, T>> {
    static std::string Get() { return "{" + TypeName<K>::Get() + ": " + TypeName<T>::Get() + "}"; }
};
template <class T>
struct TypeName<std::shared_ptr<T>> {
    static std::string Get() { return TypeName<T>::Get(); }
};
template <class T>
struct TypeName<T*> {
    static std::string Get() { return TypeName<T>::Get(); }
};
template <class R, class... A>
struct TypeName<std::function<R(A...)>> {
    static std::string Get() {
        std::string s = "function(";
        ((s += TypeName<std::remove_cv_t<std::remove_reference_t<A>>>::Get() + ", "), ...);
        if constexpr (sizeof...(A) > 0) s.resize(s.size() - 2);
        s += ")";
        if constexpr (!std::is_void_v<R>) s += " -> " + TypeName<std::remove_cv_t<std::remove_reference_t<R>>>::Get();
        return s;
    }
};

// One callable overload: its arity, a check of the argument types and the call itself; the parameter
// and result type names are for the catalogue.
struct Overload {
    int arity = 0;
    bool (*matches)(lua_State*, int first) = nullptr;
    std::function<int(lua_State*, int first)> invoke;
    // The same call as a plain Lua C function (arguments from index 1), when the callable has no
    // state to keep: a method with one overload is then called with nothing in between.
    lua_CFunction direct = nullptr;
    // The names of the parameter and result types, made when the catalogue is recorded (null: none).
    std::vector<std::string> (*params)() = nullptr;
    std::string (*result)() = nullptr;
};

// Runs host code for the Lua C function being called: a C++ exception becomes a Lua error with its
// message once every C++ object of the call is gone, so lua_error never jumps over a destructor.
template <class F>
int RunHost(lua_State* L, F&& run) {
    {
        try {
            return run();
        } catch (const std::exception& e) {
            lua_pushstring(L, e.what());
        } catch (...) {
            lua_pushstring(L, "unknown host exception");
        }
    }
    return lua_error(L);
}

template <class Tuple, size_t... I>
bool MatchArgs([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) {
    return (Convert<Bare<std::tuple_element_t<I, Tuple>>>::Is(L, first + static_cast<int>(I)) && ...);
}

template <class F, class Tuple, size_t... I>
int CallWithArgs(F& f, [[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) {
    using R = typename FnTraits<std::decay_t<F>>::Ret;
    if constexpr (std::is_void_v<R>) {
        f(Convert<Bare<std::tuple_element_t<I, Tuple>>>::Get(L, first + static_cast<int>(I))...);
        return 0;
    } else {
        Convert<Bare<R>>::Push(
            L, f(Convert<Bare<std::tuple_element_t<I, Tuple>>>::Get(L, first + static_cast<int>(I))...));
        return 1;
    }
}

template <class F>
Overload MakeOverload(F f) {
    using Args = typename FnTraits<std::decay_t<F>>::Args;
    constexpr size_t N = std::tuple_size_v<Args>;
    Overload o;
    o.arity = static_cast<int>(N);
    o.params = [] {
        return []<size_t... I>(std::index_sequence<I...>) {
            return std::vector<std::string>{TypeName<Bare<std::tuple_element_t<I, Args>>>::Get()...};
        }
        (std::make_index_sequence<N>{});
    };
    o.result = &TypeName<Bare<typename FnTraits<std::decay_t<F>>::Ret>>::Get;
    o.matches = [](lua_State* L, int first) { return MatchArgs<Args>(L, first, std::make_index_sequence<N>{}); };
    if constexpr (std::is_empty_v<F> && std::is_default_constructible_v<F>) {
        o.direct = [](lua_State* L) {
            return RunHost(L, [L] {
                F call{};
                return CallWithArgs<F, Args>(call, L, 1, std::make_index_sequence<N>{});
            });
        };
    }
    o.invoke = [f = std::move(f)](lua_State* L, int first) mutable {
        return CallWithArgs<F, Args>(f, L, first, std::make_index_sequence<N>{});
    };
    return o;
}

// A method made from a callable that takes the object by pointer first: a call on nil
// (`obj.Method(nil)`) raises instead of handing the callable a null object. It keeps the callable's
// emptiness, so a captureless one is still called directly.
template <class F, class Args>
struct NonNilSelf;
template <class F, class Self, class... A>
struct NonNilSelf<F, std::tuple<Self*, A...>> : F {
    auto operator()(Self* self, A... a) {
        if (!self) throw BindingError("method called on nil");
        return F::operator()(self, std::forward<A>(a)...);
    }
};
template <class F>
auto RefusingNilSelf(F f) {
    if constexpr (std::is_class_v<F>) {
        using Args = typename FnTraits<F>::Args;
        if constexpr (std::tuple_size_v < Args >> 0 && std::is_pointer_v<std::tuple_element_t<0, Args>>)
            return NonNilSelf<F, Args>{std::move(f)};
        else
            return f;
    } else {
        return f;
    }
}

// Pushes a C function that calls the first matching overload; `first` is the stack index of the first
// argument (for methods too: the object is their first argument).
void PushOverloadSet(lua_State* L, std::vector<Overload> overloads, const std::string& name, int first);

template <class R, class... A>
void Convert<std::function<R(A...)>>::Push(lua_State* L, const std::function<R(A...)>& fn) {
    if (!fn) {
        lua_pushnil(L);
        return;
    }
    PushOverloadSet(L, {MakeOverload(fn)}, "callback", 1);
}

// --- Views of host containers.

// A host list or map as the scripts see it: a userdata whose reads, writes, length (`#`) and `pairs`
// reach the host's container itself, so `table.insert(Host.LuaManager.initBundles, x)` or
// `dict[42] = n` changes what the host holds. The table library works on it (Lua 5.3 honours the
// metamethods); `rawget`, `next` and `setmetatable` do not. Each operation runs on the container as
// it is then; one whose owner is gone raises.
class ContainerView {
public:
    explicit ContainerView(std::string name) : name_(std::move(name)) {}
    virtual ~ContainerView() = default;
    // Key at stack index 2: pushes the value, nil when there is none.
    virtual void Index(lua_State* L) = 0;
    // Key at 2, value at 3 (nil removes).
    virtual void NewIndex(lua_State* L) = 0;
    virtual lua_Integer Length() = 0;
    // Key at 2 (nil: from the start): pushes the next key and its value; false after the last.
    virtual bool Next(lua_State* L) = 0;
    // Pushes a plain table holding the contents.
    virtual void PushCopy(lua_State* L) = 0;
    // "LuaManager.initBundles", for messages.
    const std::string& name() const { return name_; }

protected:
    [[noreturn]] void Fail(const std::string& why) const { throw BindingError(name_ + ": " + why); }

private:
    std::string name_;
};
void PushContainerView(lua_State* L, std::shared_ptr<ContainerView> view);

// How a view reaches its container: null once the container's owner is gone.
template <class C>
using ContainerAccess = std::function<C*()>;

template <class T>
class ListView : public ContainerView {
public:
    ListView(std::string name, ContainerAccess<std::vector<T>> access)
        : ContainerView(std::move(name)), access_(std::move(access)) {}
    void Index(lua_State* L) override {
        auto& v = Get();
        if (!Convert<lua_Integer>::Is(L, 2)) return lua_pushnil(L);
        const lua_Integer k = lua_tointeger(L, 2);
        if (k < 1 || k > static_cast<lua_Integer>(v.size())) return lua_pushnil(L);
        Convert<T>::Push(L, v[static_cast<size_t>(k - 1)]);
    }
    void NewIndex(lua_State* L) override {
        auto& v = Get();
        if (!Convert<lua_Integer>::Is(L, 2)) Fail("a list takes integer keys");
        const lua_Integer k = lua_tointeger(L, 2), n = static_cast<lua_Integer>(v.size());
        if (lua_isnil(L, 3)) {
            // Removing the last element is how table.remove ends; a hole inside a list has no meaning.
            if (k == n)
                v.pop_back();
            else if (k >= 1 && k < n)
                Fail("cannot leave a hole at " + std::to_string(k) + " (use table.remove)");
            return;
        }
        if (k < 1 || k > n + 1) Fail("index " + std::to_string(k) + " out of 1.." + std::to_string(n + 1));
        T value = GetElement(L);
        if (k == n + 1)
            v.push_back(std::move(value));
        else
            v[static_cast<size_t>(k - 1)] = std::move(value);
    }
    lua_Integer Length() override { return static_cast<lua_Integer>(Get().size()); }
    bool Next(lua_State* L) override {
        auto& v = Get();
        const lua_Integer k = lua_isnil(L, 2) ? 1 : lua_tointeger(L, 2) + 1;
        if (k < 1 || k > static_cast<lua_Integer>(v.size())) return false;
        lua_pushinteger(L, k);
        Convert<T>::Push(L, v[static_cast<size_t>(k - 1)]);
        return true;
    }
    void PushCopy(lua_State* L) override { Convert<std::vector<T>>::Push(L, Get()); }

private:
    std::vector<T>& Get() {
        std::vector<T>* v = access_();
        if (!v) Fail("its object has been destroyed");
        return *v;
    }
    T GetElement(lua_State* L) {
        if (!Convert<T>::Is(L, 3)) Fail(std::string("cannot hold a ") + luaL_typename(L, 3));
        return Convert<T>::Get(L, 3);
    }
    ContainerAccess<std::vector<T>> access_;
};

template <class K, class T>
class MapView : public ContainerView {
public:
    MapView(std::string name, ContainerAccess<std::map<K, T>> access)
        : ContainerView(std::move(name)), access_(std::move(access)) {}
    void Index(lua_State* L) override {
        auto& m = Get();
        if (!Convert<K>::Is(L, 2)) return lua_pushnil(L);
        auto it = m.find(Convert<K>::Get(L, 2));
        if (it == m.end()) return lua_pushnil(L);
        Convert<T>::Push(L, it->second);
    }
    void NewIndex(lua_State* L) override {
        auto& m = Get();
        if (!Convert<K>::Is(L, 2))
            Fail(std::string("keys are ") + (std::is_integral_v<K> ? "integers" : "strings") + ", not " +
                 luaL_typename(L, 2));
        K key = Convert<K>::Get(L, 2);
        if (lua_isnil(L, 3)) {
            m.erase(key);
            return;
        }
        if (!Convert<T>::Is(L, 3)) Fail(std::string("cannot hold a ") + luaL_typename(L, 3));
        m.insert_or_assign(std::move(key), Convert<T>::Get(L, 3));
    }
    // The border of a Lua table: 1..n present (string keys have none).
    lua_Integer Length() override {
        auto& m = Get();
        lua_Integer n = 0;
        if constexpr (std::is_integral_v<K>)
            while (n < static_cast<lua_Integer>(m.size()) && m.count(static_cast<K>(n + 1))) ++n;
        return n;
    }
    bool Next(lua_State* L) override {
        auto& m = Get();
        // After the key given, in key order: removing the current key while iterating is safe.
        auto it = lua_isnil(L, 2) ? m.begin() : m.upper_bound(Convert<K>::Get(L, 2));
        if (it == m.end()) return false;
        Convert<K>::Push(L, it->first);
        Convert<T>::Push(L, it->second);
        return true;
    }
    void PushCopy(lua_State* L) override { Convert<std::map<K, T>>::Push(L, Get()); }

private:
    std::map<K, T>& Get() {
        std::map<K, T>* m = access_();
        if (!m) Fail("its object has been destroyed");
        return *m;
    }
    ContainerAccess<std::map<K, T>> access_;
};

template <class C>
struct ViewOf;
template <class T>
struct ViewOf<std::vector<T>> {
    using type = ListView<T>;
};
template <class K, class T>
struct ViewOf<std::map<K, T>> {
    using type = MapView<K, T>;
};

// Whether values of V are script callbacks: a member of such a type refuses anything but a function
// or nil, naming itself.
template <class V>
struct IsCallbackType : std::false_type {};
template <>
struct IsCallbackType<FunctionRef> : std::true_type {};
template <class R, class... A>
struct IsCallbackType<std::function<R(A...)>> : std::true_type {};
void CheckCallbackValue(lua_State* L, int index, const std::string& member);

// --- Class builder.

// __call of a class table that runs its constructor overloads (upvalue 1); the class table is at 1.
int CallConstructors(lua_State* L);

// __call of a value class whose common constructor takes only numbers (Vector3(x, y, z)): that case
// is built straight into a new userdata, without the overload search or a host function call; any
// other arguments go to the constructor overloads (upvalue 1). `Make` is a captureless callable.
template <class V, class Make, class Args, size_t... I>
int CallNumberConstructor(lua_State* L) {
    constexpr int n = static_cast<int>(sizeof...(I));
    if (lua_gettop(L) != n + 1 || !((lua_type(L, 2 + static_cast<int>(I)) == LUA_TNUMBER) && ...))
        return CallConstructors(L);
    const ClassInfo* info = Registry::Info<V>();
    ObjectHandle* h = info ? NewInlineHandle(L, info, sizeof(InlineValue<V>)) : nullptr;
    if (!h) return luaL_error(L, "type not published to scripts: %s", typeid(V).name());
    auto* iv = reinterpret_cast<InlineValue<V>*>(h);
    // Nothing here can throw (numbers in, a trivially copied value out), so no C++ frame needs unwinding.
    new (&iv->value) V(Make{}(static_cast<std::tuple_element_t<I, Args>>(lua_tonumber(L, 2 + static_cast<int>(I)))...));
    h->raw = &iv->value;
    return 1;
}

// A read or a write of an instance member, run in place on the Lua stack: `self` is the object at
// index 1, already checked (of the member's class, not destroyed); a write's value is at 3.
using MemberFn = std::function<int(lua_State* L, void* self)>;
using HostFn = std::function<int(lua_State*)>;

class ClassBuilderBase {
protected:
    ClassBuilderBase(State& state, ClassInfo* info);
    void AddMethod(const std::string& name, Overload o);
    void AddStatic(const std::string& name, Overload o);
    void AddConstructor(Overload o);
    // `type` names the member's type for the catalogue.
    void AddGetter(const std::string& name, MemberFn get, std::string (*type)());
    void AddSetter(const std::string& name, MemberFn set);
    void AddStaticGetter(const std::string& name, HostFn get, std::string (*type)());
    void AddStaticSetter(const std::string& name, HostFn set);
    void CheckFree(const std::string& name, bool forMethod) const;
    void Publish();
    void Record();
    std::map<std::string, std::string (*)()> memberTypes_;  // getter name -> its type's name, for the catalogue
    lua_CFunction numberConstructor_ = nullptr;             // see NumberFactory

    State& state_;
    ClassInfo* info_;
    std::vector<std::pair<std::string, std::vector<Overload>>> methods_, statics_;
    std::vector<Overload> constructors_;
    std::vector<std::pair<std::string, MemberFn>> getters_, setters_;
    std::vector<std::pair<std::string, HostFn>> staticGetters_, staticSetters_, rawStatics_;

public:
    // Publishing happens when the builder statement ends.
    ~ClassBuilderBase();
};

template <class T>
class ClassBuilder : public ClassBuilderBase {
public:
    ClassBuilder(State& state, const std::string& qualifiedName)
        : ClassBuilderBase(state, Registry::Declare(typeid(T), qualifiedName)) {}

    template <class B>
    ClassBuilder& Base() {
        const ClassInfo* base = Registry::Info<B>();
        if (!base) throw std::logic_error("base class must be bound first");
        for (auto& b : info_->bases)
            if (b.info == base) return *this;
        info_->bases.push_back({base, [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); }});
        return *this;
    }

    // Scripts hold instances as values: see ClassInfo::value.
    ClassBuilder& Value() {
        info_->value = true;
        return *this;
    }

    template <class... A>
    ClassBuilder& Constructor() {
        AddConstructor(MakeOverload([](A... a) { return std::make_shared<T>(std::forward<A>(a)...); }));
        return *this;
    }
    template <class F>
    ClassBuilder& Factory(F f) {
        AddConstructor(MakeOverload(std::move(f)));
        return *this;
    }
    // A value class's constructor from floating-point numbers only, returning the value
    // (`[](float x, float y, float z) { return vec3(x, y, z); }`): listed like any factory, and a
    // call with exactly that many numbers skips the overload search (see CallNumberConstructor).
    template <class F>
    ClassBuilder& NumberFactory(F f) {
        using Args = typename FnTraits<std::decay_t<F>>::Args;
        static_assert(std::is_default_constructible_v<F>, "the factory must be a captureless lambda");
        static_assert(std::is_same_v<Bare<typename FnTraits<std::decay_t<F>>::Ret>, T>, "it returns the value");
        [&]<size_t... I>(std::index_sequence<I...>) {
            static_assert((std::is_floating_point_v<std::tuple_element_t<I, Args>> && ...), "numbers only");
            numberConstructor_ = &CallNumberConstructor<T, F, Args, I...>;
        }
        (std::make_index_sequence<std::tuple_size_v<Args>>{});
        if (!info_->value) throw std::logic_error("NumberFactory is for value classes: call Value() first");
        AddConstructor(MakeOverload(std::move(f)));
        return *this;
    }

    // Instance method from a member function, or from a callable taking T& first.
    template <class R, class C, class... A>
    ClassBuilder& Method(const std::string& name, R (C::*pm)(A...)) {
        AddMethod(name, MakeOverload([pm](T* self, A... a) -> R { return (Self(self)->*pm)(std::forward<A>(a)...); }));
        return *this;
    }
    template <class R, class C, class... A>
    ClassBuilder& Method(const std::string& name, R (C::*pm)(A...) const) {
        AddMethod(name, MakeOverload([pm](T* self, A... a) -> R { return (Self(self)->*pm)(std::forward<A>(a)...); }));
        return *this;
    }
    template <class F>
    ClassBuilder& Method(const std::string& name, F f) {
        AddMethod(name, MakeOverload(RefusingNilSelf(std::move(f))));
        return *this;
    }

    template <class F>
    ClassBuilder& Static(const std::string& name, F f) {
        AddStatic(name, MakeOverload(std::move(f)));
        return *this;
    }
    // An instance method that works on the Lua stack itself: the object is at index 1 and its
    // arguments follow; `arity` counts the object too. Returns the number of results pushed.
    ClassBuilder& MethodRaw(const std::string& name, int arity, std::function<int(lua_State*)> fn) {
        Overload o;
        o.arity = arity;
        o.matches = [](lua_State*, int) { return true; };
        o.invoke = [fn = std::move(fn)](lua_State* L, int) { return fn(L); };
        AddMethod(name, std::move(o));
        return *this;
    }
    // A static that works on the Lua stack itself (arguments of any type, several results).
    ClassBuilder& StaticRaw(const std::string& name, std::function<int(lua_State*)> fn) {
        rawStatics_.emplace_back(name, std::move(fn));
        return *this;
    }

    // Read/write member.
    template <class M>
    ClassBuilder& Property(const std::string& name, M T::*pm) {
        AddGetter(
            name,
            [pm](lua_State* L, void* self) {
                Convert<Bare<M>>::Push(L, static_cast<T*>(self)->*pm);
                return 1;
            },
            &TypeName<Bare<M>>::Get);
        AddSetter(name,
                  Setter<Bare<M>>(name, [pm](void* self, Bare<M> v) { static_cast<T*>(self)->*pm = std::move(v); }));
        return *this;
    }
    // A list or map member (std::vector, std::map) that scripts read as a view of the object's own
    // container (ContainerView), so edits in place reach it; assigning a table replaces it.
    template <class C>
    ClassBuilder& ContainerProperty(const std::string& name, C T::*pm) {
        using View = typename ViewOf<C>::type;
        AddGetter(
            name,
            [pm, member = info_->qualifiedName + "." + name](lua_State* L, void* object) {
                T* self = static_cast<T*>(object);
                // Not a value held inline: a class with a container member is no value class.
                const auto* h = static_cast<const ReferenceHandle*>(ToHandle(L, 1));
                ContainerAccess<C> access;
                // The view keeps the object as the script's handle does: weakly for engine objects.
                if (h->weakHeld)
                    access = [weak = h->weak, self, pm]() -> C* { return weak.expired() ? nullptr : &(self->*pm); };
                else
                    access = [owner = h->strong, self, pm]() -> C* { return &(self->*pm); };
                PushContainerView(L, std::make_shared<View>(member, std::move(access)));
                return 1;
            },
            [] { return "view " + TypeName<C>::Get(); });
        AddSetter(name, [pm](lua_State* L, void* self) {
            static_cast<T*>(self)->*pm = Convert<C>::Get(L, 3);
            return 0;
        });
        return *this;
    }
    // Read-only member through a getter taking T*.
    template <class F>
    ClassBuilder& Getter(const std::string& name, F get) {
        using R = Bare<decltype(get(std::declval<T*>()))>;
        AddGetter(
            name,
            [get](lua_State* L, void* self) {
                Convert<R>::Push(L, get(static_cast<T*>(self)));
                return 1;
            },
            &TypeName<R>::Get);
        return *this;
    }
    template <class G, class S>
    ClassBuilder& Accessor(const std::string& name, G get, S set) {
        Getter(name, get);
        using V = Bare<std::tuple_element_t<1, typename FnTraits<std::decay_t<S>>::Args>>;
        AddSetter(name, Setter<V>(name, [set](void* self, V v) { set(static_cast<T*>(self), std::move(v)); }));
        return *this;
    }
    // Static members through getter and optional setter.
    template <class G>
    ClassBuilder& StaticGetter(const std::string& name, G get) {
        AddStaticGetter(
            name,
            [get](lua_State* L) {
                Convert<Bare<decltype(get())>>::Push(L, get());
                return 1;
            },
            &TypeName<Bare<decltype(get())>>::Get);
        return *this;
    }
    template <class G, class S>
    ClassBuilder& StaticAccessor(const std::string& name, G get, S set) {
        StaticGetter(name, get);
        using V = Bare<std::tuple_element_t<0, typename FnTraits<std::decay_t<S>>::Args>>;
        AddStaticSetter(name, StaticSetter<V>(name, [set](V v) { set(std::move(v)); }));
        return *this;
    }
    // A static list or map that scripts read as a view of the host's own container (ContainerView);
    // assigning a table replaces it.
    template <class C>
    ClassBuilder& StaticContainer(const std::string& name, C* variable) {
        using View = typename ViewOf<C>::type;
        AddStaticGetter(
            name,
            [variable, member = info_->qualifiedName + "." + name](lua_State* L) {
                PushContainerView(L, std::make_shared<View>(member, [variable] { return variable; }));
                return 1;
            },
            [] { return "view " + TypeName<C>::Get(); });
        AddStaticSetter(name, [variable](lua_State* L) {
            *variable = Convert<C>::Get(L, 3);
            return 0;
        });
        return *this;
    }
    template <class V>
    ClassBuilder& StaticProperty(const std::string& name, V* variable) {
        return StaticAccessor(
            name, [variable] { return *variable; }, [variable](Bare<V> v) { *variable = std::move(v); });
    }

private:
    static T* Self(T* p) {
        if (!p) throw BindingError("method called on nil");
        return p;
    }
    // The write of a member of type V: the value at 3 converted and handed to `assign` with the
    // object. A callback member checks the value first, so a wrong one fails at the assignment naming
    // the member; other members pay nothing for it.
    template <class V, class Assign>
    MemberFn Setter(const std::string& name, Assign assign) {
        if constexpr (IsCallbackType<V>::value) {
            return [assign, member = info_->qualifiedName + "." + name](lua_State* L, void* self) {
                CheckCallbackValue(L, 3, member);
                assign(self, Convert<V>::Get(L, 3));
                return 0;
            };
        } else {
            return [assign](lua_State* L, void* self) {
                assign(self, Convert<V>::Get(L, 3));
                return 0;
            };
        }
    }
    // The same for a static member.
    template <class V, class Assign>
    HostFn StaticSetter(const std::string& name, Assign assign) {
        if constexpr (IsCallbackType<V>::value) {
            return [assign, member = info_->qualifiedName + "." + name](lua_State* L) {
                CheckCallbackValue(L, 3, member);
                assign(Convert<V>::Get(L, 3));
                return 0;
            };
        } else {
            return [assign](lua_State* L) {
                assign(Convert<V>::Get(L, 3));
                return 0;
            };
        }
    }
};

template <class T>
ClassBuilder<T> Bind(State& state, const std::string& qualifiedName) {
    return ClassBuilder<T>(state, qualifiedName);
}

// Publishes an enumeration as a table of name -> integer value.
void PublishEnum(State& state, const std::string& qualifiedName,
                 const std::vector<std::pair<std::string, lua_Integer>>& values);
template <class E>
void BindEnum(State& state, const std::string& qualifiedName, const std::vector<std::pair<std::string, E>>& values) {
    std::vector<std::pair<std::string, lua_Integer>> ints;
    for (auto& [n, v] : values) ints.emplace_back(n, static_cast<lua_Integer>(v));
    PublishEnum(state, qualifiedName, ints);
}

}  // namespace platform::lua
