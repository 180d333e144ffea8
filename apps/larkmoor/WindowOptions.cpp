// The window, pacing and replay options of `run` and `edit`.
#include "WindowOptions.h"

#include <string>
#include <vector>

#include "OptionHelpers.h"

void AddWindowOptions(CLI::App* cmd, const std::shared_ptr<Larkmoor::HostOptions>& o) {
    cmd->add_flag("--headless", o->headless, "Draw nothing on screen");
    cmd->add_option("--frames", o->frames, "Run N frames, then quit through the quit path");
    cmd->add_option("--fps", o->fps, "Pace frames at N per second (headless runs are unpaced otherwise)");
    const std::string size = std::to_string(o->width) + "x" + std::to_string(o->height);
    cmd->add_option_function<std::string>(
           "--size",
           [o](const std::string& value) {
               ParseSize(value, o->width, o->height);
               o->sizeGiven = true;
           },
           "Window (screen) size WxH (default: " + size + " fitted to the desktop)")
        ->default_str(size);
    cmd->add_option("--input-script", o->inputScript, "Replay the frame-stamped input events of FILE");
    cmd->add_option_function<std::vector<std::string>>(
           "--screenshot",
           [o](const std::vector<std::string>& values) {
               for (auto& s : values) o->screenshots.push_back(ParseScreenshot(s));
           },
           "Write a PNG of the screen at the end of frame F (repeatable)")
        ->type_name("F:FILE")
        ->take_all();
    cmd->add_option("--log", o->logChannels, "Turn on log channels, e.g. i,d,w,e");
    cmd->add_option("--lang", o->language, "Language of what the player reads: zh or en (default: from LANG)")
        ->check(CLI::IsMember({"zh", "en"}));
    cmd->add_option_function<std::string>(
           "--safe-area", [o](const std::string& value) { o->safeArea = ParseInsets(value); },
           "Simulate a notch: L,T,R,B insets in pixels of the --size screen (scaled with the window)")
        ->type_name("L,T,R,B");
}
