// larkmoor level
#include "Commands.h"

void RegisterLevelCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("level", "not built yet");
    cmd->callback([] {
        std::fprintf(stderr, "larkmoor: 'level' is not built yet\n");
        g_exitStatus = 2;
    });
}
