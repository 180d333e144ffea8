// The entry component: boot at start, then frame, pause and quit forwarded to the script host.
#include "host/Main.h"

#include "host/LuaManager.h"
#include "host/ScriptErrors.h"
#include "host/Wiring.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/ui/UIStage.h"
#include "platform/ui/UiSetup.h"
#include "util/PoolManager.h"

namespace Larkmoor {

void Main::Start() {
    Instance = this;
    if (auto* engine = gameObject()->engine()) engine->sleepTimeout = platform::Engine::kNeverSleep;
    SetupUI();
    try {
        LuaManager::Initialize();
    } catch (const std::exception& e) {
        bootError_ = e.what();
        // The one report of the failure: the run's end does not repeat it.
        platform::EngineLog::Error(std::string("boot failed: ") + e.what());
        ScriptErrors::BootFailed(e);
    }
}

void Main::SetupUI() {
    platform::ui::SetupGameFonts();
    WireUiHooks();
    platform::ui::UIStage::Attach();
}

void Main::Update() {
    LuaManager::CloseReleased();
    // A failing frame hook ends the frame's host work here: the pool ticks again next frame.
    LuaManager::Update();
    Hearthwick::PoolManager::Instance().Update();
}

void Main::OnApplicationPause(bool pauseStatus) {
    if (pauseStatus) LuaManager::SaveData();
    LuaManager::OnPause(pauseStatus);
}

void Main::OnApplicationQuit() {
    LuaManager::SaveData();
    LuaManager::Quit();
}

void Main::OnDestroy() {
    if (Instance == this) Instance = nullptr;
    // The pools hold clones of this scene's templates; a new scene starts with none.
    Hearthwick::PoolManager::DestroyInstance();
}

}  // namespace Larkmoor
