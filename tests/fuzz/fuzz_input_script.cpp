// The input-script reader on arbitrary text: it accepts or names the line, and what it accepts
// replays into the frame's input without fault.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/Input.h"
#include "platform/engine/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto script = platform::InputScript::Parse(text, "fuzz.txt");
        platform::Input input;
        size_t seen = 0;
        long last = 0;
        for (auto& [frame, events] : script.frames()) {
            if (frame <= last || events.empty()) __builtin_trap();
            last = frame;
            input.BeginFrame();
            for (auto& e : events) {
                input.Apply(e, 1920);
                ++seen;
            }
            if (input.touches.size() > 32) __builtin_trap();
        }
        if (seen != script.eventCount()) __builtin_trap();
    } catch (const platform::InputScriptError& e) {
        if (std::string_view(e.what()).rfind("fuzz.txt:", 0) != 0) __builtin_trap();
    }
    return 0;
}
