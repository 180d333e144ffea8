// The application's base folders and its quit request, as the engine reports them.
#pragma once

#include <string>

namespace platform {

class Application {
public:
    // The three base folders: the packaged asset folder (read-only), the writable data folder and the
    // application's own data folder. Set once at start-up, before the first reader.
    static std::string streamingAssetsPath;
    static std::string persistentDataPath;
    static std::string dataPath;

    static std::string platform;  // the running platform's name
    static bool isEditor;

    // Ends the run through the normal quit path at the next frame boundary.
    static void Quit();
};

}  // namespace platform
