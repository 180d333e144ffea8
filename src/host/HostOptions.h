// Start-up options of the host: base folders, switches and run pacing, as the command line gives them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/Insets.h"

namespace Larkmoor {

struct HostOptions {
    std::string packaged;  // packaged asset folder (read-only)
    std::string data;      // writable data folder
    std::string appData;   // the application's own data folder
    bool headless = true;
    long frames = -1;      // -1: until the scripts quit
    double fps = 0;        // 0: unpaced
    double fixedStep = 0;  // game seconds per frame; 0: real frame times (1/60 in unpaced headless runs)
    long pauseAt = -1, resumeAt = -1;
    int width = 1080, height = 1920;
    bool sizeGiven = false;             // --size: the window is that size; otherwise it is fitted to the desktop
    platform::render::Insets safeArea;  // --safe-area: a simulated notch, in pixels of width x height
    std::string language;               // --lang; empty: from the locale (LC_ALL, LC_MESSAGES, LANG)
    std::string level;                  // --level: the level the game opens at once (Application.arguments)
    std::string inputScript;            // --input-script FILE
    std::vector<std::pair<long, std::string>> screenshots;  // --screenshot F:FILE
    std::string logChannels;                                // "i,d,w,e" subset
    std::optional<bool> useLocal, abEncrypt;
    bool audio = true;         // false: the null audio device, whatever output there is
    bool strict = false;       // --strict: a script error makes the exit status 3
    bool development = false;  // --scripts: the author's own folders, with the author's warnings
    // Seconds a download may average under its minimum speed before it fails (the HTTP default: 30).
    std::optional<long> httpStallSeconds;
    // Downloads an update runs at once, each on a kept-alive connection (the HTTP default: 8).
    std::optional<long> downloadConnections;
};

// The user's data home for Larkmoor ($XDG_DATA_HOME/larkmoor, else ~/.local/share/larkmoor).
std::string DefaultDataHome();

// Sets the base folders, the switches, the language and the log channels, then derives CommonConfigs'
// paths. Throws std::invalid_argument for a bad value (a safe area that leaves nothing of the screen).
void ApplyHostOptions(const HostOptions& options);

}  // namespace Larkmoor
