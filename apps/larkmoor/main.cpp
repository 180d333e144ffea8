// larkmoor: the game host, the level editor, the packer and the development servers.
#include <cstdio>
#include <cstring>
#include <exception>

#include "Commands.h"
#include "platform/services/desktop/DesktopGameServices.h"

int g_exitStatus = 0;

int main(int argc, char** argv) {
    // The desktop relaunch executes the program again with the same arguments.
    platform::services::SetProcessArguments(argc, argv);
    CLI::App app{"Larkmoor: the game host, its level editor, packer and development servers"};
    app.require_subcommand(1);
    struct Command {
        const char* name;
        void (*add)(CLI::App&);
    };
    static constexpr Command kCommands[] = {
        {"run", RegisterRunCommand},     {"edit", RegisterEditCommand},
        {"pack", RegisterPackCommand},   {"serve", RegisterServeCommand},
        {"probe", RegisterProbeCommand}, {"level", RegisterLevelCommand},
        {"ui", RegisterUiCommand},       {"sproto", RegisterSprotoCommand},
        {"docs", RegisterDocsCommand},   {"notifications", RegisterNotificationsCommand},
    };
    // A command named first is the only one parsed: the others' options need not be built (a
    // tenth of a one-frame boot). Anything else (--help, a typo) sees them all.
    const Command* named = nullptr;
    for (const Command& c : kCommands)
        if (argc > 1 && std::strcmp(argv[1], c.name) == 0) named = &c;
    for (const Command& c : kCommands)
        if (!named || named == &c) c.add(app);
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
