// larkmoor: the game host, the level editor, the packer and the development servers.
#include <cstdio>
#include <exception>

#include "Commands.h"
#include "platform/services/desktop/DesktopGameServices.h"

int g_exitStatus = 0;

int main(int argc, char** argv) {
    // The desktop relaunch executes the program again with the same arguments.
    platform::services::SetProcessArguments(argc, argv);
    CLI::App app{"Larkmoor: the game host, its level editor, packer and development servers"};
    app.require_subcommand(1);
    RegisterRunCommand(app);
    RegisterEditCommand(app);
    RegisterPackCommand(app);
    RegisterServeCommand(app);
    RegisterProbeCommand(app);
    RegisterLevelCommand(app);
    RegisterUiCommand(app);
    RegisterSprotoCommand(app);
    RegisterDocsCommand(app);
    RegisterNotificationsCommand(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "larkmoor: %s\n", e.what());
        return 1;
    }
    return g_exitStatus;
}
