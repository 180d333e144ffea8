// larkmoor pack
#include "Commands.h"

void RegisterPackCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("pack", "not built yet");
    cmd->callback([] {
        std::fprintf(stderr, "larkmoor: 'pack' is not built yet\n");
        g_exitStatus = 2;
    });
}
