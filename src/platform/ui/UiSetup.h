// The UI set-up the host does at start: the game's two fonts, the default font and the modal layer.
#pragma once

namespace platform::ui {

// Registers "HarmonyOS_Sans_SC_Black" and "Montserrat-Black-2" from the built-in resources, makes the
// first the default font and sets the modal layer colour to black at alpha 0.4.
void SetupGameFonts();

}  // namespace platform::ui
