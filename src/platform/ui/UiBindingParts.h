// What the binding files of the UI toolkit share (one file per class, next to it): how UI objects
// travel to scripts, script functions as event listeners, and each class's publishing function, which
// BindUiTypes (UiBinding.cpp) calls bases first.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/lua/Binding.h"
#include "platform/ui/Events.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIObject.h"

namespace platform::ui {

// What a listener sees of an event. The live event is only reachable during the call.
struct ScriptEvent {
    EventContext* live = nullptr;
    EventContext copy;
};

}  // namespace platform::ui

namespace platform::lua {

// UI objects travel as their own kind (a button as a button), held by the script.
template <>
struct Convert<std::shared_ptr<platform::ui::UIObject>> {
    using UIObject = platform::ui::UIObject;
    static const ClassInfo* Info() {
        const ClassInfo* info = Registry::Info<UIObject>();
        if (!info) throw BindingError("the UI types are not published to scripts");
        return info;
    }
    static bool Is(lua_State* L, int i) {
        if (lua_isnil(L, i)) return true;
        ObjectHandle* h = ToHandle(L, i);
        void* out = nullptr;
        return h && h->cls->Reaches(Registry::Info<UIObject>(), h->raw, &out);
    }
    static std::shared_ptr<UIObject> Get(lua_State* L, int i) {
        UIObject* o = Convert<UIObject*>::Get(L, i);
        return o ? o->shared_from_this() : nullptr;
    }
    static void Push(lua_State* L, const std::shared_ptr<UIObject>& sp);
};

}  // namespace platform::lua

namespace platform::ui {

namespace lua = platform::lua;
using ObjPtr = std::shared_ptr<UIObject>;
using Listener = std::function<void(std::shared_ptr<ScriptEvent>)>;

inline ObjPtr Shared(UIObject* o) { return o ? o->shared_from_this() : nullptr; }

// An event type by the name scripts use ("onClick"...); unknown names are a script error.
EventType EventByName(const std::string& name);
// A script listener as the toolkit's callback.
EventCallback Adapt(Listener fn);

void BindEventContext(lua::State& state);
void BindUIObject(lua::State& state);
void BindUIGraph(lua::State& state);
void BindUIImage(lua::State& state);
void BindUIGroup(lua::State& state);
void BindUIText(lua::State& state);
void BindUIInput(lua::State& state);
void BindUILoader(lua::State& state);
void BindUIModelHolder(lua::State& state);
void BindUISceneDisplay(lua::State& state);
void BindController(lua::State& state);
void BindTransition(lua::State& state);
void BindScrollPane(lua::State& state);
void BindUIComponent(lua::State& state);
void BindUILabel(lua::State& state);
void BindUIButton(lua::State& state);
void BindUIComboBox(lua::State& state);
void BindUIList(lua::State& state);
void BindUIWindow(lua::State& state);
void BindUIRoot(lua::State& state);
void BindUIPackage(lua::State& state);
void BindUIObjectFactory(lua::State& state);

}  // namespace platform::ui
