// The host's UI set-up: the game's fonts, the default font and the modal layer.
#include "platform/ui/UiSetup.h"

#include "platform/engine/EngineLog.h"
#include "platform/ui/FontRegistry.h"

namespace platform::ui {
namespace {
void RegisterBuiltinFont(const std::string& resource, const std::string& name) {
    auto file = BuiltinResources::LoadFont(resource);
    if (!file) {
        // Texts fall back to the toolkit's own font; the game still runs.
        EngineLog::Warning("font resource not found: " + resource);
        return;
    }
    FontRegistry::RegisterFont(DynamicFont{name, *file});
}
}  // namespace

void SetupGameFonts() {
    RegisterBuiltinFont("Font/HarmonyOS_Sans_SC_Black", "HarmonyOS_Sans_SC_Black");
    RegisterBuiltinFont("Font/Montserrat-Black-2", "Montserrat-Black-2");
    // Set by name, whether or not that font was registered above.
    FontRegistry::defaultFont = "HarmonyOS_Sans_SC_Black";
    FontRegistry::modalLayerColor = Color{0, 0, 0, 0.4f};
}

}  // namespace platform::ui
