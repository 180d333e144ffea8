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

std::string DefaultPackagedFolder() {
    if (const char* env = std::getenv("LARKMOOR_PACKAGED"); env && *env) return env;
    return std::string(LARKMOOR_SOURCE_DIR) + "/build/demo";
}
