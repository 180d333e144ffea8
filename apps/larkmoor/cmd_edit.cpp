// larkmoor edit
#include "Commands.h"

void RegisterEditCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("edit", "not built yet");
    cmd->callback([] {
        std::fprintf(stderr, "larkmoor: 'edit' is not built yet\n");
        g_exitStatus = 2;
    });
}
