// The entry component: boot at start, then frame, pause and quit forwarded to the script host.
#include "host/Main.h"

#include "audio/AudioManager.h"
#include "host/LuaManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/ui/UIButton.h"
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
        platform::EngineLog::Error(std::string("boot failed: ") + e.what());
    }
}

void Main::SetupUI() {
    platform::ui::SetupGameFonts();
    // Every button click reaches the scripts' click hook, after the click sound and before the
    // button's own selection logic.
    platform::ui::UIButton::clickNotification = [](platform::ui::UIButton&) { LuaManager::Click(); };
    // A button's own click sound is a sound bank by name, played like the scripts' PlaySound. A sound
    // that cannot play is logged; the click goes on to the scripts and the button.
    platform::ui::UIButton::playSound = [](const std::string& name, float volumeScale) {
        try {
            if (auto audio = AudioManager::Instance()) audio->PlaySound(name, volumeScale);
        } catch (const std::exception& e) {
            platform::EngineLog::Error("button sound " + name + ": " + e.what());
        }
    };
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
