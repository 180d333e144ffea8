// The options of a run in a window, which `run` and `edit` share.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>

#include "host/HostOptions.h"

// Adds --headless, --frames, --fps, --size, --input-script, --screenshot, --log, --lang and --safe-area,
// written into
// `options` as they are parsed; its width and height are the default size shown in the help.
void AddWindowOptions(CLI::App* cmd, const std::shared_ptr<Larkmoor::HostOptions>& options);
