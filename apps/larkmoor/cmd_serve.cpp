// larkmoor serve
#include "Commands.h"

void RegisterServeCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("serve", "development servers");
    cmd->require_subcommand(1);
    RegisterServeUpdateCommand(*cmd);
}
