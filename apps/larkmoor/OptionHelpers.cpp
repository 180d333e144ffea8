// Parsing helpers the subcommands share: on/off switches, sizes, screenshot frames, default folders.
#include "OptionHelpers.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/render/ImageFile.h"

CLI::Option* AddOnOffOption(CLI::App* cmd, const std::string& name, std::string& target, const std::string& help) {
    return cmd->add_option(name, target, help + " (on|off)")->check(CLI::IsMember({"on", "off"}));
}

// Text other than "on" yields false, so callers rely on the check in AddOnOffOption to have let
// nothing else through.
std::optional<bool> ParseOnOff(const std::string& value) {
    if (value.empty()) return std::nullopt;
    return value == "on";
}

void ParseSize(const std::string& value, int& width, int& height, const std::string& option) {
    // A screen, window or design of at most the largest picture side: a larger one would ask for a
    // drawing target no renderer makes (and memory for it) before anything could say so.
    constexpr long kMaxSide = platform::render::kMaxImageSide;
    auto side = [&](const std::string& text) {
        size_t used = 0;
        const long v = text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) ? -1 : std::stol(text, &used);
        if (used != text.size()) throw std::invalid_argument("not a number");
        return v;
    };
    long w = 0, h = 0;
    try {
        const auto x = value.find('x');
        if (x == std::string::npos) throw std::invalid_argument("no x");
        w = side(value.substr(0, x));
        h = side(value.substr(x + 1));
    } catch (const std::exception&) {
        throw CLI::ValidationError(option, "expected WxH, for example 1080x1920, got '" + value + "'");
    }
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        throw CLI::ValidationError(option,
                                   "width and height are 1 to " + std::to_string(kMaxSide) + ", got '" + value + "'");
    width = static_cast<int>(w);
    height = static_cast<int>(h);
}

std::pair<long, std::string> ParseScreenshot(const std::string& value) {
    const auto colon = value.find(':');
    const std::string frame = colon == std::string::npos ? std::string() : value.substr(0, colon);
    const bool digits =
        !frame.empty() && frame.size() <= 12 && frame.find_first_not_of("0123456789") == std::string::npos;
    // With no colon, frame is empty, so digits is false and the wrapped colon + 1 is not
    // evaluated. "30:" fails as well: its colon is at 2, and 2 + 1 reaches the size of 3.
    if (!digits || colon + 1 >= value.size())
        throw CLI::ValidationError("--screenshot", "expected F:FILE, for example 30:shot.png, got '" + value + "'");
    const long f = std::stol(frame);
    if (f < 1) throw CLI::ValidationError("--screenshot", "frames count from 1, got '" + value + "'");
    return {f, value.substr(colon + 1)};
}

platform::render::Insets ParseInsets(const std::string& text) {
    if (text.empty()) return {};
    int v[4] = {0, 0, 0, 0};
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t end = i < 3 ? text.find(',', at) : text.size();
        const std::string part = end == std::string::npos ? std::string() : text.substr(at, end - at);
        if (part.empty() || part.size() > 6 || part.find_first_not_of("0123456789") != std::string::npos)
            throw CLI::ValidationError("--safe-area",
                                       "expected L,T,R,B in whole pixels, for example 0,90,0,60, got '" + text + "'");
        v[i] = std::stoi(part);
        at = end + 1;
    }
    return {v[0], v[1], v[2], v[3]};
}

std::string DefaultPackagedFolder() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("LARKMOOR_PACKAGED"); env && *env) return env;
    return std::string(LARKMOOR_SOURCE_DIR) + "/build/demo";
}
