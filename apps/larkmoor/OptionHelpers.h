// Small parsing helpers shared by the subcommands.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <utility>

#include "platform/render/Insets.h"

// Adds an option that takes "on" or "off".
CLI::Option* AddOnOffOption(CLI::App* cmd, const std::string& name, std::string& target, const std::string& help);
// "on" -> true, "off" -> false, "" -> nothing.
std::optional<bool> ParseOnOff(const std::string& value);
// "WxH" -> width and height, each 1 to the largest picture side; throws CLI::ValidationError naming
// `option` when malformed.
void ParseSize(const std::string& value, int& width, int& height, const std::string& option = "--size");
// "F:FILE" -> frame (from 1) and file; throws CLI::ValidationError when malformed.
std::pair<long, std::string> ParseScreenshot(const std::string& value);
// --safe-area's "L,T,R,B" in whole pixels (empty: none); throws CLI::ValidationError when malformed.
platform::render::Insets ParseInsets(const std::string& text);
// The demo's packed folder beside the build, the default packaged asset folder.
std::string DefaultPackagedFolder();
