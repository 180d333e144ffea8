// The hook slots of the lower layers that the host fills: every such slot is set in Wiring.cpp, whose
// opening comment lists them.
#pragma once

namespace Larkmoor {

// The UI toolkit's button hooks: click sounds through the audio manager, clicks to the scripts. The
// entry component sets them when it starts, before the scripts boot.
void WireUiHooks();

// The audio device the first sound opens: OpenAL's default output when `wanted` (the null device when
// it does not open), else the null device at once. One log line says why sound is silent.
void WireAudioDevice(bool wanted);

// Exceptions that reach the engine go to ScriptErrors, which counts and shows the scripts' own.
void WireScriptErrors();

}  // namespace Larkmoor
