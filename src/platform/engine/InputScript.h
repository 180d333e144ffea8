// Input scripts: frame-stamped input events in hand-written text, replayed into the engine so that a
// session can be played without hands.
//
// One event a line, applied at the start of frame F (frames count from 1); fields split by blanks;
// `#` starts a comment (in keydown, keyup, text and editing lines the rest of the line is taken as it is):
//   F down ID X Y | F move ID X Y | F up ID X Y   finger ID at window pixel X, Y (origin top left)
//   F keydown NAME | F keyup NAME                 a key by its SDL key name ("Tab", "Left Ctrl")
//   F wheel DX DY                                 one wheel step
//   F text REST                                   the rest of the line as typed text
//   F editing [REST]                              the rest of the line as an input method's composition,
//                                                 the cursor at its end (nothing: the composition ends)
//   F resize W H                                  the window becomes W x H (as a user resizes it)
// Frames never go backwards; a finger goes down before it moves or lifts, and not twice.
//
// The script may start with `size W H`: its positions are then pixels of a W x H screen, scaled to
// the window it plays in by one factor for both axes and centred when the aspects differ (as a
// stage in `fit` content scaling is); without it they are the window's own pixels. A resize's size is
// in the same pixels, and the positions after it are pixels of a W x H screen.
#pragma once

#include <glm/vec2.hpp>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/InputEvent.h"

namespace platform {

// "<file>:<line>: <reason>".
class InputScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class InputScript {
public:
    // Throws InputScriptError naming `fileName` and the line of the first bad line.
    static InputScript Parse(std::string_view text, const std::string& fileName);
    // Reads and parses a file; a file that cannot be read is an InputScriptError too.
    static InputScript Load(const std::string& path);

    // The events of frame `frame` in file order (empty when none).
    const std::vector<InputEvent>& EventsAt(long frame) const;
    long lastFrame() const { return frames_.empty() ? 0 : frames_.rbegin()->first; }
    // Every frame that has events, with its events.
    const std::map<long, std::vector<InputEvent>>& frames() const { return frames_; }
    size_t eventCount() const { return count_; }
    // The screen size of a `size` line.
    const std::optional<glm::ivec2>& size() const { return size_; }
    // `event` with its position moved from the script's screen to a window of width x height.
    InputEvent ToWindow(const InputEvent& event, int width, int height) const {
        return ToWindow(event, size_, width, height);
    }
    // The same from a screen of `space` pixels (none: the window's own); `point` false moves a size.
    static InputEvent ToWindow(const InputEvent& event, const std::optional<glm::ivec2>& space, int width, int height,
                               bool point = true);

    static constexpr int kMaxSize = 16384;

private:
    std::optional<glm::ivec2> size_;
    std::map<long, std::vector<InputEvent>> frames_;
    size_t count_ = 0;
};

}  // namespace platform
