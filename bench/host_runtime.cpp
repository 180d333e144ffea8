// The script host's hot paths: require from script bundles against stock require from loose files,
// the frame hook against a bare protected call, and a whole engine frame with the host booted.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "config/CommonConfigs.h"
#include "host/GameApp.h"
#include "host/LuaManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/lua/LuaState.h"
#include "tools/Packer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kModules = 500;

// A folder of sources, packed once: main plus kModules small modules under mods/.
struct Fixture {
    fs::path root = fs::temp_directory_path() / ("larkmoor-bench-" + std::to_string(::getpid()));
    Fixture() {
        fs::create_directories(root / "src/mods");
        for (int i = 0; i < kModules; ++i) {
            std::ofstream(root / "src/mods" / ("m" + std::to_string(i) + ".lua"))
                << "local M = {}\nfunction M.value() return " << i << " end\nreturn M\n";
        }
        std::ofstream(root / "src/main.lua") << "function GetContainer() end\nfunction Main() end\n"
                                                "function MainUpdate() end\n";
        Packer::PackScripts((root / "src").string(), (root / "packaged/Script").string(), true);
        platform::Application::streamingAssetsPath = (root / "packaged").string();
        platform::Application::persistentDataPath = (root / "data").string();
        CommonConfigs::Initialize();
    }
    ~Fixture() { fs::remove_all(root); }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

// Boots the game scene on the shared fixture; the engine lives as long as the returned pointer.
std::unique_ptr<platform::Engine> BootHost(benchmark::State& st) {
    Shared();
    LuaManager::Teardown();
    auto engine = std::make_unique<platform::Engine>();
    Larkmoor::BuildGameScene(*engine);
    engine->Step(1.0 / 60);
    if (!LuaManager::isInitialzed) st.SkipWithError("boot failed");
    return engine;
}

const char* kRequireAll = "local n = 0 for i = 0, 499 do n = n + require('mods/m' .. i).value() end return n";

void BM_RequireFromBundles(benchmark::State& st) {
    Shared();
    for (auto _ : st) {
        st.PauseTiming();
        LuaManager::Teardown();
        LuaManager::Env = std::make_unique<platform::lua::State>();
        LuaManager::UpdateLuaBundles();
        LuaManager::Env->AddLoader([](std::string& path, std::string& bytes, std::string& chunkName) {
            auto found = LuaManager::CustomLoader(path, &chunkName);
            if (found) bytes = std::move(*found);
            return found.has_value();
        });
        st.ResumeTiming();
        LuaManager::Env->DoString(kRequireAll, "bench");
    }
    LuaManager::Teardown();
    st.SetItemsProcessed(st.iterations() * kModules);
}
BENCHMARK(BM_RequireFromBundles)->Unit(benchmark::kMillisecond);

void BM_RequireStockLooseFiles(benchmark::State& st) {
    Fixture& f = Shared();
    std::string path = "package.path = '" + (f.root / "src").string() + "/?.lua'";
    for (auto _ : st) {
        st.PauseTiming();
        auto env = std::make_unique<platform::lua::State>();
        env->DoString(path, "bench");
        st.ResumeTiming();
        env->DoString(kRequireAll, "bench");
    }
    st.SetItemsProcessed(st.iterations() * kModules);
}
BENCHMARK(BM_RequireStockLooseFiles)->Unit(benchmark::kMillisecond);

// The host's per-frame script work with an empty MainUpdate, against a bare pcall of that function.
void BM_LuaManagerUpdate(benchmark::State& st) {
    auto engine = BootHost(st);
    for (auto _ : st) LuaManager::Update();
    LuaManager::Teardown();
}
BENCHMARK(BM_LuaManagerUpdate);

void BM_BarePcallOfMainUpdate(benchmark::State& st) {
    auto engine = BootHost(st);
    lua_State* L = LuaManager::Env->L();
    int ref = LuaManager::luaUpdate.id();
    for (auto _ : st) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) lua_pop(L, 1);
    }
    LuaManager::Teardown();
}
BENCHMARK(BM_BarePcallOfMainUpdate);

// A whole engine frame (input, dispatcher, component updates, tasks) with the host booted.
void BM_EngineStep(benchmark::State& st) {
    auto engine = BootHost(st);
    for (auto _ : st) engine->Step(1.0 / 60);
    LuaManager::Teardown();
}
BENCHMARK(BM_EngineStep);

}  // namespace
