// How far in from each edge of a screen its safe area starts, in pixels: what a notch, rounded
// corners or system bars cover.
#pragma once

namespace platform::render {

struct Insets {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Insets&) const = default;
};

}  // namespace platform::render
