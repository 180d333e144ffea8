// Every slot through which a lower layer calls back into the host, set in one place:
//   platform::ui::UIButton::clickNotification  each button click, to the scripts' "MainClick"
//                                              (LuaManager::Click), before the button's own logic
//   platform::ui::UIButton::playSound          a button's own click sound, to AudioManager::PlaySound
//   platform::audio::SetDeviceOpener           the device the first sound opens (the output or null)
//   platform::audio::SetLibraryLog             the output library's own lines, to the debug log
//   platform::EngineLog::SetUncaughtObserver   exceptions that end in the engine, to ScriptErrors
// Utils.CleanMemory is no slot: the host does it (CleanMemory.cpp) and hands it to the Utils binding.
#include "host/Wiring.h"

#include <memory>
#include <string>

#include "audio/AudioManager.h"
#include "host/LuaManager.h"
#include "host/ScriptErrors.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/engine/EngineLog.h"
#include "platform/ui/UIButton.h"

namespace Larkmoor {

void WireUiHooks() {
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
}

void WireAudioDevice(bool wanted) {
    // Opened when the first sound needs it, so a run without sound never loads the audio library.
    auto toNull = [](const std::string& why) {
        platform::EngineLog::Info("audio: " + why + "; sound goes to the null device");
        return std::make_shared<platform::audio::NullDevice>();
    };
    if (!wanted) {
        platform::audio::SetCurrentDevice(toNull("audio is off"));
        return;
    }
    // What the output library says of itself (without a sound card ALSA writes nine lines) goes to
    // the debug level; the host's one line says what matters.
    platform::audio::SetLibraryLog([](std::string_view line) { platform::EngineLog::Debug(line); },
                                   platform::EngineLog::debug());
    platform::audio::SetDeviceOpener([toNull]() -> std::shared_ptr<platform::audio::Device> {
        std::string why;
        if (auto device = platform::audio::OpenOutputDevice(&why)) return device;
        return toNull(why);
    });
}

void WireScriptErrors() {
    platform::EngineLog::SetUncaughtObserver([](const std::exception& e) { ScriptErrors::Uncaught(e); });
}

}  // namespace Larkmoor
