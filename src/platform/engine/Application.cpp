// The application's quit request.
#include "platform/engine/Application.h"

#include "platform/engine/Engine.h"

namespace platform {

std::string Application::streamingAssetsPath;
std::string Application::persistentDataPath;
std::string Application::dataPath;
std::string Application::platform = "Android";
bool Application::isEditor = false;

void Application::Quit() {
    if (Engine* e = Engine::Current()) e->RequestQuit();
}

}  // namespace platform
