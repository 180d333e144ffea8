// Utils.CleanMemory: the asset manager's unreferenced templates go first, then the Lua collector runs;
// a template a script variable holds stays, and without an environment the call fails after the assets.
#include "host/CleanMemory.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "HostFixture.h"
#include "assets/AssetFixture.h"
#include "assets/AssetManager.h"
#include "assets/PathUtils.h"
#include "platform/lua/Binding.h"
#include "platform/lua/EngineTypes.h"
#include "platform/lua/LuaState.h"

using platform::GameObject;

namespace {

class CleanMemoryTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        WriteTree();
        holder = GameObject::Create("AssetManager");
        manager = holder->AddComponent<AssetManager>();
        Advance(0.5);  // Start: the manager registers itself
        CommonConfigs::loadAssetMode = AssetLoadMode::Editor;
        CommonConfigs::gameResPath = (tmp / "res").string();
        manager->initMode(AssetLoadMode::Editor, 10, 9);
        lua.emplace();
        platform::lua::BindEngineTypes(*lua);
    }
    void TearDown() override {
        lua.reset();
        manager.reset();
        holder.reset();
        AssetFixture::TearDown();
    }
    std::weak_ptr<GameObject> LoadBoard() {
        return manager->LoadAssetGameObject(PathUtils::GetPrefabPath("Board", PathType::MapBg));
    }
    double LuaKilobytes() { return std::stod(testsupport::EvalLua(*lua, "collectgarbage('count')")); }

    platform::GameObjectPtr holder;
    std::shared_ptr<AssetManager> manager;
    std::optional<platform::lua::State> lua;
};

TEST_F(CleanMemoryTest, KeepsTheTemplatesAScriptHoldsAndCollectsTheRest) {
    std::weak_ptr<GameObject> loose = LoadBoard();
    Larkmoor::CleanMemory(lua->L());
    EXPECT_TRUE(loose.expired()) << "a template nothing references stayed";

    std::weak_ptr<GameObject> held = LoadBoard();
    platform::lua::Convert<platform::GameObjectPtr>::Push(lua->L(), held.lock());
    lua_setglobal(lua->L(), "template");
    // Garbage for the collector: a large table nothing refers to.
    lua->DoString("local t = {} for i = 1, 20000 do t[i] = {i} end t = nil", "garbage");
    const double before = LuaKilobytes();
    Larkmoor::CleanMemory(lua->L());
    EXPECT_FALSE(held.expired()) << "a template the scripts hold was unloaded";
    EXPECT_LT(LuaKilobytes(), before / 2);

    // A dropped handle is collected ahead of the asset clean-up, so its template goes in the same call.
    lua->DoString("template = nil", "drop");
    Larkmoor::CleanMemory(lua->L());
    EXPECT_TRUE(held.expired());
}

TEST_F(CleanMemoryTest, WithoutAnEnvironmentItFailsOnceTheAssetsAreDone) {
    std::weak_ptr<GameObject> board = LoadBoard();
    EXPECT_THROW(Larkmoor::CleanMemory(nullptr), std::runtime_error);
    EXPECT_TRUE(board.expired());
}

TEST_F(CleanMemoryTest, WithoutAnAssetManagerItOnlyCollects) {
    std::weak_ptr<GameObject> board = LoadBoard();
    GameObject::DestroyImmediate(holder);
    Larkmoor::CleanMemory(lua->L());
    EXPECT_FALSE(board.expired()) << "a destroyed manager still unloaded";
    EXPECT_THROW(Larkmoor::CleanMemory(nullptr), std::runtime_error);
}

// The scripts reach the host's clean-up under the binding's name, on LuaManager's environment.
class CleanMemoryFromScriptsTest : public HostFixture {};

TEST_F(CleanMemoryFromScriptsTest, UtilsCleanMemoryCollectsTheEnvironment) {
    Pack({{"main", kRecordingMain}});
    Boot();
    ASSERT_TRUE(Larkmoor::Main::bootError_.empty()) << Larkmoor::Main::bootError_;
    LuaManager::Env->DoString("local t = {} for i = 1, 20000 do t[i] = {i} end t = nil", "garbage");
    const double before = std::stod(Eval("collectgarbage('count')"));
    LuaManager::Env->DoString("Host.Utils.CleanMemory()", "clean");
    EXPECT_LT(std::stod(Eval("collectgarbage('count')")), before / 2);
    // Once the environment is released there is nothing to collect.
    LuaManager::Release();
    EXPECT_THROW(Larkmoor::CleanMemory(), std::runtime_error);
}

}  // namespace
