// larkmoor ui render --package DIR COMPONENT --out FILE.png [--size WxH]
#include <cstdio>
#include <string>

#include "Commands.h"
#include "OptionHelpers.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Display.h"
#include "platform/ui/UiPreview.h"
#include "platform/ui/UiSetup.h"

void RegisterUiCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("ui", "The UI toolkit's tools");
    cmd->require_subcommand(1);
    auto* render =
        cmd->add_subcommand("render", "Build one component of a UI package headless and write what it shows as a PNG");
    static std::string package, component, out, size;
    static float settle = 0;
    render->add_option("--package", package, "The package folder (its package.json and component files)")->required();
    render->add_option("COMPONENT", component, "A component name of the package, or a ui:// address")->required();
    render->add_option("--out", out, "The PNG file to write")->required();
    render->add_option("--size", size, "WxH: the stage size (default: the component's own size)");
    render->add_option("--settle", settle, "Seconds of animation to run first (auto-played transitions)");
    render->callback([] {
        try {
            if (auto why = platform::render::PixelsUnavailable(); !why.empty()) throw std::runtime_error(why);
            platform::ui::PreviewOptions o;
            if (!size.empty()) {
                ParseSize(size, o.width, o.height);
            }
            o.settleSeconds = settle;
            platform::ui::SetupGameFonts();
            platform::render::DisplayOptions d;
            d.headless = true;
            d.width = o.width > 0 ? o.width : 64;
            d.height = o.height > 0 ? o.height : 64;
            auto display = platform::render::OpenDisplay(d);
            const auto image = platform::ui::RenderComponent(display->renderer(), package, component, o);
            platform::render::SavePng(image, out);
            std::printf("%s: %dx%d\n", out.c_str(), image.width, image.height);
            g_exitStatus = 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "larkmoor ui render: %s\n", e.what());
            g_exitStatus = 1;
        }
    });
}
