// The UI toolkit's types for scripts, under Host.UI (objects and their kinds, controllers, transitions,
// packages, scroll panes, windows, the stage, timers), and the tween library's under Host.Tween.
#pragma once

namespace platform::lua {
class State;
}

namespace platform::ui {

void BindUiTypes(platform::lua::State& state);

}  // namespace platform::ui
