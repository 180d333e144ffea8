#include "platform/ui/UiSetup.h"

namespace platform::ui {

// Filled in once the font registry lands.
void SetupGameFonts() {}

}  // namespace platform::ui
