// larkmoor ui render --package DIR COMPONENT --out FILE.png [--size WxH] [--design WxH --match MODE]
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
    static std::string package, component, out, size, design, match = "fit", safeArea;
    static float settle = 0;
    render->add_option("--package", package, "The package folder (its package.json and component files)")->required();
    render->add_option("COMPONENT", component, "A component name of the package, or a ui:// address")->required();
    render->add_option("--out", out, "The PNG file to write")->required();
    render->add_option("--size", size, "WxH: the stage size (default: the component's own size)");
    render->add_option("--design", design,
                       "WxH: the design size the stage is scaled from to --size, as SetContentScale does");
    render->add_option("--match", match, "How the design meets the picture: width, height, fit, expand")
        ->check(CLI::IsMember({"width", "height", "fit", "expand"}))
        ->capture_default_str();
    render->add_option("--safe-area", safeArea, "L,T,R,B insets of the picture a notch covers, in its pixels")
        ->type_name("L,T,R,B");
    render->add_option("--settle", settle, "Seconds of animation to run first (auto-played transitions)")
        ->check(CLI::Range(0.0f, platform::ui::kMaxSettleSeconds));
    render->callback([] {
        try {
            if (auto why = platform::render::PixelsUnavailable(); !why.empty()) throw std::runtime_error(why);
            platform::ui::PreviewOptions o;
            if (!size.empty()) {
                ParseSize(size, o.width, o.height);
            }
            if (!design.empty()) {
                if (size.empty())
                    throw std::invalid_argument("--design needs --size: the picture the design is fitted to");
                platform::ui::ContentScale c;
                int w = 0, h = 0;
                ParseSize(design, w, h, "--design");
                c.designWidth = static_cast<float>(w);
                c.designHeight = static_cast<float>(h);
                c.mode = platform::ui::ContentScaleModeByName(match);
                o.contentScale = c;
            }
            o.safeArea = ParseInsets(safeArea);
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
