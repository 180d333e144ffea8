// The easing curves and their names.
#include "platform/tween/Ease.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

namespace platform::tween {
namespace {

// Turns clamped time into progress and converts between curves and their names. Evaluate splits
// the enum value into a curve family and a form; each family supplies just its "in" curve, and
// Shape derives the other forms by mirroring it. The arithmetic relies on the order of the Ease
// enum, whereas name lookups search kNames and don't depend on row order.
constexpr float kPi = std::numbers::pi_v<float>;

// Four pieces of one parabola, shifted so that neighbours meet at height 1. The second runs from
// 1/2.75 to 2/2.75 and dips to 0.75 at 1.5/2.75.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// In, Out and InOut forms built from one "in" curve.
template <class F>
float Shape(int form, float t, F in) {
    // With in(x) = x * x and t = 0.25, the forms give 0.0625, 0.4375 and 0.125. InOut squeezes the
    // curve into the first half and its mirror image into the second.
    switch (form) {
        case 0: return in(t);
        case 1: return 1 - in(1 - t);
        default: return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
    }
}

struct Named {
    Ease ease;
    const char* name;
};
// The size must match the rows: with fewer, the spare entries would have a null name, which Fold
// cannot turn into a string.
constexpr std::array<Named, 31> kNames = {{
    {Ease::Linear, "linear"},
    {Ease::InSine, "sineIn"},
    {Ease::OutSine, "sineOut"},
    {Ease::InOutSine, "sineInOut"},
    {Ease::InQuad, "quadIn"},
    {Ease::OutQuad, "quadOut"},
    {Ease::InOutQuad, "quadInOut"},
    {Ease::InCubic, "cubicIn"},
    {Ease::OutCubic, "cubicOut"},
    {Ease::InOutCubic, "cubicInOut"},
    {Ease::InQuart, "quartIn"},
    {Ease::OutQuart, "quartOut"},
    {Ease::InOutQuart, "quartInOut"},
    {Ease::InQuint, "quintIn"},
    {Ease::OutQuint, "quintOut"},
    {Ease::InOutQuint, "quintInOut"},
    {Ease::InExpo, "expoIn"},
    {Ease::OutExpo, "expoOut"},
    {Ease::InOutExpo, "expoInOut"},
    {Ease::InCirc, "circIn"},
    {Ease::OutCirc, "circOut"},
    {Ease::InOutCirc, "circInOut"},
    {Ease::InElastic, "elasticIn"},
    {Ease::OutElastic, "elasticOut"},
    {Ease::InOutElastic, "elasticInOut"},
    {Ease::InBack, "backIn"},
    {Ease::OutBack, "backOut"},
    {Ease::InOutBack, "backInOut"},
    {Ease::InBounce, "bounceIn"},
    {Ease::OutBounce, "bounceOut"},
    {Ease::InOutBounce, "bounceInOut"},
}};

// "Quad.Out", "quad_out" and "quadOut" all become "quadout".
std::string Fold(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '.' && c != '_' && c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (ease == Ease::Linear) return t;
    // OutCubic has the value 8, so index 7 gives family 2 and form 1. New curves must come in
    // threes, as In, Out and InOut, in the order of the cases below.
    const int index = static_cast<int>(ease) - 1;
    const int family = index / 3, form = index % 3;
    switch (family) {
        case 0: return Shape(form, t, [](float x) { return 1 - std::cos(x * kPi / 2); });
        case 1: return Shape(form, t, [](float x) { return x * x; });
        case 2: return Shape(form, t, [](float x) { return x * x * x; });
        case 3: return Shape(form, t, [](float x) { return x * x * x * x; });
        case 4: return Shape(form, t, [](float x) { return x * x * x * x * x; });
        // The formula gives 1/1024 at 0, so the start is pinned to 0.
        case 5: return Shape(form, t, [](float x) { return x <= 0 ? 0.0f : std::pow(2.0f, 10 * x - 10); });
        case 6: return Shape(form, t, [](float x) { return 1 - std::sqrt(std::max(0.0f, 1 - x * x)); });
        case 7:
            return Shape(form, t, [](float x) {
                // Pins both ends, since the formula doesn't reach exactly 0 at the start.
                if (x <= 0 || x >= 1) return x;
                return -std::pow(2.0f, 10 * x - 10) * std::sin((x * 10 - 10.75f) * (2 * kPi / 3));
            });
        case 8:
            return Shape(form, t, [](float x) {
                constexpr float s = 1.70158f;
                // Negative until x reaches s / (s + 1), about 0.63, then climbs to 1.
                return (s + 1) * x * x * x - s * x * x;
            });
        // Bounce is written as an "out" curve, so it is mirrored here, and Shape's Out form
        // mirrors it back.
        default: return Shape(form, t, [](float x) { return 1 - OutBounce(1 - x); });
    }
}

std::optional<Ease> EaseFromName(const std::string& name) {
    const std::string want = Fold(name);
    for (const auto& n : kNames) {
        const std::string mine = Fold(n.name);
        if (mine == want) return n.ease;
        // "OutQuad" form: the in/out part first.
        for (const char* form : {"inout", "in", "out"}) {
            // Moves the suffix to the front: "quadout" becomes "outquad". "linear" has no such
            // suffix and matches only as it is.
            const std::string f = form;
            if (mine.size() > f.size() && mine.compare(mine.size() - f.size(), f.size(), f) == 0 &&
                f + mine.substr(0, mine.size() - f.size()) == want)
                return n.ease;
        }
    }
    return std::nullopt;
}

// A value without a row gets "linear".
const char* EaseName(Ease ease) {
    for (const auto& n : kNames)
        if (n.ease == ease) return n.name;
    return "linear";
}

}  // namespace platform::tween
