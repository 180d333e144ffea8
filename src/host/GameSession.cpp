// The game session: the scene and its environment on the engine, the error screen, the restart.
#include "host/GameSession.h"

#include "assets/AssetBundleLoader.h"
#include "host/GameApp.h"
#include "host/LuaManager.h"
#include "host/Main.h"
#include "host/ScriptErrors.h"
#include "host/Wiring.h"
#include "platform/engine/EngineLog.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "util/PoolManager.h"

namespace Larkmoor {

GameSession::GameSession(platform::Engine& engine, std::function<void()> installServices)
    : engine_(engine), installServices_(std::move(installServices)), errorScreen_(engine) {
    Main::bootError_.clear();
    ScriptErrors::Reset();
    WireScriptErrors();
    ScriptErrors::SetListener(
        [this](const ScriptErrorReport& report) { errorScreen_.Show(report, ScriptErrors::count()); });
    if (installServices_) installServices_();
    BuildGameScene(engine_);
}

GameSession::~GameSession() {
    ScriptErrors::SetListener(nullptr);
    platform::EngineLog::SetUncaughtObserver(nullptr);
    errorScreen_.Clear();
    // The environment closes while the engine and the published classes still exist, so finalizers of
    // script-held host objects run against live statics.
    LuaManager::Shutdown();
}

bool GameSession::bootFailed() const { return !Main::bootError_.empty(); }

void GameSession::Restart(const std::function<void()>& between) {
    TearDown();
    if (between) between();
    ++restarts_;
    Main::bootError_.clear();
    if (installServices_) installServices_();
    BuildGameScene(engine_);
}

void GameSession::ShowFailedPack(const std::string& why) {
    ScriptErrorReport report;
    report.message = "the sources cannot be packed: " + why;
    report.boot = true;
    errorScreen_.Show(report, ScriptErrors::count());
}

void GameSession::TearDown() {
    // What the next frame would have run still runs, on the environment it was queued for.
    engine_.dispatcher().Drain();
    // The scripts' quit path, as at the end of a run; an error in it is the scripts' like any other.
    for (void (*hook)() : {&LuaManager::SaveData, &LuaManager::Quit}) {
        try {
            hook();
        } catch (const std::exception& e) {
            platform::EngineLog::Uncaught(e);
        }
    }
    errorScreen_.Clear();
    // Every object and task of the scene, while the environment its components call into still exists.
    engine_.DestroyScene();
    // Tweens and the scripts' timers (tweens too) hold script functions and UI objects.
    platform::tween::Tweens::KillAll();
    LuaManager::Teardown();
    // The stage with whatever the scripts put on it, their packages and the classes they bound.
    platform::ui::UIRoot::Reset();
    platform::ui::UIPackage::RemoveAllPackages();
    platform::ui::UIObjectFactory::Clear();
    Hearthwick::PoolManager::DestroyInstance();
    // The resources may have been packed again: the next load reads their manifest anew.
    AssetBundleLoader::manifest.reset();
    // Calls queued by threads of the old environment (they ended with it) have nobody to reach.
    if (const size_t dropped = engine_.dispatcher().Discard(); dropped > 0)
        platform::EngineLog::Info("reload: " + std::to_string(dropped) + " queued calls of the old scripts dropped");
}

}  // namespace Larkmoor
