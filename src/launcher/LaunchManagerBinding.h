// Publishes the launcher to scripts as Host.Larkmoor.LaunchManager (and its version records).
#pragma once

namespace platform::lua {
class State;
}

namespace Larkmoor {

void BindLaunchManager(platform::lua::State& state);

}  // namespace Larkmoor
