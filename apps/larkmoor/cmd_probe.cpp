// larkmoor probe
#include "Commands.h"

void RegisterProbeCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("probe", "not built yet");
    cmd->callback([] {
        std::fprintf(stderr, "larkmoor: 'probe' is not built yet\n");
        g_exitStatus = 2;
    });
}
