// Parsing helpers the subcommands share: on/off switches, sizes, screenshot frames, default folders.
#include "OptionHelpers.h"

#include <cstdlib>

CLI::Option* AddOnOffOption(CLI::App* cmd, const std::string& name, std::string& target, const std::string& help) {
    return cmd->add_option(name, target, help + " (on|off)")->check(CLI::IsMember({"on", "off"}));
}

std::optional<bool> ParseOnOff(const std::string& value) {
    if (value.empty()) return std::nullopt;
    return value == "on";
}

void ParseSize(const std::string& value, int& width, int& height) {
    auto x = value.find('x');
    try {
        if (x == std::string::npos) throw std::invalid_argument("no x");
        width = std::stoi(value.substr(0, x));
        height = std::stoi(value.substr(x + 1));
    } catch (const std::exception&) {
        throw CLI::ValidationError("--size", "expected WxH, for example 1080x1920, got '" + value + "'");
    }
    if (width <= 0 || height <= 0) throw CLI::ValidationError("--size", "width and height must be positive");
}

std::pair<long, std::string> ParseScreenshot(const std::string& value) {
    const auto colon = value.find(':');
    const std::string frame = colon == std::string::npos ? std::string() : value.substr(0, colon);
    const bool digits =
        !frame.empty() && frame.size() <= 12 && frame.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || colon + 1 >= value.size())
        throw CLI::ValidationError("--screenshot", "expected F:FILE, for example 30:shot.png, got '" + value + "'");
    const long f = std::stol(frame);
    if (f < 1) throw CLI::ValidationError("--screenshot", "frames count from 1, got '" + value + "'");
    return {f, value.substr(colon + 1)};
}

std::string DefaultPackagedFolder() {
    if (const char* env = std::getenv("LARKMOOR_PACKAGED"); env && *env) return env;
    return std::string(LARKMOOR_SOURCE_DIR) + "/build/demo";
}
