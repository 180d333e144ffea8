// larkmoor serve
#include "Commands.h"

void RegisterServeCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("serve", "not built yet");
    cmd->callback([] {
        std::fprintf(stderr, "larkmoor: 'serve' is not built yet\n");
        g_exitStatus = 2;
    });
}
