// A packaged asset folder and a writable data folder made from Lua sources, and an engine with the
// game scene booted on them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "config/CommonConfigs.h"
#include "host/GameApp.h"
#include "host/LuaManager.h"
#include "host/Main.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "tools/Packer.h"

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Application::streamingAssetsPath = (tmp / "packaged").string();
        platform::Application::persistentDataPath = (tmp / "data").string();
        platform::Application::dataPath = (tmp / "app").string();
        CommonConfigs::isUseLocal = true;
        CommonConfigs::isABEncrypt = true;
        CommonConfigs::Initialize();
        LuaManager::Teardown();
        savedInitBundles = LuaManager::initBundles;
        Larkmoor::Main::bootError_.clear();
        platform::EngineLog::SetSink(
            [this](platform::LogLevel, std::string_view line) { log += std::string(line) + "\n"; });
        platform::EngineLog::SetEcho(false);
    }
    void TearDown() override {
        LuaManager::Teardown();
        LuaManager::initBundles = savedInitBundles;
        CommonConfigs::isUseLocal = true;
        CommonConfigs::isABEncrypt = true;
        engine.reset();
        platform::EngineLog::SetSink(nullptr);
        platform::EngineLog::SetEcho(true);
    }

    // Packs `modules` (module path -> source) into `folder`/Script.
    void Pack(const std::map<std::string, std::string>& modules, const std::string& folder = "packaged") {
        testsupport::TempDir src;
        for (auto& [path, code] : modules) testsupport::WriteFile(src / (path + ".lua"), code);
        Packer::PackScripts(src.str(), (tmp / folder / "Script").string(), CommonConfigs::isABEncrypt);
    }

    // Builds the game scene and runs its first frame (the boot).
    void Boot() {
        platform::EngineOptions options;
        options.realClock = [this] { return realNow; };
        engine = std::make_unique<platform::Engine>(options);
        Larkmoor::BuildGameScene(*engine);
        Advance(1.0 / 60);
    }

    // One frame of `dt` seconds on both clocks (the engine's real clock here is `realNow`).
    void Advance(double dt) {
        realNow += dt;
        engine->Step(dt);
    }

    // Evaluates a Lua expression in the booted environment, as text.
    std::string Eval(const std::string& expr) { return testsupport::EvalLua(*LuaManager::Env, expr); }

    testsupport::TempDir tmp;
    double realNow = 0;
    std::unique_ptr<platform::Engine> engine;
    std::string log;
    std::vector<std::string> savedInitBundles;
};

// A main module that records every hook call in the global `events`.
inline const char* kRecordingMain = R"(
events = {}
local function note(e) events[#events + 1] = e end
function MainUpdate() note("update") end
function MainPause(p) note("pause:" .. tostring(p)) end
function MainSaveData() note("save") end
function MainQuit() note("quit") end
function MainClick() note("click") end
local container
function GetContainer() return container end
function Main() container = Host.GameObject("Container"); note("main") end
)";
