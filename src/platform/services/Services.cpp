// The installed service set, with the desktop stand-ins as the default.
#include "platform/services/Services.h"

#include <optional>
#include <string>

#include "platform/engine/Application.h"
#include "platform/services/desktop/DesktopServices.h"

namespace platform::services {
namespace {
std::optional<ServiceSet>& Installed() {
    static std::optional<ServiceSet> set;
    return set;
}
// The data folder the default set was built on; empty when the set was installed.
std::string& DefaultFolder() {
    static std::string folder;
    return folder;
}
}  // namespace

ServiceSet& Services() {
    auto& set = Installed();
    // A default set follows the data folder, so that it never writes into a folder left behind.
    if (!set || (!DefaultFolder().empty() && DefaultFolder() != Application::persistentDataPath)) {
        DesktopOptions o;
        o.dataFolder = Application::persistentDataPath;
        set = MakeDesktopServices(o);
        DefaultFolder() = o.dataFolder.empty() ? "." : o.dataFolder;
    }
    return *set;
}

void InstallServices(ServiceSet set) {
    Installed() = std::move(set);
    DefaultFolder().clear();
}
void ResetServices() {
    Installed().reset();
    DefaultFolder().clear();
}

}  // namespace platform::services
