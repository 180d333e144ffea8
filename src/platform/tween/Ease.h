// Easing curves: a name for each of the usual shapes and the function that maps 0..1 time to progress.
#pragma once

#include <optional>
#include <string>

namespace platform::tween {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Progress for time t in 0..1 (t outside is clamped). Back and elastic curves overshoot 0..1.
float Evaluate(Ease ease, float t);

// Names as package files and scripts write them: "linear", "quadOut", "backInOut", ... (case-insensitive,
// "Quad.Out" and "OutQuad" are accepted too). Nothing for an unknown name.
std::optional<Ease> EaseFromName(const std::string& name);
const char* EaseName(Ease ease);

}  // namespace platform::tween
