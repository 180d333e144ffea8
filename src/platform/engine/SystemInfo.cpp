// What the desktop tells about itself, for SystemInfo.
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <thread>

#include "platform/engine/SceneComponents.h"

namespace platform {

std::string SystemInfo::deviceModel() { return "Desktop"; }

std::string SystemInfo::deviceName() {
    char host[256] = {0};
    if (gethostname(host, sizeof host - 1) != 0) return "unknown";
    return host;
}

std::string SystemInfo::operatingSystem() {
    utsname u{};
    if (uname(&u) != 0) return "unknown";
    return std::string(u.sysname) + " " + u.release;
}

int SystemInfo::processorCount() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

int SystemInfo::systemMemorySize() {
    long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return 0;
    return static_cast<int>(static_cast<long long>(pages) * size / (1024 * 1024));
}

// Stable for the machine, and not the machine id itself (that one identifies the machine elsewhere).
std::string SystemInfo::deviceUniqueIdentifier() {
    std::ifstream in("/etc/machine-id");
    std::string id;
    std::getline(in, id);
    if (id.empty()) id = deviceName();
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016zx", std::hash<std::string>{}("larkmoor:" + id));
    return buf;
}

}  // namespace platform
