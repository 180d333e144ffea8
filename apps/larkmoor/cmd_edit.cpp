// larkmoor edit: the level editor.
#include <memory>

#include "Commands.h"
#include "OptionHelpers.h"
#include "host/EditorApp.h"

void RegisterEditCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("edit", "Run the level editor on the data folder's levels");
    auto o = std::make_shared<Larkmoor::HostOptions>();
    auto size = std::make_shared<std::string>("1600x1000");
    auto screenshots = std::make_shared<std::vector<std::string>>();
    o->headless = false;
    o->packaged = DefaultPackagedFolder();
    o->data = Larkmoor::DefaultDataHome() + "/data";
    o->appData = Larkmoor::DefaultDataHome() + "/app-data";
    cmd->add_option("--app-data", o->appData, "The data folder: levels, editor files and the loose tree Res/")
        ->capture_default_str();
    cmd->add_option("--data", o->data, "Writable data folder")->capture_default_str();
    cmd->add_flag("--headless", o->headless, "Draw nothing on screen");
    cmd->add_option("--frames", o->frames, "Run N frames, then quit");
    cmd->add_option("--fps", o->fps, "Pace frames at N per second");
    auto* sizeOpt = cmd->add_option("--size", *size, "Window size WxH (default: 1600x1000 fitted to the desktop)")
                        ->capture_default_str();
    cmd->add_option("--input-script", o->inputScript, "Replay the frame-stamped input events of FILE");
    cmd->add_option("--screenshot", *screenshots, "Write a PNG of the screen at the end of frame F (repeatable)")
        ->type_name("F:FILE")
        ->take_all();
    cmd->add_option("--log", o->logChannels, "Turn on log channels, e.g. i,d,w,e");
    auto safeArea = std::make_shared<std::string>();
    AddScreenOptions(cmd, *o, *safeArea);
    cmd->callback([o, size, sizeOpt, screenshots, safeArea] {
        ParseSize(*size, o->width, o->height);
        o->safeArea = ParseInsets(*safeArea, o->width, o->height);
        o->sizeGiven = sizeOpt->count() > 0;
        for (auto& s : *screenshots) o->screenshots.push_back(ParseScreenshot(s));
        g_exitStatus = Larkmoor::RunEditor(*o);
    });
}
