// larkmoor run
#include "Commands.h"

void RegisterRunCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("run", "not built yet");
    cmd->callback([] {
        std::fprintf(stderr, "larkmoor: 'run' is not built yet\n");
        g_exitStatus = 2;
    });
}
