// Small parsing helpers shared by the subcommands.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <utility>

#include "host/HostOptions.h"

// Adds an option that takes "on" or "off".
CLI::Option* AddOnOffOption(CLI::App* cmd, const std::string& name, std::string& target, const std::string& help);
// "on" -> true, "off" -> false, "" -> nothing.
std::optional<bool> ParseOnOff(const std::string& value);
// "WxH" -> width and height.
void ParseSize(const std::string& value, int& width, int& height);
// "F:FILE" -> frame (from 1) and file; throws CLI::ValidationError when malformed.
std::pair<long, std::string> ParseScreenshot(const std::string& value);
// Adds --lang and --safe-area, which `larkmoor run` and `larkmoor edit` share; the insets are given as
// text to `safeArea`, for ParseInsets once the size is known.
void AddScreenOptions(CLI::App* cmd, Larkmoor::HostOptions& options, std::string& safeArea);
// --safe-area's "L,T,R,B" (empty: none); throws CLI::ValidationError when malformed or when the insets
// leave nothing of a width x height screen (0: not known yet).
platform::render::Insets ParseInsets(const std::string& text, int width, int height);
// The demo's packed folder beside the build, the default packaged asset folder.
std::string DefaultPackagedFolder();
