// Scripts' form of an engine object of any kind (EngineObject): the host object it is, with the type
// it was published under.
#pragma once

#include "platform/engine/EngineObject.h"
#include "platform/engine/GameObject.h"
#include "platform/lua/Binding.h"

namespace platform::lua {
// Any host object, with the type it was published under; scene objects stay weakly held.
template <>
struct Convert<EngineObject> {
    static bool Is(lua_State* L, int i) { return lua_isnil(L, i) || ToHandle(L, i) != nullptr; }
    static EngineObject Get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return {};
        ObjectHandle* h = ToHandle(L, i);
        if (!h) throw BindingError("bad argument #" + std::to_string(i) + ": engine object expected");
        std::shared_ptr<void> owner = OwnerOf(h);
        if (!owner) return {};
        return EngineObject(std::shared_ptr<void>(owner, h->raw), h->cls->type);
    }
    static void Push(lua_State* L, const EngineObject& o) {
        const ClassInfo* info = o ? Registry::InfoByType(o.type()) : nullptr;
        if (!info) {
            lua_pushnil(L);
            return;
        }
        ReferenceHandle h;
        h.cls = info;
        h.raw = o.ptr().get();
        if (o.type() == typeid(GameObject)) {
            h.weak = o.ptr();
            h.weakHeld = true;
        } else {
            h.strong = o.ptr();
        }
        PushHandle(L, info, std::move(h));
    }
};
}  // namespace platform::lua
