// The tween library's types for scripts, under Host.Tween.
#pragma once

namespace platform::lua {
class State;
}

namespace platform::tween {

void BindTweenTypes(platform::lua::State& state);

}  // namespace platform::tween
