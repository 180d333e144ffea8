// Small parsing helpers shared by the subcommands.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

// Adds an option that takes "on" or "off".
CLI::Option* AddOnOffOption(CLI::App* cmd, const std::string& name, std::string& target, const std::string& help);
// "on" -> true, "off" -> false, "" -> nothing.
std::optional<bool> ParseOnOff(const std::string& value);
// "WxH" -> width and height.
void ParseSize(const std::string& value, int& width, int& height);
// The demo's packed folder beside the build, the default packaged asset folder.
std::string DefaultPackagedFolder();
