// LuaManager and the entry component as the scripts see them.
#include <vector>

#include "host/LuaManager.h"
#include "host/Main.h"
#include "host/ScriptSurface.h"
#include "platform/lua/Binding.h"

namespace lua = platform::lua;

namespace {
// The members bound for LuaManager are all static, so this empty type only gives Bind a type to
// register them under.
struct LuaManagerTag {};
}  // namespace

void BindLuaManager(lua::State& state) {
    // Scripts may keep the Env object past Release; its methods then refuse instead of touching a
    // closed state.
    auto current = [](lua::State* s) -> lua::State& {
        if (!s || s != LuaManager::Env.get()) throw lua::BindingError("the Lua environment has been released");
        return *s;
    };
    lua::Bind<platform::lua::State>(state, "LuaEnv")
        .Method("FullGc", [current](lua::State* s) { current(s).FullGc(); })
        .Method("Tick", [current](lua::State* s) { current(s).Tick(); });
    lua::Bind<platform::AssetBundle>(state, "AssetBundle").Getter("name", [](platform::AssetBundle* b) {
        return b->name();
    });
    lua::Bind<Larkmoor::Main>(state, "Larkmoor.Main")
        .StaticGetter("Instance", [] { return Larkmoor::Main::Instance; })
        .Getter("gameObject",
                [](Larkmoor::Main* m) { return m->gameObject() ? m->gameObject()->shared_from_this() : nullptr; });

    lua::Bind<LuaManagerTag>(state, "LuaManager")
        .Static("InitLuaBundles", &LuaManager::InitLuaBundles)
        .Static("UpdateLuaBundles", &LuaManager::UpdateLuaBundles)
        .Static("Initialize", &LuaManager::Initialize)
        .Static("Release", &LuaManager::Release)
        .Static("Update", &LuaManager::Update)
        .Static("OnPause", &LuaManager::OnPause)
        .Static("SaveData", &LuaManager::SaveData)
        .Static("Quit", &LuaManager::Quit)
        .StaticGetter("Env", [] { return LuaManager::Env.get(); })
        .StaticGetter("scriptEnv", [] { return LuaManager::scriptEnv; })
        .StaticAccessor(
            "luaClick", [] { return lua::FunctionRef(LuaManager::luaClick); },
            [](lua::FunctionRef fn) { LuaManager::luaClick = std::move(fn); })
        .StaticAccessor(
            "Container", [] { return LuaManager::Container.lock(); },
            [](platform::GameObjectPtr obj) { LuaManager::Container = obj; })
        .StaticContainer("initBundles", &LuaManager::initBundles)
        .StaticContainer("zipMap", &LuaManager::zipMap);
}

void LuaManager::PublishGlobals(lua::State& state) {
    lua_State* L = state.L();
    lua_pushboolean(L, 1);
    lua_setglobal(L, "ANDROID_BUILD");
    lua::Convert<Larkmoor::Main*>::Push(L, Larkmoor::Main::Instance);
    lua_setglobal(L, "HostEntry");
}
